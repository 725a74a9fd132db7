// The file types of the import and export commands and their file dialogs.
#include "transfer/commands/file_types.h"

#include "resources/string_ids.h"
#include "resources/strings.h"
#include "tables/layouts.h"
#include "tables/temp_file.h"

namespace rostelle {

// The comparison is exact, so "csv" does not find "CSV". The pointer returned leads into the
// caller's array and is good only as long as that array lives.
const FileType* FindFileType(std::span<const FileType> types, std::string_view type_text) {
  for (const FileType& t : types) {
    if (type_text == t.type) return &t;
  }
  return nullptr;
}

win::OPENFILENAME FileDialogFor(const FileType& type, int table_kind, int title, win::HWND owner,
                                const std::string& table_path) {
  win::OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  // The type's own filter string wins; only a type with filter 0 is named by the kind of the open
  // table.
  ofn.filter_name = res::String(type.filter != 0 ? type.filter
                                : table_kind == kGeneric ? res::kIdsGenericFilter
                                                         : res::kIdsAddressBooksFilter);
  ofn.filter_pattern = type.pattern;
  ofn.file = type.pattern;
  // Drops the leading "*.", so "*.dbf" gives "dbf". A pattern must have at least these two
  // characters, or substr throws.
  ofn.default_ext = std::string(type.pattern).substr(2);
  ofn.title = res::String(title);
  ofn.initial_dir = DirectoryOf(table_path);
  return ofn;
}

}  // namespace rostelle
