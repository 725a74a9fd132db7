// Message boxes and the alert, the common file dialogs, cursors, the error tone and the
// clipboard.
#ifndef ROSTELLE_PLATFORM_WIN_BOXES_H_
#define ROSTELLE_PLATFORM_WIN_BOXES_H_

#include "platform/win_types.h"

namespace win {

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

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_BOXES_H_
