// Window message numbers, notification codes and the messages of the control classes.
#ifndef ROSTELLE_PLATFORM_WIN_MESSAGES_H_
#define ROSTELLE_PLATFORM_WIN_MESSAGES_H_

#include "platform/win_types.h"

namespace win {

// Window messages. Numbers fixed by the program's behaviour first, then our own.
constexpr UINT WM_NULL = 0;
constexpr UINT WM_PAINT = 15;
constexpr UINT WM_COMPACTING = 65;
constexpr UINT WM_INITDIALOG = 272;
constexpr UINT WM_COMMAND = 273;
constexpr UINT WM_SYSCOMMAND = 274;
constexpr UINT WM_INITMENUPOPUP = 279;
constexpr UINT WM_CREATE = 101;
constexpr UINT WM_DESTROY = 102;
constexpr UINT WM_MOVE = 103;
constexpr UINT WM_SIZE = 104;
constexpr UINT WM_SETFOCUS = 105;
constexpr UINT WM_KILLFOCUS = 106;
constexpr UINT WM_ENABLE = 107;
constexpr UINT WM_SETTEXT = 110;        // lParam: const char*
constexpr UINT WM_GETTEXT = 111;        // wParam: buffer size, lParam: char*; returns length
constexpr UINT WM_GETTEXTLENGTH = 112;  // returns the length in bytes (UTF-8)
constexpr UINT WM_CLOSE = 113;
constexpr UINT WM_QUIT = 114;
constexpr UINT WM_SYSCOLORCHANGE = 115;
constexpr UINT WM_SHOWWINDOW = 116;
constexpr UINT WM_KEYDOWN = 120;   // wParam: virtual key, lParam: repeat count | scan code << 16
constexpr UINT WM_KEYUP = 121;
constexpr UINT WM_CHAR = 122;      // wParam: character (1-26 for Ctrl+letter)
constexpr UINT WM_HSCROLL = 130;   // wParam: SB_* code, lParam: MAKELONG(position, 0)
constexpr UINT WM_VSCROLL = 131;
constexpr UINT WM_LBUTTONDOWN = 140;  // lParam: MAKELONG(x, y) in client coordinates
constexpr UINT WM_LBUTTONUP = 141;
constexpr UINT WM_CUT = 150;
constexpr UINT WM_COPY = 151;
constexpr UINT WM_PASTE = 152;
constexpr UINT WM_CLEAR = 153;
constexpr UINT WM_UNDO = 154;
constexpr UINT WM_USER = 2048;  // first message number free for the program's own use

// WM_COMMAND: wParam = command or control id; lParam = MAKELONG(control, notification code),
// where "control" is the low word of the control's handle (0 for menu commands).
// CommandWindow rebuilds the control's handle from it.
HWND CommandWindow(LPARAM lParam);
inline UINT CommandCode(LPARAM lParam) { return HIWORD(static_cast<std::uintptr_t>(lParam)); }

// WM_SYSCOMMAND codes.
constexpr WPARAM SC_MINIMIZE = 61472;
constexpr WPARAM SC_CLOSE = 61536;
constexpr WPARAM SC_RESTORE = 61700;

// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Notification codes (high word of WM_COMMAND's lParam).
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_SETFOCUS = 511;
constexpr UINT EN_KILLFOCUS = 512;
constexpr UINT EN_CHANGE = 770;
constexpr UINT EN_MAXTEXT = 1281;
constexpr UINT LBN_SELCHANGE = 10;
constexpr UINT LBN_DBLCLK = 11;
constexpr UINT CBN_SELCHANGE = 20;

// Dialog command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Edit control messages. Positions are in characters.
constexpr UINT EM_GETSEL = 1100;     // returns MAKELONG(start, end)
constexpr UINT EM_SETSEL = 1101;     // lParam: MAKELONG(start, end); end 0xFFFF = the end of text
constexpr UINT EM_LIMITTEXT = 1102;  // wParam: maximum number of characters (0: no limit)
constexpr UINT EM_UNDO = 1103;       // returns TRUE when something was undone
constexpr UINT EM_CANUNDO = 1104;
constexpr UINT EM_REPLACESEL = 1105;  // lParam: const char*
constexpr UINT EM_GETLIMITTEXT = 1106;

// List box messages. Indexes are 0-based; LB_ERR on failure.
constexpr LRESULT LB_ERR = -1;
constexpr UINT LB_ADDSTRING = 1200;     // lParam: const char*; returns the index
constexpr UINT LB_INSERTSTRING = 1201;  // wParam: index (-1 appends), lParam: const char*
constexpr UINT LB_DELETESTRING = 1202;  // wParam: index; returns the remaining count
constexpr UINT LB_RESETCONTENT = 1203;
constexpr UINT LB_GETCOUNT = 1204;
constexpr UINT LB_GETCURSEL = 1205;  // LB_ERR when nothing is selected
constexpr UINT LB_SETCURSEL = 1206;  // wParam: index, -1 clears the selection
constexpr UINT LB_GETTEXT = 1207;    // wParam: index, lParam: char* big enough (LB_GETTEXTLEN + 1)
constexpr UINT LB_GETTEXTLEN = 1208;
constexpr UINT LB_SETTABSTOPS = 1209;  // wParam: count, lParam: const int* stops in dialog units
constexpr UINT LB_FINDSTRING = 1210;   // wParam: index to start after (-1 all), lParam: prefix

// Combo box messages (drop-down lists).
constexpr LRESULT CB_ERR = -1;
constexpr UINT CB_ADDSTRING = 1300;
constexpr UINT CB_RESETCONTENT = 1301;
constexpr UINT CB_GETCURSEL = 1302;
constexpr UINT CB_SETCURSEL = 1303;
constexpr UINT CB_GETCOUNT = 1304;
constexpr UINT CB_GETLBTEXT = 1305;  // wParam: index, lParam: char*
constexpr UINT CB_GETLBTEXTLEN = 1306;

// Button messages.
constexpr UINT BM_GETCHECK = 1400;
constexpr UINT BM_SETCHECK = 1401;  // wParam: BST_*
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_MESSAGES_H_
