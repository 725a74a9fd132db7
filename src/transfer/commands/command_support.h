// What the import and export commands share: the file types they offer (one table a command)
// and the file dialog set up for one, the import settings of the running program, and the
// handler that notes a step's first failure.
#ifndef ROSTELLE_TRANSFER_COMMANDS_COMMAND_SUPPORT_H_
#define ROSTELLE_TRANSFER_COMMANDS_COMMAND_SUPPORT_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/win.h"
#include "tables/date.h"
#include "tables/error.h"
#include "transfer/core/field_match.h"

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

// The settings of an import into an open table of `table_kind`: its kind, the current date
// format and today's date.
ImportSettings ImportSettingsFor(int table_kind);

// A handler for a protected step: the first failure raised is noted in *failure (described),
// and every one is answered kDefault so that the step gives up.
ErrorHandler NoteFirstFailure(std::string* failure);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_COMMANDS_COMMAND_SUPPORT_H_
