// Window classes and windows: creating, destroying, showing, enabling, placing, focus, text
// and subclassing.
#ifndef ROSTELLE_PLATFORM_WIN_WINDOWS_H_
#define ROSTELLE_PLATFORM_WIN_WINDOWS_H_

#include "platform/win_types.h"

namespace win {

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

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_WINDOWS_H_
