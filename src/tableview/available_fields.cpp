// The Available Fields dialog's template and procedure.
#include "tableview/available_fields.h"

#include "shell/state/shell_state.h"
#include "shell/support/support.h"

namespace rostelle {
namespace {

const std::vector<std::string> kNone;
const std::vector<std::string>* offered = &kNone;  // the fields of the dialog that runs
int picked_field = 0;  // the choice: 1-based into the offered fields, 0 for none

}  // namespace

const win::DialogTemplate PICK_LIST{
    "Available Fields", 40, 30, 120, 110, "Helv", 8,
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME,
    {
        {"LISTBOX", kPickList, "", 6, 6, 70, 98, win::LBS_NOTIFY | win::WS_VSCROLL |
                                                     win::WS_BORDER | win::WS_TABSTOP},
        {"BUTTON", win::IDOK, "&OK", 82, 6, 32, 14, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP},
        {"BUTTON", win::IDCANCEL, "Cancel", 82, 24, 32, 14, win::BS_PUSHBUTTON | win::WS_TABSTOP},
    }};

win::BOOL PICKLISTMO(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  switch (message) {
    case win::WM_INITDIALOG:
      win::SendDlgItemMessage(dialog, kPickList, win::LB_RESETCONTENT, 0, 0);
      for (const std::string& name : *offered) {
        win::SendDlgItemMessage(dialog, kPickList, win::LB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(name.c_str()));
      }
      win::SendDlgItemMessage(dialog, kPickList, win::LB_SETCURSEL, static_cast<win::WPARAM>(-1),
                              0);
      picked_field = 0;
      return win::TRUE;
    case win::WM_COMMAND:
      if (wParam == win::IDOK) {
        auto sel = win::SendDlgItemMessage(dialog, kPickList, win::LB_GETCURSEL, 0, 0);
        picked_field = sel >= 0 ? static_cast<int>(sel) + 1 : 0;
        win::EndDialog(dialog, 1);
        return win::TRUE;
      }
      if (wParam == win::IDCANCEL) {
        win::EndDialog(dialog, 2);
        return win::TRUE;
      }
      return win::FALSE;
    case win::WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        win::EndDialog(dialog, 2);
        return win::TRUE;
      }
      return win::FALSE;
    case win::WM_SYSCOLORCHANGE:
      KNX3DCOLOR();
      return win::TRUE;
    default:
      return win::FALSE;
  }
}

std::string PICKFIELD(win::HWND owner, const std::vector<std::string>& fields) {
  picked_field = 0;
  offered = &fields;
  int ended = win::DialogBox(Instance, &PICK_LIST, owner, &PICKLISTMO);
  offered = &kNone;
  if (ended == 2 || picked_field <= 0 || picked_field > static_cast<int>(fields.size())) {
    return "";
  }
  return fields[picked_field - 1];
}

}  // namespace rostelle
