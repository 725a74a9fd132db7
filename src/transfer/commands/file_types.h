// The file types the import and export commands offer (one table a command) and the file
// dialog set up for one of them.
#ifndef ROSTELLE_TRANSFER_COMMANDS_FILE_TYPES_H_
#define ROSTELLE_TRANSFER_COMMANDS_FILE_TYPES_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/win.h"

namespace rostelle {

struct FileType {
  const char* type;     // the command's argument: "ABXGEN", "DBF", "CSV" ...
  int filter;           // the string of the dialog's filter name; 0: the open table kind's own
  const char* pattern;  // "*.dbf"
};

// The entry of `types` named `type_text`; nullptr when there is none.
const FileType* FindFileType(std::span<const FileType> types, std::string_view type_text);

// A file dialog for `type` with the title string `title`, owned by `owner`, opening in the
// folder of `table_path`: the filter, the initial name and the default extension of the
// type. The caller adds the flags.
win::OPENFILENAME FileDialogFor(const FileType& type, int table_kind, int title, win::HWND owner,
                                const std::string& table_path);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_COMMANDS_FILE_TYPES_H_
