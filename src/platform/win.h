// The platform layer: a small Windows-shaped API of our own (namespace win), implemented on Qt 6
// in platform/qt/. Application code sees only this header; it includes no Qt header. All calls
// are made from the one GUI thread. Text crosses as UTF-8 (const char* / std::string).
#ifndef ROSTELLE_PLATFORM_WIN_H_
#define ROSTELLE_PLATFORM_WIN_H_

#include <cstdint>
#include <string>
#include <vector>

namespace win {

// ---- Basic types -------------------------------------------------------------------------------
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using ATOM = WORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are opaque. A window handle's value carries its owning process in the high 32 bits and
// a per-process generation (bits 16-31) and slot (bits 0-15, never 0); so the low word of a live
// local window is never 0 and names it uniquely within its process.
struct HWND__;
using HWND = HWND__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HICON = HCURSOR;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// Dialog procedures return 1 when they handled the message, 0 to let the dialog manager do it.
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = void (*)();

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELONG(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

struct POINT {
  int x = 0, y = 0;
};
struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// ---- Messages ----------------------------------------------------------------------------------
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

// ---- Keys --------------------------------------------------------------------------------------
// Letters are their upper-case character codes (65-90) and digits theirs (48-57).
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 160;
constexpr int VK_CONTROL = 161;
constexpr int VK_MENU = 162;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 150;
constexpr int VK_UP = 151;
constexpr int VK_RIGHT = 152;
constexpr int VK_DOWN = 153;
constexpr int VK_INSERT = 154;
constexpr int VK_DELETE = 155;
constexpr int VK_F1 = 112;  // F2 ... F12 follow
constexpr int VK_PLUS = 186;
constexpr int VK_COMMA = 188;
constexpr int VK_MINUS = 187;
constexpr int VK_PERIOD = 190;

// High bit (0x8000) set while the key is down. Knows VK_CONTROL, VK_SHIFT and VK_MENU.
short GetKeyState(int virtual_key);

// ---- Styles ------------------------------------------------------------------------------------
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

// ---- Window classes and windows ----------------------------------------------------------------
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;  // null: BeginPaint erases nothing (new areas start white)
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

ATOM RegisterClass(const WNDCLASS* window_class);  // 0 when the name is taken or missing
BOOL UnregisterClass(const char* class_name, HINSTANCE instance);

// Creates a window of a registered class or of a control class ("EDIT", "BUTTON", "STATIC",
// "LISTBOX", "COMBOBOX"). For a child (WS_CHILD) `menu_or_id` is the control id, else a menu.
// WM_CREATE is sent before it returns; null when the class is unknown.
HWND CreateWindow(const char* class_name, const char* window_name, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu_or_id, HINSTANCE instance,
                  void* param);
HMENU ControlId(int id);  // the `menu_or_id` argument for a child's id

// Destroys the windows it owns first, then sends WM_DESTROY to it and then to each child.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);  // returns whether the window was visible before
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);  // returns the window that had the focus
HWND GetFocus();
HWND GetParent(HWND window);
BOOL SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);  // returns the length copied
int GetWindowTextLength(HWND window);
std::string GetWindowTextString(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Screen coordinates of the whole window. A top-level window counts a nominal frame around its
// client area (border 4 with WS_THICKFRAME, else 1 with a caption or border; caption 19), so a
// size computed from GetClientRect and a position from WM_MOVE give the same window again.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);  // left and top 0
BOOL HideCaret(HWND window);  // the caret of a plain window; controls keep their own
HWND FindWindow(const char* class_name, const char* window_name);  // either may be null
DWORD ProcessOfWindow(HWND window);  // the owning process id, 0 for null

constexpr int GWL_WNDPROC = -1;
constexpr int GWL_ID = -2;
constexpr int GWL_STYLE = -3;
constexpr int GWL_USERDATA = -4;
// Window longs are pointer-sized on this platform so a procedure fits.
LPARAM GetWindowLong(HWND window, int index);
LPARAM SetWindowLong(HWND window, int index, LPARAM value);  // returns the previous value
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A procedure is callable as it is here; these keep the program's set-up and release steps.
inline WNDPROC MakeProcInstance(WNDPROC proc, HINSTANCE) { return proc; }
inline void FreeProcInstance(WNDPROC) {}
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- The message queue -------------------------------------------------------------------------
// SendMessage calls the window's procedure at once. PostMessage queues. GetMessage and
// PeekMessage first let Qt deliver its pending events, then return the oldest posted message,
// then a WM_PAINT for a window with an invalid area; GetMessage waits, PeekMessage does not
// (though from the third empty poll in a row on it waits a few milliseconds for Qt events, so a
// polling loop does not spin).
//
// What arrives how: input and window changes reach the procedures at once while Qt delivers
// its events (inside GetMessage/PeekMessage): WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_SETFOCUS,
// WM_KILLFOCUS, WM_SIZE, WM_MOVE, WM_HSCROLL, WM_VSCROLL, WM_SYSCOMMAND (close box, minimise
// button), WM_INITMENUPOPUP and the controls' WM_COMMAND notifications. Queued, so the loop sees
// them: WM_COMMAND of a chosen menu item, WM_PAINT, WM_QUIT, and WM_SETFOCUS to the owner when
// a window that had the focus is destroyed (wParam: the destroyed window).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);  // FALSE for WM_QUIT
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
LRESULT DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);  // keys are translated as they arrive; always FALSE
// TRUE when `msg` belongs to `dialog` or its children (it is then dispatched). Tab, Enter and
// Esc are handled by the dialog manager as the keys arrive.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
void PostQuitMessage(int exit_code);
HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFF));

// ---- Dialogs -----------------------------------------------------------------------------------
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

// ---- Menus -------------------------------------------------------------------------------------
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0100;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0004;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0020;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT kMenuError = 0xFFFFFFFFu;  // EnableMenuItem/CheckMenuItem for a missing item

// A menu resource: popups with items; an item with MF_POPUP has sub-items. Text after "\t" is
// shown right-aligned as text only; no shortcut is installed for it.
struct MenuItemTemplate {
  UINT id = 0;
  const char* text = "";
  UINT flags = MF_STRING;
  std::vector<MenuItemTemplate> items;
};
struct MenuTemplate {
  std::vector<MenuItemTemplate> popups;  // the bar: each one MF_POPUP implied
};

HMENU LoadMenu(HINSTANCE instance, const MenuTemplate* tmpl);  // a new copy each call
BOOL DestroyMenu(HMENU menu);
BOOL SetMenu(HWND window, HMENU menu);  // the window then owns the menu
HMENU GetMenu(HWND window);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // MF_* bits, kMenuError when missing
// Both return the previous state (MF_GRAYED / MF_CHECKED bits) or kMenuError.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char* text);
BOOL SetMenuItemText(HMENU menu, UINT item, UINT flags, const char* text);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
BOOL DrawMenuBar(HWND window);
// Acts as if the user chose the item `id` of the window's menu (sends WM_COMMAND(id, 0)), or
// opened the popup at `position` (sends WM_INITMENUPOPUP(popup, position)). For tests and scripts.
BOOL ChooseMenuItem(HWND window, UINT id);
BOOL OpenMenuPopup(HWND window, int position);

// ---- Drawing -----------------------------------------------------------------------------------
// Drawing goes to a retained surface per window, which Qt paints from; so what is drawn outside
// WM_PAINT (through GetDC) stays until it is drawn over.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
struct TEXTMETRIC {
  int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
  int tmAveCharWidth = 0, tmMaxCharWidth = 0;
};
struct SIZE {
  int cx = 0, cy = 0;
};

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // null rect: all
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL UpdateWindow(HWND window);  // sends WM_PAINT now when part of the window is invalid

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 1;
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 20;  // monospace; text drawn with it is OEM bytes
constexpr int ANSI_FIXED_FONT = 21;
constexpr int SYSTEM_FONT = 22;     // the default font of a device context
HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns the previous object of that kind
BOOL DeleteObject(HGDIOBJ object);             // stock objects are left alone

BOOL MoveTo(HDC dc, int x, int y);
BOOL LineTo(HDC dc, int x, int y);  // the end point is not drawn
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // current pen and brush

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0008;
constexpr UINT DT_NOPREFIX = 0x0010;
int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format);  // -1: NUL-ended
BOOL TextOut(HDC dc, int x, int y, const char* text, int length);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
DWORD GetTextExtent(HDC dc, const char* text, int length);  // MAKELONG(width, height)

constexpr int COLOR_WINDOW = 0;
constexpr int COLOR_WINDOWTEXT = 1;
constexpr int COLOR_BTNFACE = 2;
constexpr int COLOR_BTNSHADOW = 3;
constexpr int COLOR_GRAYTEXT = 4;
constexpr int COLOR_BTNTEXT = 5;
constexpr int COLOR_BTNHIGHLIGHT = 6;
COLORREF GetSysColor(int index);

// Scroll bars of a window made with WS_HSCROLL / WS_VSCROLL.
constexpr int SB_HORZ = 1;
constexpr int SB_VERT = 2;
constexpr WPARAM SB_LINEUP = 1;
constexpr WPARAM SB_LINEDOWN = 2;
constexpr WPARAM SB_PAGEUP = 3;
constexpr WPARAM SB_PAGEDOWN = 4;
constexpr WPARAM SB_THUMBPOSITION = 5;
constexpr WPARAM SB_THUMBTRACK = 6;
constexpr WPARAM SB_TOP = 7;
constexpr WPARAM SB_BOTTOM = 8;
constexpr WPARAM SB_ENDSCROLL = 9;
BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);  // returns the previous position
int GetScrollPos(HWND window, int bar);
BOOL GetScrollRange(HWND window, int bar, int* min, int* max);

// Grabs the window (with its children) as a PNG file. TRUE on success.
BOOL GrabWindow(HWND window, const char* png_path);

// ---- Boxes, common dialogs, cursors, clipboard -------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ICONSTOP = 0x0100;
constexpr UINT MB_ICONQUESTION = 0x0200;
constexpr UINT MB_ICONEXCLAMATION = 0x0300;
constexpr UINT MB_ICONINFORMATION = 0x0400;
constexpr UINT MB_ICONMASK = 0x0F00;
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);  // IDOK/IDCANCEL
BOOL MessageBeep(UINT type);

// The error handler's alert: a message of several lines and up to four push buttons; returns
// the 1-based number of the button pressed, 0 when the alert was closed without a choice.
int Alert(const std::string& text, const std::vector<std::string>& buttons);

constexpr DWORD OFN_READONLY = 0x0001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;
constexpr DWORD OFN_HIDEREADONLY = 0x0004;
constexpr DWORD OFN_NOCHANGEDIR = 0x0008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x0010;
constexpr DWORD OFN_FILEMUSTEXIST = 0x0020;
struct OPENFILENAME {
  HWND hwndOwner = nullptr;
  std::string filter_name;     // "Address Books"
  std::string filter_pattern;  // "*.dbf"
  std::string file;            // in: the initial name (may be a pattern); out: the full path
  std::string initial_dir;
  std::string title;
  std::string default_ext;  // without the dot; added to a name typed without an extension
  DWORD flags = 0;
};
BOOL GetOpenFileName(OPENFILENAME* ofn);  // FALSE when cancelled
BOOL GetSaveFileName(OPENFILENAME* ofn);

HCURSOR const IDC_ARROW = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(1));
HCURSOR const IDC_WAIT = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(2));
HCURSOR LoadCursor(HINSTANCE instance, HCURSOR id);  // instance null: a system cursor
HCURSOR SetCursor(HCURSOR cursor);                   // returns the previous cursor
// The wait cursor for as long as one lives; the cursor before it comes back after.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};
HICON LoadIcon(HINSTANCE instance, const char* name);  // null: no such icon

constexpr UINT CF_TEXT = 1;
BOOL IsClipboardFormatAvailable(UINT format);

// ---- Character sets ----------------------------------------------------------------------------
// The tables' OEM set (code page 437) against the interface's set (UTF-8 here). A character the
// OEM set lacks becomes "?".
std::string OemToAnsi(const std::string& oem);
std::string AnsiToOem(const std::string& ansi);

// ---- Settings files ----------------------------------------------------------------------------
// A file name without a directory lives in the Windows directory. Values are cut to 159
// characters (and to size - 1). A null value to Write deletes the key, a null key the section.
int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, int size, const char* file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
int GetProfileString(const char* section, const char* key, const char* default_value,
                     char* buffer, int size);  // WIN.INI
UINT GetWindowsDirectory(char* buffer, UINT size);

// ---- System ------------------------------------------------------------------------------------
int GetModuleFileName(HMODULE module, char* buffer, int size);  // the executable's real path
DWORD GetTickCount();          // milliseconds since an arbitrary start, monotonic
UINT GetDoubleClickTime();     // milliseconds
// Free bytes for an unprivileged user on the file system holding `path` (an existing file or
// directory, or a path whose directory exists); -1 when that cannot be found.
long long GetDiskFreeSpace(const char* path);
// The show command the program was started with: SW_SHOWMINNOACTIVE when the environment has
// ROSTELLE_START_MINIMIZED=1, else SW_SHOWNORMAL.
int StartupShowCommand();
UINT SetHandleCount(UINT count);  // returns `count`; file handles are not rationed here
// Starts a program without a shell: the command line is split at blanks (double quotes group)
// into the program and its arguments. >= 32 on success, < 32 on failure (2: not found).
UINT WinExec(const char* command_line, int show);

// Modules. "knx3d.dll" is the plugin file in the program directory; "KRNL386.EXE" is a built-in
// module with GlobalCompact; a ".drv" name is the printer pseudo-driver. A result below 32 is a
// failure code.
HINSTANCE LoadLibrary(const char* name);
FARPROC GetProcAddress(HINSTANCE module, const char* name);
BOOL FreeLibrary(HINSTANCE module);
inline bool LoadFailed(HINSTANCE module) {
  return reinterpret_cast<std::uintptr_t>(module) < 32;
}
DWORD GlobalCompact(DWORD bytes);  // how much could be free; nothing is actually moved

// ---- DDE: global memory, atoms and the conversation messages ----------------------------------
// Conversations run between processes of the same user. A message posted or sent to another
// process's window travels there with what its lParam names: the atoms as their names (the
// receiver gets its own atoms for them) and GMEM_DDESHARE blocks by value (the receiver gets a
// block of its own with the same bytes). What the protocol hands to the receiver is freed in the
// sender once the message has crossed (the sender must not free it again): an ADVISE's options
// block (whatever the answer) and item atom, a DATA's item atom and (with fRelease) its block, a
// POKE's block, and the atoms an ACK carries. Anything else (an EXECUTE's command block, a DATA
// block without fRelease) stays the sender's to free. A peer that ends or dies is
// seen by each window conversing with it as WM_DDE_TERMINATE from it.
// FindWindow, IsWindow, ShowWindow and SetFocus also reach other processes' top-level windows.
// How messages cross: the bytes and names are taken when PostMessage or SendMessage is called.
// Only WM_DDE_* messages and the system menu's SC_CLOSE, SC_MINIMIZE and SC_RESTORE cross (for
// any other PostMessage returns FALSE). Such a message for another process's window is posted
// there, and SendMessage to it returns 0 at once
// (GetWindowText waits for the text). SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, ...) waits
// (bounded, about 2 s) for every other process to call its top-level windows, and any
// WM_DDE_ACK they send back arrives as a posted message before the broadcast returns. Only a
// sent WM_DDE_INITIATE is broadcast to other processes. A receiver's copy of an EXECUTE's command
// block is freed when its ACK goes back (that ACK names the sender's own block).
using HGLOBAL = WORD;  // a block handle fits one word of lParam, as the conversation packs it
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // zeroed; 0 when it cannot be had (or 0 bytes)
void* GlobalLock(HGLOBAL block);               // null for a handle that is not a live block
BOOL GlobalUnlock(HGLOBAL block);              // TRUE while the block is still locked
HGLOBAL GlobalFree(HGLOBAL block);  // 0 when freed, else the handle
DWORD GlobalSize(HGLOBAL block);
// Atoms: names compared without regard to case, counted; 0 for none.
ATOM GlobalAddAtom(const char* name);
ATOM GlobalFindAtom(const char* name);
ATOM GlobalDeleteAtom(ATOM atom);  // 0 when done
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size);  // the length copied, 0 for none

constexpr UINT WM_DDE_INITIATE = 992;   // wParam: client; lParam: MAKELONG(service, topic)
constexpr UINT WM_DDE_TERMINATE = 993;  // wParam: the window ending it; lParam 0
constexpr UINT WM_DDE_ADVISE = 994;     // lParam: MAKELONG(options block, item)
constexpr UINT WM_DDE_UNADVISE = 995;   // lParam: MAKELONG(format, item)
constexpr UINT WM_DDE_ACK = 996;        // to INITIATE: MAKELONG(service, topic); to EXECUTE:
                                        // MAKELONG(status, command block); else (status, item)
constexpr UINT WM_DDE_DATA = 997;       // lParam: MAKELONG(data block, item)
constexpr UINT WM_DDE_REQUEST = 998;    // lParam: MAKELONG(format, item)
constexpr UINT WM_DDE_POKE = 999;       // lParam: MAKELONG(data block, item)
constexpr UINT WM_DDE_EXECUTE = 1000;   // lParam: MAKELONG(0, command block)
// Flag words of ADVISE option blocks, DATA blocks and ACK status.
constexpr WORD DDE_FACK = 0x8000;       // ACK status: positive; DATA, ADVISE: fAckReq
constexpr WORD DDE_FBUSY = 0x4000;      // ACK status; ADVISE: fDeferUpd
constexpr WORD DDE_FRELEASE = 0x2000;   // DATA: the receiver frees the block
// Whether this process can reach other processes' windows at all (the link is made on first
// use); false with the reason in words in *why (its socket folder refused, say).
bool DdeLinkReady(std::string* why);

// ---- Help --------------------------------------------------------------------------------------
constexpr UINT HELP_CONTEXT = 1;       // data: the context number of the topic to show
constexpr UINT HELP_QUIT = 2;          // closes the help viewer
constexpr UINT HELP_CONTENTS = 3;      // shows the contents topic
constexpr UINT HELP_HELPONHELP = 4;    // shows the file's topic on using Help
constexpr UINT HELP_PARTIALKEY = 261;  // opens the keyword search (nothing typed yet)
// Opens the help viewer on `help_file` (or brings it forward; a different file replaces the
// one shown) and carries out `command`. The viewer is a window of its own, not owned by
// `window`; it stays open until HELP_QUIT. A help file that is missing or malformed, or a topic
// the file lacks, is reported in a message box owned by `window`, and FALSE is returned.
BOOL WinHelp(HWND window, const char* help_file, UINT command, DWORD data);

// ---- Automation seam --------------------------------------------------------------------------
// End-to-end and unit tests drive the program through the automation seam (its command language
// is described in platform/qt/automation.h; it lives in its own library, rostelle_automation).
// While it runs, MessageBox, Alert and the file dialogs show nothing: each takes the next queued
// answer and appends what it was asked to the seam's log, one line per request: the kind, then
// its fields as key=value separated by " | ". Answers: MessageBox "IDOK" or "IDCANCEL"; Alert the
// button number ("0" closes); file dialogs a path, or "CANCEL". With no answer left MessageBox
// returns IDOK for MB_OK and IDCANCEL otherwise, an alert 1, a file dialog FALSE; the log says so.
// ScriptStart starts the seam in this process with `answers` queued and no commands (tests of
// dialogs that run in-process); ScriptStop ends it. Both are defined by rostelle_automation.
BOOL ScriptStart(const std::vector<std::string>& answers, const char* log_path);
void ScriptStop();
// Appends the line `kind` to the seam's log when the seam runs; does nothing otherwise.
void AutomationNote(const std::string& kind);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_H_
