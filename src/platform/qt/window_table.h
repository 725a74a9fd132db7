// The backend's record of every window: its handle, class, procedures, Qt widgets and the state
// the Windows-shaped calls keep per window. One table per process, used from the GUI thread only;
// the table owns the records, Qt owns the widgets (a destroyed window's widget is deleted later).
#ifndef ROSTELLE_PLATFORM_QT_WINDOW_TABLE_H_
#define ROSTELLE_PLATFORM_QT_WINDOW_TABLE_H_

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/win.h"

class QKeyEvent;
class QScrollBar;

namespace win::backend {

enum class Kind { kPlain, kDialog, kEdit, kButton, kStatic, kListBox, kComboBox };

struct ScrollState {
  int min = 0, max = 100, pos = 0;
  QPointer<QScrollBar> bar;
};

// A key event on its way through a control's procedures: the control's own procedure marks
// `passed` when the message it receives is the one the event produced, so the event may go on.
struct PendingKey {
  const QKeyEvent* event = nullptr;
  int virtual_key = 0;
  int character = 0;
  bool passed = false;
};

struct Window {
  HWND handle = nullptr;
  Kind kind = Kind::kPlain;
  std::string class_name;
  DWORD style = 0;
  int id = 0;
  HWND parent = nullptr;  // for a child: the window whose client holds it
  HWND owner = nullptr;   // for a top-level window: its owner
  WNDPROC proc = nullptr;        // current procedure (GWL_WNDPROC)
  WNDPROC class_proc = nullptr;  // the class's own procedure
  DLGPROC dialog_proc = nullptr;
  LPARAM user_data = 0;
  UINT class_style = 0;
  HBRUSH background = nullptr;
  QPointer<QWidget> frame;   // the top-level widget, or the control itself
  QPointer<QWidget> client;  // holds the children and shows the surface; the control itself
  QImage surface;            // retained drawing of the client area
  QRegion invalid;           // waiting for WM_PAINT
  QRegion erase;             // to be erased by the next BeginPaint
  HMENU menu = nullptr;
  ScrollState hscroll, vscroll;
  bool destroyed = false;
  bool program_show = false;     // ShowWindow is changing the state (not the user)
  bool hidden_with_owner = false;  // hidden because its owner was minimised
  // Dialogs.
  HWND focus_child = nullptr;  // the control that had the focus last, given it back by SetFocus
  bool dialog_ended = false;
  int dialog_result = 0;
  POINT base_units{8, 16};
  // Edit controls.
  int text_limit = 0;  // characters; 0: none
  bool undo_available = false;
  PendingKey* pending_key = nullptr;
  int delivering = 0;  // > 0 while the backend hands a key to the widget itself
};

// Creates a record with a fresh handle; the table keeps it until Forget.
Window* NewWindow();
Window* Find(HWND handle);              // null for a stale, remote or null handle
Window* FindByWidget(const QWidget* widget);  // the window whose frame or client this is
Window* FindByLowWord(WORD low);
// Marks a frame or client widget as belonging to `handle` (FindByWidget reads the mark).
inline constexpr const char* kHandleProperty = "rostelle_hwnd";
void TagWidget(QWidget* widget, HWND handle);
void Forget(HWND handle);
// Frees the records of destroyed windows; only safe when no window procedure is running.
void CollectDestroyed();
// Nesting depth of window procedure calls made through SendMessage.
int& SendDepth();
// Remembers the window that last took the focus (for when Qt has no active window).
void NoteFocus(HWND handle);
// Every live window, in creation order (children after their parents).
std::vector<Window*> AllWindows();
std::vector<Window*> ChildrenOf(HWND parent);
std::vector<Window*> OwnedBy(HWND owner);
// The dialog a control belongs to (walking up the parents), or null.
Window* EnclosingDialog(Window* window);
// The control of a dialog that takes the focus first: the first enabled tab stop, else the first
// enabled control that is neither static nor a group box.
HWND FirstFocusable(HWND dialog);
// The handle of our process with the given slot and generation.
HWND MakeHandle(WORD slot, WORD generation);

// Creates the QApplication on first use (offscreen when no display is configured). The C
// library's number handling stays on the "C" locale (a decimal point); the rest follows the
// environment.
void EnsureApplication();

// The directory of the running program's executable, without a trailing "/" (modules.cpp): where
// shared modules and the report engine are found.
std::string ProgramDirectory();

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_WINDOW_TABLE_H_
