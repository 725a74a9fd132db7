// Dialogs built from templates (modeless and modal) and the calls on their controls.
#ifndef ROSTELLE_PLATFORM_WIN_DIALOGS_H_
#define ROSTELLE_PLATFORM_WIN_DIALOGS_H_

#include "platform/win_types.h"

namespace win {

struct MenuTemplate;

struct DialogItem {
  const char* class_name = "STATIC";  // "EDIT", "BUTTON", "STATIC", "LISTBOX", "COMBOBOX"
  int id = -1;
  const char* text = "";
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;                   // WS_CHILD | WS_VISIBLE are implied
};

struct DialogTemplate {
  const char* caption = "";
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  const char* font_name = "Helv";
  int font_size = 8;  // points
  DWORD style = 0;
  std::vector<DialogItem> items;
  const MenuTemplate* menu = nullptr;  // a fresh copy is loaded for each dialog made
};

// The dialog manager, as the keys arrive: Enter presses the focused push button, else the
// BS_DEFPUSHBUTTON one (WM_COMMAND(id, MAKELONG(button, BN_CLICKED))), else sends
// WM_COMMAND(IDOK, 0); a multi-line edit keeps Enter only with ES_WANTRETURN or Ctrl held.
// Esc sends WM_COMMAND(IDCANCEL) (with the IDCANCEL button, if any). The close box sends
// WM_SYSCOMMAND(SC_CLOSE); left to the defaults it becomes WM_CLOSE and then IDCANCEL. A dialog is
// placed at its template position in its owner's client area, kept on the screen.
//
// Modeless: returns at once with the dialog shown when its style has WS_VISIBLE.
HWND CreateDialog(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner,
                       DLGPROC proc, LPARAM init_param);
// Modal: disables the owner, runs a nested message loop and returns the value given to
// EndDialog (-1 when the dialog could not be made).
int DialogBox(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                   LPARAM init_param);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
// Average character width and height of a dialog's font, in pixels.
POINT DialogBaseUnits(const char* font_name, int font_size);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_DIALOGS_H_
