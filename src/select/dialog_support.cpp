// Control access and boxes for the select dialogs.
#include "select/dialog_support.h"

#include "base/profile.h"
#include "resources/strings.h"
#include "shell/state/shell_state.h"

namespace rostelle::sel {

std::vector<FieldEntry> TableFields(const Table& table, bool skip_flags) {
  std::vector<FieldEntry> fields;
  if (!table.is_open()) return fields;
  for (int p = 1; p <= table.FieldCount(); ++p) {
    const FieldType type = table.format().field(p).desc.type;
    if (skip_flags && type == FieldType::kLogical) continue;
    fields.push_back({table.FieldName(p), type});
  }
  return fields;
}

bool Checked(win::HWND dialog, int id) {
  return win::IsDlgButtonChecked(dialog, id) == win::BST_CHECKED;
}

void SetCheck(win::HWND dialog, int id, bool on) {
  win::CheckDlgButton(dialog, id, on ? win::BST_CHECKED : win::BST_UNCHECKED);
}

std::string ItemText(win::HWND dialog, int id) {
  return win::GetWindowTextString(win::GetDlgItem(dialog, id));
}

int ComboSelection(win::HWND dialog, int id) {
  win::LRESULT index = win::SendDlgItemMessage(dialog, id, win::CB_GETCURSEL, 0, 0);
  return index == win::CB_ERR ? -1 : static_cast<int>(index);
}

std::string ComboText(win::HWND dialog, int id, int index) {
  if (index < 0) return {};
  win::LRESULT length = win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXTLEN, index, 0);
  if (length == win::CB_ERR) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXT, index,
                          reinterpret_cast<win::LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

void FillCombo(win::HWND dialog, int id, const std::vector<std::string>& entries) {
  win::SendDlgItemMessage(dialog, id, win::CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : entries) {
    win::SendDlgItemMessage(dialog, id, win::CB_ADDSTRING, 0,
                            reinterpret_cast<win::LPARAM>(entry.c_str()));
  }
}


void ShowHelp(win::HWND dialog, win::DWORD context) { ShowHelp(dialog, context, ProgramDir); }

void ShowHelp(win::HWND dialog, win::DWORD context, const std::string& program_dir) {
  const std::string file = program_dir + "DOZAR.HLP";
  win::WinHelp(dialog, file.c_str(), win::HELP_CONTEXT, context);
}

}  // namespace rostelle::sel
