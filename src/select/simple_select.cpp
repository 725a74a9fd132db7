// The simple Select Records dialogs. One body serves both kinds over the kind's memory; the
// check boxes change the memory at once, the text and the field only on OK.
#include "resources/string_ids.h"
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

void ShowSublists(win::HWND dialog, const sel::SimpleMemory& memory) {
  for (int i = 0; i < 3; ++i) sel::SetCheck(dialog, sel::kSublist1 + i, memory.sublist == i + 1);
}

win::BOOL OpenSimple(win::HWND dialog, int kind) {
  sel::SimpleMemory& memory = sel::SimpleMemoryOf(kind);
  sel::ShowInputs(dialog, memory, true, memory.text);
  if (kind == 0) {
    for (int i = 0; i < 3; ++i) {
      win::SetDlgItemText(dialog, sel::kSublist1 + i, ListNames[i].c_str());
    }
    ShowSublists(dialog, memory);
  }
  return 1;
}

void PressOk(win::HWND dialog, int kind) {
  sel::SimpleMemory& memory = sel::SimpleMemoryOf(kind);
  std::string text = sel::ItemText(dialog, sel::kValueText);
  const int index = sel::ComboSelection(dialog, sel::kFieldList);
  memory.text = text;
  if (index >= 0) memory.field = index;
  if (index < 0 || index >= static_cast<int>(memory.fields.size())) {
    win::EndDialog(dialog, kSelectCancel);
    return;
  }
  const sel::FieldEntry& field = memory.fields[index];
  if (!select::IsBlankText(text) && field.type == FieldType::kDate) {
    const DateFormat format = DateFormatInForce();
    if (!select::IsValidDateText(text, format)) {
      Tell(dialog, res::kIdsMustEnterDate, res::kIdsErrorSelectRecords,
                win::MB_ICONINFORMATION);
      return;
    }
    text = memory.text = select::RewriteDate(text, format);
    win::SetDlgItemText(dialog, sel::kValueText, text.c_str());
  }
  const std::string expression = select::SimpleExpression(
      field.name, field.type, text, sel::MatchCaseOf(memory), sel::DeletedOnlyOf(memory),
      kind == 0 ? memory.sublist : 0);
  if (expression.empty()) {
    win::EndDialog(dialog, kSelectCancel);
    return;
  }
  FilterExpression = expression;
  win::EndDialog(dialog, kSelectApply);
}

win::BOOL SimpleCommand(win::HWND dialog, int id, int kind) {
  sel::SimpleMemory& memory = sel::SimpleMemoryOf(kind);
  if (id == win::IDOK) {
    PressOk(dialog, kind);
    return 1;
  }
  if (sel::SharedCommand(dialog, id, sel::kAdvanced, memory)) return 1;
  if (kind == 0 && id >= sel::kSublist1 && id < sel::kSublist1 + 3) {
    const int sublist = id - sel::kSublist1 + 1;
    memory.sublist = memory.sublist == sublist ? 0 : sublist;
    ShowSublists(dialog, memory);
    return 1;
  }
  return 0;
}

win::BOOL SimpleProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, int kind) {
  switch (message) {
    case win::WM_INITDIALOG:
      return OpenSimple(dialog, kind);
    case win::WM_COMMAND:
      return SimpleCommand(dialog, static_cast<int>(wParam), kind);
    default:
      return 0;
  }
}

}  // namespace

win::BOOL SIMPMASKAB(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  return SimpleProc(dialog, message, wParam, 0);
}

win::BOOL SIMPMASKGE(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  return SimpleProc(dialog, message, wParam, 1);
}

}  // namespace rostelle
