// Find and Find Next. The dialog reads the state on opening and writes it on Find; the search
// builds FindCondition from the typed text as one literal and walks slot 1 with it.
#include "select/find.h"

#include <vector>

#include "expr/filter.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "select/condition_text.h"
#include "select/dialog_support.h"
#include "select/find_scan.h"
#include "select/select_state.h"
#include "select/select_templates.h"
#include "shell/services/shell_services.h"
#include "shell/services/tell.h"
#include "shell/state/shell_state.h"
#include "tables/error.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr int kSearch = 1;
constexpr int kNothing = 2;
constexpr win::DWORD kFindHelpContext = 4107;

// The field list of the open dialog, "< All Fields >" first (its type is not used).
std::vector<sel::FieldEntry> find_fields;
std::string find_help_dir;  // the program directory XLOCATE was given

Table& Main() { return Tables().slot(1); }

void EnableRadios(win::HWND dialog) {
  const int index = sel::ComboSelection(dialog, sel::kFindFields);
  const bool character = index > 0 && index < static_cast<int>(find_fields.size()) &&
                         find_fields[index].type == FieldType::kCharacter;
  win::EnableWindow(win::GetDlgItem(dialog, sel::kFindAnywhere), character);
  win::EnableWindow(win::GetDlgItem(dialog, sel::kFindAtBeginning), character);
}

win::BOOL OpenFind(win::HWND dialog) {
  find_fields = sel::TableFields(Main(), false);
  find_fields.insert(find_fields.begin(),
                     sel::FieldEntry{res::String(res::kIdsAllFields), FieldType::kCharacter});
  std::vector<std::string> names;
  int chosen = FindField.empty() ? 0 : -1;
  for (size_t i = 0; i < find_fields.size(); ++i) {
    names.push_back(find_fields[i].name);
    if (chosen < 0 && find_fields[i].name == FindField) chosen = static_cast<int>(i);
  }
  sel::FillCombo(dialog, sel::kFindFields, names);
  win::SendDlgItemMessage(dialog, sel::kFindFields, win::CB_SETCURSEL, chosen, 0);
  win::SetDlgItemText(dialog, sel::kFindText, FindText.c_str());
  sel::SetCheck(dialog, sel::kMatchCase, FindMatchCase);
  win::CheckRadioButton(dialog, sel::kFindAnywhere, sel::kFindAtBeginning,
                        FindAtBeginning ? sel::kFindAtBeginning : sel::kFindAnywhere);
  EnableRadios(dialog);
  return 1;
}

bool TypeCheckFails(win::HWND dialog, FieldType type, const std::string& text) {
  int message = 0;
  if (type == FieldType::kDate && !select::IsValidDateText(text, DateFormatInForce())) {
    message = res::kIdsMustEnterDate;
  } else if (type == FieldType::kLogical && text != "T" && text != "t" && text != "F" &&
             text != "f") {
    message = res::kIdsMustEnterTorF;
  }
  if (message == 0) return false;
  Tell(dialog, message, res::kIdsErrorFind, win::MB_ICONINFORMATION);
  return true;
}

void PressFind(win::HWND dialog) {
  FindMatchCase = sel::Checked(dialog, sel::kMatchCase);
  FindAtBeginning = !sel::Checked(dialog, sel::kFindAnywhere);
  const std::string text = sel::ItemText(dialog, sel::kFindText);
  const int index = sel::ComboSelection(dialog, sel::kFindFields);
  if (select::IsBlankText(text) || index < 0 || index >= static_cast<int>(find_fields.size())) {
    win::EndDialog(dialog, kNothing);
    return;
  }
  FindText = text;
  FindField = find_fields[index].name;
  if (index == 0) {
    win::EndDialog(dialog, kSearch);
    return;
  }
  const FieldType type = find_fields[index].type;
  if (TypeCheckFails(dialog, type, text)) return;
  FindFieldType = static_cast<char>(type);
  win::EndDialog(dialog, kSearch);
}

win::BOOL FindCommand(win::HWND dialog, int id) {
  switch (id) {
    case win::IDOK:
      PressFind(dialog);
      return 1;
    case win::IDCANCEL:
      win::EndDialog(dialog, kNothing);
      return 1;
    case sel::kFindFields:
      EnableRadios(dialog);
      return 1;
    case sel::kHelp:
      sel::ShowHelp(dialog, kFindHelpContext, find_help_dir);
      return 1;
    default:
      return 0;
  }
}

bool IsAllFields() { return FindField == res::String(res::kIdsAllFields); }

// The last field search from the current record forward. A condition that does not compile for
// the open table (another table was opened since) finds nothing.
bool ContinueCondition() {
  expr::CompileResult compiled =
      expr::Compile(FindCondition, Main().format(), DateFormatInForce());
  if (!compiled.ok()) return false;
  return select::ScanCondition(Main(), *compiled.filter);
}

}  // namespace

win::BOOL FINDDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  switch (message) {
    case win::WM_INITDIALOG:
      return OpenFind(dialog);
    case win::WM_COMMAND:
      return FindCommand(dialog, static_cast<int>(wParam));
    default:
      return 0;
  }
}

bool XFINDALL(bool match_case, const std::string& text, int kind) {
  return select::ScanRecordTexts(Main(), kind, win::AnsiToOem(text),
                                 match_case ? select::MatchCase::kExact
                                            : select::MatchCase::kIgnore,
                                 DateFormatInForce());
}

int XFINDDLG(win::HWND window, int kind) {
  XMESSAGE(window, res::String(res::kIdsFind));
  if (win::DialogBox(Instance, &DialogFind, window, FINDDLGMOD) != kSearch) return kNothing;
  if (!Main().is_open()) return 0;
  XMESSAGE(window, res::String(res::kIdsFinding));
  win::WaitCursor wait;
  Main().GoTop();
  if (IsAllFields()) return XFINDALL(FindMatchCase, FindText, kind) ? 1 : 0;
  const FieldType type = static_cast<FieldType>(FindFieldType);
  FindCondition = win::AnsiToOem(select::FindCondition(
      FindField, type, FindText,
      FindMatchCase ? select::MatchCase::kExact : select::MatchCase::kIgnore,
      FindAtBeginning ? select::FindPlace::kAtBeginning : select::FindPlace::kAnywhere));
  return ContinueCondition() ? 1 : 0;
}

bool XLOCATE(win::HWND window, int kind, const std::string& program_dir) {
  find_help_dir = program_dir;
  const uint32_t remembered = Main().is_open() ? Main().RecordNumber() : 0;
  const int result = XFINDDLG(window, kind);
  if (result == kNothing) return FindActive;
  if (result == 1) return true;
  Tell(window, res::kIdsNoMoreRecordsFound, res::kIdsFind, win::MB_ICONINFORMATION);
  if (Main().is_open()) Main().GoTo(remembered);
  return false;
}

void XCONT(win::HWND window, int kind) {
  if (!Main().is_open()) return;
  const uint32_t remembered = Main().RecordNumber();
  XMESSAGE(window, res::String(res::kIdsFindingNext));
  bool found = false;
  {
    win::WaitCursor wait;
    Main().Skip();
    if (!Main().eof()) found = IsAllFields() ? XFINDALL(FindMatchCase, FindText, kind)
                                             : ContinueCondition();
  }
  if (found) return;
  Tell(window, res::kIdsNoMoreRecordsFound, res::kIdsFindNext, win::MB_ICONINFORMATION);
  Main().GoTo(remembered);
}

}  // namespace rostelle
