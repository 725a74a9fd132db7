// Window, control, dialog and class styles and the ShowWindow commands.
#ifndef ROSTELLE_PLATFORM_WIN_STYLES_H_
#define ROSTELLE_PLATFORM_WIN_STYLES_H_

#include "platform/win_types.h"

namespace win {

constexpr DWORD WS_OVERLAPPED = 0;
constexpr DWORD WS_POPUP = 0x01000000u;
constexpr DWORD WS_CHILD = 0x02000000u;
constexpr DWORD WS_VISIBLE = 0x04000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CAPTION = 0x00010000u;
constexpr DWORD WS_BORDER = 0x00020000u;
constexpr DWORD WS_VSCROLL = 0x00040000u;
constexpr DWORD WS_HSCROLL = 0x00080000u;
constexpr DWORD WS_SYSMENU = 0x00100000u;
constexpr DWORD WS_THICKFRAME = 0x00200000u;
constexpr DWORD WS_GROUP = 0x00400000u;
constexpr DWORD WS_TABSTOP = 0x00800000u;
constexpr DWORD WS_MINIMIZEBOX = 0x10000000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x20000000u;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Control styles live in the low 16 bits; their meaning depends on the class.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0001;
constexpr DWORD ES_UPPERCASE = 0x0002;
constexpr DWORD ES_AUTOVSCROLL = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0008;
constexpr DWORD ES_READONLY = 0x0010;
constexpr DWORD ES_WANTRETURN = 0x0020;
// The control holds text stored in the tables' character set (code page 437): a character that
// set lacks is refused as it is typed or pasted, with the error tone.
constexpr DWORD ES_OEMCONVERT = 0x0400;

constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x6;
constexpr DWORD BS_AUTORADIOBUTTON = 0x5;
constexpr DWORD BS_TYPEMASK = 0xF;

constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_USETABSTOPS = 0x0004;

constexpr DWORD CBS_DROPDOWNLIST = 0x0001;

// Dialog template styles.
constexpr DWORD DS_MODALFRAME = 0x0001;

// Window class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0004;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 2;
constexpr int SW_MINIMIZE = 3;
constexpr int SW_MAXIMIZE = 4;
constexpr int SW_SHOWNA = 5;
constexpr int SW_RESTORE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNOACTIVATE = 8;

constexpr int CW_USEDEFAULT = -32768;

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_STYLES_H_
