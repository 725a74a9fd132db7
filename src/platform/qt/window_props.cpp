// Window properties and the default procedure: text, geometry, window longs, FindWindow,
// CallWindowProc and DefWindowProc.
#include <algorithm>

#include "base/ascii.h"
#include "platform/qt/dde.h"
#include "platform/qt/host_widgets.h"
#include "platform/qt/window_table.h"

namespace win::backend {

// Reads and changes a window's text, geometry and stored values, and supplies the default handling
// of messages. The text calls do not touch a widget themselves: they send messages to the window's
// procedure, so a subclass can answer them, and what reaches DefWindowProc ends at the frame's
// title. Geometry takes one path for a FrameWidget, which has an outer rectangle, and another for
// the plain widget of a child. A search by class and title goes through this process's top-level
// windows in creation order before it asks other processes.
HWND FindLocalWindow(const char* class_name, const char* window_name) {
  for (Window* w : AllWindows()) {
    if (w->style & WS_CHILD) continue;
    if (class_name && !rostelle::EqualsIgnoringCase(class_name, w->class_name)) continue;
    if (window_name && GetWindowTextString(w->handle) != window_name) continue;
    return w->handle;
  }
  return nullptr;
}

}  // namespace win::backend

namespace win {
using namespace backend;

BOOL SetWindowText(HWND window, const char* text) {
  if (!Find(window)) return FALSE;
  // A null text is sent as an empty string, so a procedure handling WM_SETTEXT gets a pointer it
  // can read.
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

int GetWindowText(HWND window, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated before the send, so the caller has an empty string even if no procedure fills the
  // buffer.
  buffer[0] = '\0';
  return static_cast<int>(
      SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
  return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

std::string GetWindowTextString(HWND window) {
  int length = GetWindowTextLength(window);
  // One byte more than the length, for the terminator. A title of 5 bytes asks with a size of 6
  // and gets 5 back, and the resize drops the spare byte; a failed read leaves an empty string.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int got = GetWindowText(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  Window* w = Find(window);
  if (!w || !w->frame) return FALSE;
  // For a frame the rectangle includes caption and border, while Qt's setGeometry would apply it
  // to the inside only.
  if (auto* frame = dynamic_cast<FrameWidget*>(w->frame.data())) {
    frame->SetOuterRect(QRect(x, y, width, height));
  } else {
    // A child's position counts from its parent's client widget; negative sizes become 0.
    w->frame->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  }
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Window* w = Find(window);
  if (!w || !w->frame || !rect) return FALSE;
  auto* frame = dynamic_cast<FrameWidget*>(w->frame.data());
  // A child's origin is turned into screen coordinates here. Right and bottom are then computed
  // from the width and height, because QRect::right() is one less: left 10 and width 100 have to
  // give 110, not 109.
  QRect r = frame ? frame->OuterRect()
                  : QRect(w->frame->mapToGlobal(QPoint(0, 0)), w->frame->size());
  *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  Window* w = Find(window);
  if (!w || !w->client || !rect) return FALSE;
  *rect = RECT{0, 0, w->client->width(), w->client->height()};
  return TRUE;
}

BOOL HideCaret(HWND window) { return Find(window) ? TRUE : FALSE; }

// A null class or window name matches anything.
HWND FindWindow(const char* class_name, const char* window_name) {
  if (HWND local = FindLocalWindow(class_name, window_name)) return local;
  return FindRemoteWindow(class_name, window_name);
}

LPARAM GetWindowLong(HWND window, int index) {
  Window* w = Find(window);
  // 0 is returned for a stale handle and an unknown index, and can also be a stored value, so
  // callers cannot tell these apart.
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LPARAM>(w->proc);
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LPARAM>(w->style);
    case GWL_USERDATA: return w->user_data;
    default: return 0;
  }
}

LPARAM SetWindowLong(HWND window, int index, LPARAM value) {
  Window* w = Find(window);
  if (!w) return 0;
  // Read before the change because the old value is the result: a subclass needs the previous
  // procedure to pass messages on through CallWindowProc.
  LPARAM previous = GetWindowLong(window, index);
  switch (index) {
    case GWL_WNDPROC:
      // A zero value leaves the current procedure in place, so the record keeps one that can be
      // called.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_ID: w->id = static_cast<int>(value); break;
    // Only the stored bits change and no widget is touched. WS_CHILD among them decides whether
    // lookups treat the window as a child or as top-level.
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_USERDATA: w->user_data = value; break;
    default: return 0;
  }
  return previous;
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_SYSCOMMAND:
      // Goes through WM_CLOSE instead of destroying at once, so the window's own procedure can ask
      // or refuse.
      if (wParam == SC_CLOSE) return SendMessage(window, WM_CLOSE, 0, 0);
      if (wParam == SC_MINIMIZE) ShowWindow(window, SW_MINIMIZE);
      if (wParam == SC_RESTORE) ShowWindow(window, SW_RESTORE);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair takes the waiting area off the window; without it the area
      // would go on asking for WM_PAINT.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_SETTEXT:
      if (w->frame) w->frame->setWindowTitle(QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
      return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string title = w->frame ? w->frame->windowTitle().toStdString() : std::string();
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(title.size());
      auto* buffer = reinterpret_cast<char*>(lParam);
      // wParam is the buffer size with the terminator, in bytes of UTF-8: a size of 8 copies at
      // most 7. The test for 0 keeps the unsigned subtraction from wrapping to a huge count.
      std::size_t n = std::min(title.size(), static_cast<std::size_t>(wParam ? wParam - 1 : 0));
      if (!buffer || wParam == 0) return 0;
      title.copy(buffer, n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    default:
      return 0;
  }
}

}  // namespace win
