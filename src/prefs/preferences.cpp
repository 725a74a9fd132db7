// The Preferences dialogs. Both share one procedure body over a table of their name boxes; the
// date choice lives here while a dialog is open (one modal Preferences dialog at a time).
#include "prefs/preferences.h"

#include <vector>

#include "base/profile.h"
#include "prefs/pref_templates.h"
#include "shell/state/shell_state.h"
#include "tables/table.h"

namespace rostelle {
namespace {

// A name box, the display name it edits and where that name is stored.
struct NameBox {
  int id;
  std::string* name;
  const char* section_prefix;  // completed by the table's alias
  const char* key;
};

const std::vector<NameBox>& AddressBookBoxes() {
  static const std::vector<NameBox> boxes{
      {pref::kList1Box, &ListNames[0], "ZUD LIST NAMES ", "List1Name"},
      {pref::kList1Box + 1, &ListNames[1], "ZUD LIST NAMES ", "List2Name"},
      {pref::kList1Box + 2, &ListNames[2], "ZUD LIST NAMES ", "List3Name"},
      {pref::kUser1Box, &UserNames[0], "ZUD USER NAMES ", "User1Name"},
      {pref::kUser1Box + 1, &UserNames[1], "ZUD USER NAMES ", "User2Name"},
      {pref::kUser1Box + 2, &UserNames[2], "ZUD USER NAMES ", "User3Name"},
  };
  return boxes;
}

const std::vector<NameBox>& GenericBoxes() {
  static const std::vector<NameBox> boxes{
      {pref::kLine1Box, &LineNames[0], "GEN LIST NAMES ", "Line1Name"},
      {pref::kLine1Box + 1, &LineNames[1], "GEN LIST NAMES ", "Line2Name"},
      {pref::kLine1Box + 2, &LineNames[2], "GEN LIST NAMES ", "Line3Name"},
      {pref::kLine1Box + 3, &LineNames[3], "GEN LIST NAMES ", "Line4Name"},
      {pref::kLine1Box + 4, &LineNames[4], "GEN LIST NAMES ", "Line5Name"},
      {pref::kLine1Box + 5, &LineNames[5], "GEN LIST NAMES ", "Line6Name"},
  };
  return boxes;
}

struct DateRadio {
  int id;
  int code;  // the Date Format value it stands for
};
constexpr DateRadio kDateRadios[] = {{pref::kAmericanRadio, 1},
                                     {pref::kBritishRadio, 2},
                                     {pref::kGermanRadio, 3},
                                     {pref::kItalianRadio, 4}};
constexpr int kFirstRadio = pref::kAmericanRadio;
constexpr int kLastRadio = pref::kItalianRadio;

// The date format the open dialog would apply: DateFormatCode's value until a radio is clicked.
int date_choice = 1;

int RadioOfCode(int code) {
  for (const DateRadio& r : kDateRadios) {
    if (r.code == code) return r.id;
  }
  return pref::kAmericanRadio;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

void WriteName(const NameBox& box, const std::string& alias) {
  std::string section = box.section_prefix + alias;
  win::WritePrivateProfileString(section.c_str(), box.key, box.name->c_str(), IniFile.c_str());
}

win::BOOL OpenPrefs(win::HWND dialog, const std::vector<NameBox>& boxes) {
  for (const NameBox& box : boxes) {
    win::SendDlgItemMessage(dialog, box.id, win::EM_LIMITTEXT, pref::kNameBoxChars, 0);
    win::SetDlgItemText(dialog, box.id, box.name->c_str());
  }
  date_choice = ProfileNumber(DateFormatCode);
  win::CheckRadioButton(dialog, kFirstRadio, kLastRadio, RadioOfCode(date_choice));
  return 1;
}

// The settings are written without looking at the outcome: a settings file that cannot be
// written costs the user only the next start's settings.
void ApplyPrefs(win::HWND dialog, const std::vector<NameBox>& boxes) {
  if (date_choice < 2 || date_choice > 4) date_choice = 1;
  DateFormatCode = PlainNumber(date_choice);
  for (const NameBox& box : boxes) {
    std::string text = win::GetWindowTextString(win::GetDlgItem(dialog, box.id));
    if (!IsBlank(text)) *box.name = text;
  }
  win::WritePrivateProfileString("ZUD", "Date Format", DateFormatCode.c_str(), IniFile.c_str());
  std::string alias = TableAlias(CurrentTablePath);
  for (const NameBox& box : boxes) WriteName(box, alias);
}

win::BOOL PrefsCommand(win::HWND dialog, int id, const std::vector<NameBox>& boxes) {
  switch (id) {
    case win::IDOK:
      ApplyPrefs(dialog, boxes);
      win::EndDialog(dialog, win::IDOK);
      return 1;
    case win::IDCANCEL:
      win::EndDialog(dialog, win::IDCANCEL);
      return 1;
    default:
      for (const DateRadio& r : kDateRadios) {
        if (r.id != id) continue;
        date_choice = r.code;
        win::CheckRadioButton(dialog, kFirstRadio, kLastRadio, id);
        return 1;
      }
      return 0;
  }
}

win::BOOL PrefsProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                    const std::vector<NameBox>& boxes) {
  switch (message) {
    case win::WM_INITDIALOG:
      return OpenPrefs(dialog, boxes);
    case win::WM_COMMAND:
      return PrefsCommand(dialog, static_cast<int>(wParam), boxes);
    default:
      return 0;
  }
}

}  // namespace

win::BOOL ABXPREFDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  return PrefsProc(dialog, message, wParam, AddressBookBoxes());
}

win::BOOL GENPREFDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  return PrefsProc(dialog, message, wParam, GenericBoxes());
}

void DOPREF(win::HWND window, int kind) {
  bool address_book = kind == 0;
  win::DialogBox(Instance, address_book ? &DialogPref : &DialogPrefGen, window,
                 address_book ? ABXPREFDLG : GENPREFDLG);
}

}  // namespace rostelle
