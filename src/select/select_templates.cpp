// The Find and Select Records templates. Geometry in dialog units: a 6-unit margin, rows 16
// units apart, the buttons in a column on the right.
#include "select/select_templates.h"

#include <vector>

#include "platform/dialog_items.h"

namespace rostelle {
namespace {

using dlg::Label;
using dlg::TextBox;
using win::DialogItem;
using win::DWORD;

// Builds the four dialog templates from lists of items. Small helpers make the single controls,
// the three item functions put them in order, and ModalTemplate adds title and size. The order
// matters: Windows takes the tab order from it, and a label's & key moves the focus to the control
// that follows, so each label stands right before its field. The simple and advanced dialogs use
// the same ids for the controls they share, which lets ShowInputs and SharedCommand serve both.
constexpr int kStatic = 65535;

// The height of 80 covers the opened list, not just the closed box. There is no CBS_SORT, so
// entries keep the order in which they are added; SelectInputs::field is a list position and would
// point to the wrong field in a sorted list.
DialogItem DropList(int id, int x, int y, int cx) {
  return DialogItem{"COMBOBOX", id, "", x, y, cx, 80,
                    win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP};
}
DialogItem Check(int id, const char* text, int x, int y, int cx) {
  return DialogItem{"BUTTON", id, text, x, y, cx, 10, win::BS_AUTOCHECKBOX | win::WS_TABSTOP};
}
// Unlike dlg::PushButton, these buttons start no group of their own.
DialogItem Push(int id, const char* text, int x, int y, int cx = 50,
                DWORD type = win::BS_PUSHBUTTON) {
  return DialogItem{"BUTTON", id, text, x, y, cx, 14, type | win::WS_TABSTOP};
}

// WS_GROUP on the first radio button opens a group that the second one joins, so checking one
// clears the other. The second has no tab stop and is reached with the arrow keys.
std::vector<DialogItem> FindItems() {
  return {
      Label("Fi&nd What:", 6, 8, 44, 111),
      TextBox(sel::kFindText, 52, 6, 130),
      Label("In:", 6, 26, 44, kStatic),
      DropList(sel::kFindFields, 52, 24, 130),
      DialogItem{"BUTTON", sel::kFindAnywhere, "Find &anywhere", 52, 42, 90, 10,
                 win::BS_AUTORADIOBUTTON | win::WS_TABSTOP | win::WS_GROUP},
      DialogItem{"BUTTON", sel::kFindAtBeginning, "Find at &beginning", 52, 54, 90, 10,
                 win::BS_AUTORADIOBUTTON},
      Check(sel::kMatchCase, "Match &Case", 52, 68, 90),
      Push(win::IDOK, "&Find", 190, 6, 50, win::BS_DEFPUSHBUTTON),
      Push(win::IDCANCEL, "Cancel", 190, 24),
      Push(sel::kHelp, "&Help", 190, 42),
  };
}

std::vector<DialogItem> SimpleItems(bool sublists) {
  std::vector<DialogItem> v{
      Label("&Containing:", 6, 8, 44, 111),
      TextBox(sel::kValueText, 52, 6, 130),
      Label("In &Field:", 6, 26, 44, 111),
      DropList(sel::kFieldList, 52, 24, 130),
      Check(sel::kMatchCase, "&Match Case", 52, 42, 90),
      Check(sel::kDeletedOnly, "&Deleted Records Only", 52, 54, 100),
  };
  if (sublists) {
    v.push_back(dlg::GroupBox("Sublists", 6, 68, 176, 48, sel::kSublistGroup));
    // The three ids must be consecutive from kSublist1. The rows land at y = 80, 92 and 104,
    // inside the group box, which spans 68 to 116.
    for (int i = 0; i < 3; ++i) {
      v.push_back(Check(sel::kSublist1 + i, "", 12, 80 + 12 * i, 160));
    }
  }
  // The buttons are added after the optional sublists so that Tab reaches them last in both forms
  // of the dialog.
  v.push_back(Push(win::IDOK, "OK", 190, 6, 50, win::BS_DEFPUSHBUTTON));
  v.push_back(Push(win::IDCANCEL, "Cancel", 190, 24));
  v.push_back(Push(sel::kHelp, "&Help", 190, 42));
  v.push_back(Push(sel::kAdvanced, "&Advanced...", 190, 60));
  return v;
}

// The list box expands tab characters in its lines (LBS_USETABSTOPS) and reports selection changes
// and double clicks to the dialog (LBS_NOTIFY). It has no LBS_SORT, since the lines of an
// expression must keep their order.
std::vector<DialogItem> AdvancedItems() {
  return {
      Label("Where &Field:", 6, 8, 50, 111),
      DropList(sel::kFieldList, 60, 6, 110),
      Label("&Condition:", 6, 24, 50, kStatic),
      DropList(sel::kOperators, 60, 22, 110),
      Label("&Value:", 6, 40, 50, kStatic),
      TextBox(sel::kValueText, 60, 38, 110),
      Check(sel::kMatchCase, "&Match Case", 60, 54, 90),
      Check(sel::kDeletedOnly, "&Deleted Records Only", 60, 66, 100),
      Push(sel::kAddTerm, "Add &To Filter Expression", 60, 80, 110),
      Label("Filter E&xpression:", 6, 100, 80, kStatic),
      DialogItem{"LISTBOX", sel::kLines, "", 6, 110, 164, 70,
                 win::LBS_USETABSTOPS | win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER |
                     win::WS_TABSTOP},
      Push(win::IDOK, "Execute Filter", 180, 6, 64),
      Push(win::IDCANCEL, "Cancel", 180, 24, 64),
      Push(sel::kHelp, "&Help", 180, 42, 64),
      Push(sel::kSimple, "&Simple...", 180, 60, 64),
      Push(sel::kStartGroup, "( Start &Group", 180, 110, 64),
      Push(sel::kAnd, "&And", 180, 126, 64),
      Push(sel::kOr, "&Or", 180, 142, 64),
      Push(sel::kEndGroup, "&End Group )", 180, 158, 64),
      Push(sel::kNewExpression, "&New Expression", 180, 174, 64),
  };
}

}  // namespace

const win::DialogTemplate DialogFind = dlg::ModalTemplate("Find", 246, 86, FindItems());
// The height follows from the lowest item plus the margin: the sublist box ends at 116, which
// gives 122. Without sublists the Advanced button is lowest, ending at 60 + 14 = 74, which gives
// the 80 used for SimpleGENMask.
const win::DialogTemplate SimpleZUDMask =
    dlg::ModalTemplate("Select Records", 246, 122, SimpleItems(true));
const win::DialogTemplate SimpleGENMask =
    dlg::ModalTemplate("Select Records", 246, 80, SimpleItems(false));
// The New Expression button sets both sizes: it ends at 174 + 14 = 188 and 180 + 64 = 244, and the
// margin of 6 makes that 194 high and 250 wide.
const win::DialogTemplate AdvancedMask =
    dlg::ModalTemplate("Select Records", 250, 194, AdvancedItems());

}  // namespace rostelle
