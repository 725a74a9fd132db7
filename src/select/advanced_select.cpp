// The advanced Select Records dialog: terms, connectives and one level of groups as lines of
// the list box, with the buttons of each state enabled and the others disabled. The lines
// being edited live here while the dialog is open (one modal dialog at a time); the kind's
// memory takes them only on Execute Filter.
#include <string_view>
#include <vector>

#include "resources/string_ids.h"
#include "resources/strings.h"
#include "select/condition_text.h"
#include "select/dialog_support.h"
#include "select/select_memory.h"
#include "select/select_records.h"
#include "select/select_state.h"
#include "select/select_templates.h"
#include "shell/services/tell.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

enum class ButtonState {
  kEmpty, kAfterTerm, kAfterConnective, kGroupOpened, kGroupAfterTerm, kGroupAfterConnective
};

struct OperatorLabel {
  std::string_view symbol;
  int label_id;
};
constexpr OperatorLabel kOperatorLabels[] = {
    {"=", res::kIdsEqualTo},        {"<", res::kIdsLessThan},
    {">", res::kIdsGreaterThan},    {"<=", res::kIdsLessOrEqual},
    {">=", res::kIdsGreaterOrEqual}, {"<>", res::kIdsNotEqualTo},
    {"$", res::kIdsContains},
};

// The state of the open dialog.
std::vector<std::string> lines;
bool in_group = false;

void EnableButtons(win::HWND dialog, ButtonState state) {
  const bool execute = state == ButtonState::kAfterTerm;
  const bool add = state == ButtonState::kEmpty || state == ButtonState::kAfterConnective ||
                   state == ButtonState::kGroupOpened ||
                   state == ButtonState::kGroupAfterConnective;
  const bool start_group = state == ButtonState::kEmpty || state == ButtonState::kAfterConnective;
  const bool connective = state == ButtonState::kAfterTerm || state == ButtonState::kGroupAfterTerm;
  const bool end_group = state == ButtonState::kGroupAfterTerm;
  const struct {
    int id;
    bool on;
  } buttons[] = {{win::IDOK, execute},   {sel::kAddTerm, add}, {sel::kStartGroup, start_group},
                 {sel::kAnd, connective}, {sel::kOr, connective}, {sel::kEndGroup, end_group}};
  for (const auto& b : buttons) win::EnableWindow(win::GetDlgItem(dialog, b.id), b.on);
}

void AddLine(win::HWND dialog, const std::string& line) {
  lines.push_back(line);
  win::SendDlgItemMessage(dialog, sel::kLines, win::LB_ADDSTRING, 0,
                          reinterpret_cast<win::LPARAM>(line.c_str()));
}

// "=  Equal to": the symbol padded to three characters, then the label.
void FillOperators(win::HWND dialog, FieldType type) {
  std::vector<std::string> entries;
  for (std::string_view symbol : select::OperatorsForType(type)) {
    for (const OperatorLabel& o : kOperatorLabels) {
      if (o.symbol != symbol) continue;
      std::string entry(symbol);
      entry.resize(3, ' ');
      entries.push_back(entry + res::String(o.label_id));
    }
  }
  sel::FillCombo(dialog, sel::kOperators, entries);
  win::SendDlgItemMessage(dialog, sel::kOperators, win::CB_SETCURSEL, 0, 0);
}

win::BOOL OpenAdvanced(win::HWND dialog, int kind) {
  sel::AdvancedMemory& memory = sel::AdvancedMemoryOf(kind);
  if (sel::ShowInputs(dialog, memory, false, memory.value) && !memory.fields.empty()) {
    memory.operator_type = memory.fields.front().type;
  }
  FillOperators(dialog, memory.operator_type);
  const int tab_stop = 10;
  win::SendDlgItemMessage(dialog, sel::kLines, win::LB_SETTABSTOPS, 1,
                          reinterpret_cast<win::LPARAM>(&tab_stop));
  in_group = false;
  lines.clear();
  for (const std::string& line : memory.lines) AddLine(dialog, line);
  if (!lines.empty()) win::SendDlgItemMessage(dialog, sel::kLines, win::LB_SETCURSEL, 0, 0);
  EnableButtons(dialog, lines.empty() ? ButtonState::kEmpty : ButtonState::kAfterTerm);
  return 1;
}

void PressAdd(win::HWND dialog, int kind) {
  sel::AdvancedMemory& memory = sel::AdvancedMemoryOf(kind);
  const int index = sel::ComboSelection(dialog, sel::kFieldList);
  if (index < 0 || index >= static_cast<int>(memory.fields.size())) return;
  const sel::FieldEntry& field = memory.fields[index];
  std::string op = sel::ComboText(dialog, sel::kOperators,
                                  sel::ComboSelection(dialog, sel::kOperators)).substr(0, 2);
  std::erase(op, ' ');
  if (op.empty()) return;
  const std::string value = sel::ItemText(dialog, sel::kValueText);
  select::Term term = select::AdvancedTerm(
      field.name, field.type, op, value, sel::MatchCaseOf(memory), sel::DeletedOnlyOf(memory),
      DateFormatInForce());
  switch (term.status) {
    case select::TermStatus::kNothing:
      return;
    case select::TermStatus::kBadDate:
      Tell(dialog, res::kIdsMustEnterDate, res::kIdsErrorSelectRecords,
                win::MB_ICONINFORMATION);
      return;
    case select::TermStatus::kBadLogical:
      Tell(dialog, res::kIdsMustEnterLogical, res::kIdsErrorSelectRecords,
                win::MB_ICONINFORMATION);
      return;
    case select::TermStatus::kTerm:
      break;
  }
  memory.field = index;
  memory.value = term.value;
  win::SetDlgItemText(dialog, sel::kValueText, term.value.c_str());
  AddLine(dialog, (in_group ? "\t" : "") + term.text);
  EnableButtons(dialog, in_group ? ButtonState::kGroupAfterTerm : ButtonState::kAfterTerm);
}

void AddConnective(win::HWND dialog, const char* word) {
  AddLine(dialog, std::string(in_group ? "\t" : "") + word);
  EnableButtons(dialog,
                in_group ? ButtonState::kGroupAfterConnective : ButtonState::kAfterConnective);
}

win::BOOL AdvancedCommand(win::HWND dialog, int id, win::UINT code, int kind) {
  sel::AdvancedMemory& memory = sel::AdvancedMemoryOf(kind);
  switch (id) {
    case win::IDOK:
      if (lines.empty()) {
        win::EndDialog(dialog, kSelectCancel);
        return 1;
      }
      memory.lines = lines;
      FilterExpression = select::JoinLines(lines);
      win::EndDialog(dialog, kSelectApply);
      return 1;
    case sel::kAddTerm:
      PressAdd(dialog, kind);
      return 1;
    case sel::kStartGroup:
      in_group = true;
      AddLine(dialog, "(");
      EnableButtons(dialog, ButtonState::kGroupOpened);
      return 1;
    case sel::kEndGroup:
      in_group = false;
      AddLine(dialog, ")");
      EnableButtons(dialog, ButtonState::kAfterTerm);
      return 1;
    case sel::kAnd:
      AddConnective(dialog, ".AND.");
      return 1;
    case sel::kOr:
      AddConnective(dialog, ".OR.");
      return 1;
    case sel::kNewExpression:
      in_group = false;
      lines.clear();
      win::SendDlgItemMessage(dialog, sel::kLines, win::LB_RESETCONTENT, 0, 0);
      EnableButtons(dialog, ButtonState::kEmpty);
      return 1;
    case sel::kFieldList: {
      if (code != win::CBN_SELCHANGE) return 1;
      const int index = sel::ComboSelection(dialog, sel::kFieldList);
      if (index >= 0 && index < static_cast<int>(memory.fields.size())) {
        memory.operator_type = memory.fields[index].type;
        FillOperators(dialog, memory.operator_type);
      }
      return 1;
    }
    default:
      return sel::SharedCommand(dialog, id, sel::kSimple, memory) ? 1 : 0;
  }
}

win::BOOL AdvancedProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                       win::LPARAM lParam, int kind) {
  switch (message) {
    case win::WM_INITDIALOG:
      return OpenAdvanced(dialog, kind);
    case win::WM_COMMAND:
      return AdvancedCommand(dialog, static_cast<int>(wParam), win::CommandCode(lParam), kind);
    default:
      return 0;
  }
}

}  // namespace

win::BOOL ADVMASKABX(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam) {
  return AdvancedProc(dialog, message, wParam, lParam, 0);
}

win::BOOL ADVMASKGEN(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam) {
  return AdvancedProc(dialog, message, wParam, lParam, 1);
}

}  // namespace rostelle
