// What the import and export commands share: file types and dialogs, settings, failure notes.
#include "transfer/commands/command_support.h"

#include <cstdlib>

#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/temp_file.h"

namespace rostelle {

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
  ofn.filter_name = res::String(type.filter != 0 ? type.filter
                                : table_kind == kGeneric ? res::kIdsGenericFilter
                                                         : res::kIdsAddressBooksFilter);
  ofn.filter_pattern = type.pattern;
  ofn.file = type.pattern;
  ofn.default_ext = std::string(type.pattern).substr(2);
  ofn.title = res::String(title);
  ofn.initial_dir = DirectoryOf(table_path);
  return ofn;
}


ImportSettings ImportSettingsFor(int table_kind) {
  ImportSettings settings;
  settings.kind = table_kind == kGeneric ? kGeneric : kAddressBook;
  settings.date_format = DateFormatInForce();
  settings.today = Today();
  return settings;
}

ErrorHandler NoteFirstFailure(std::string* failure) {
  return [failure](const ErrorRecord& error) {
    if (failure->empty()) *failure = DescribeError(error);
    return ErrorAction::kDefault;
  };
}

}  // namespace rostelle
