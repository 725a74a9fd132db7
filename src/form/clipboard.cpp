// Cut, Copy, Paste and the Copy to Clipboard dialog.
#include "form/clipboard.h"

#include <string>

#include "form/form_support.h"
#include "form/record_views.h"
#include "form/stand_ins.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/record_text.h"

namespace rostelle {

const win::DialogTemplate CAPTURE_FIELDS{
    "Copy to Clipboard", 20, 20, 220, 150, "helv", 8,
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME,
    {
        {"STATIC", -1, "&Select text to copy to the Clipboard:", 6, 5, 160, 9, win::SS_LEFT},
        {"EDIT", kCaptureText, "", 6, 16, 208, 108,
         win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL | win::WS_BORDER |
             win::WS_TABSTOP},
        {"BUTTON", win::IDOK, "&Copy", 60, 130, 44, 14, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP},
        {"BUTTON", win::IDCANCEL, "C&ancel", 116, 130, 44, 14,
         win::BS_PUSHBUTTON | win::WS_TABSTOP},
    }};

namespace {
std::string held_text;  // the record text the dialog shows, in the user's character set
}  // namespace

void DOCUT() {
  if (stand_ins::docut) return stand_ins::docut();
  if (win::HWND focus = win::GetFocus()) win::SendMessage(focus, win::WM_CUT, 0, 0);
}

void DOPASTE() {
  if (stand_ins::dopaste) return stand_ins::dopaste();
  if (win::HWND focus = win::GetFocus()) win::SendMessage(focus, win::WM_PASTE, 0, 0);
}

void DOCOPY(win::HWND dialog, int kind) {
  if (stand_ins::docopy) return stand_ins::docopy(dialog, kind);
  win::HWND focus = win::GetFocus();
  auto selection =
      static_cast<std::uintptr_t>(focus ? win::SendMessage(focus, win::EM_GETSEL, 0, 0) : 0);
  if (focus && win::LOWORD(selection) != win::HIWORD(selection)) {
    win::SendMessage(focus, win::WM_COPY, 0, 0);
    return;
  }
  DOSCATTER();
  held_text = win::OemToAnsi(XREC2STR(FormTable(), kind, DateFormatInForce()));
  DOCAPTURE(dialog);
}

void DOCAPTURE(win::HWND dialog) { win::DialogBox(nullptr, &CAPTURE_FIELDS, dialog, CAPTUREDIA); }

win::BOOL CAPTUREDIA(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  switch (message) {
    case win::WM_INITDIALOG: {
      win::SetDlgItemText(dialog, kCaptureText, held_text.c_str());
      win::HWND text = win::GetDlgItem(dialog, kCaptureText);
      win::SetFocus(text);
      win::SendMessage(text, win::EM_SETSEL, 0, win::MAKELONG(0, 0xFFFF));
      return 0;  // the focus is set
    }
    case win::WM_COMMAND:
      if (wParam == win::IDOK) {
        win::SendDlgItemMessage(dialog, kCaptureText, win::WM_COPY, 0, 0);
        win::EndDialog(dialog, win::IDOK);
      } else if (wParam == win::IDCANCEL) {
        win::EndDialog(dialog, win::IDCANCEL);
      }
      return 1;
    case win::WM_SYSCOLORCHANGE:
      KNX3DCOLOR();
      return 1;
    default:
      return 0;
  }
}

}  // namespace rostelle
