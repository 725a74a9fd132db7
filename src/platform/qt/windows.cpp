// Window classes and windows: RegisterClass, CreateWindow, DestroyWindow, showing, enabling,
// focus, and the hiding of owned windows with a minimised owner.
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QMenuBar>
#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "platform/qt/control_looks.h"
#include "platform/qt/controls.h"
#include "platform/qt/dde.h"
#include "platform/qt/host_widgets.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

// Registers window classes and takes windows from creation through showing and focus to
// destruction. CreateWindow gets the procedure from a registered class or a built-in control,
// fills in a table record and attaches the Qt widgets before it sends WM_CREATE, so the procedure
// sees a complete window. DestroyWindow deals with owned windows first, then with the window and
// its children, marking records instead of freeing them. Procedures called on the way can destroy
// windows themselves, which is why handles are looked up again after messages are sent.
struct ClassInfo {
  WNDCLASS wc;
  std::string name;
};

// Keyed by the name in lower case, so lookups ignore case; the value keeps the spelling used at
// registration, which windows of the class record.
std::map<std::string, ClassInfo>& classes() {
  static std::map<std::string, ClassInfo> c;
  return c;
}

void DestroyTree(Window* w) {
  HWND h = w->handle;
  // Sent before the children go, so the procedure can still read its controls.
  SendMessage(h, WM_DESTROY, 0, 0);
  // The children are listed after the send, so those the procedure has already destroyed are left
  // out.
  for (Window* child : ChildrenOf(h)) DestroyTree(child);
  if (Window* again = Find(h)) {
    if (again->menu) DestroyMenu(again->menu);
    again->destroyed = true;
    // Messages still queued for the handle would otherwise come up for a window that no longer
    // exists.
    DropMessagesFor(h);
    if (again->frame) {
      again->frame->hide();
      // The deletion is left to the event loop, because this can run inside an event handler of
      // the same widget.
      again->frame->deleteLater();
    }
  }
}

}  // namespace

void HideOwnedWindows(HWND owner) {
  for (Window* o : OwnedBy(owner)) {
    if (o->frame && o->frame->isVisible()) {
      // Only windows visible now are marked, so ShowOwnedWindows does not bring up one that the
      // program had hidden itself.
      o->hidden_with_owner = true;
      o->frame->hide();
    }
  }
}

void ShowOwnedWindows(HWND owner) {
  for (Window* o : OwnedBy(owner)) {
    if (o->hidden_with_owner && o->frame) {
      o->hidden_with_owner = false;
      o->frame->show();
    }
  }
}

// A window the program shows is on the screen and drawn when ShowWindow returns, so that a long
// task started next (a build at start-up) runs under a painted window. The window system's answer
// is awaited for a bounded time; only window-system and posted events are delivered meanwhile.
void AwaitExposed(QWidget* frame) {
  constexpr int kExposeWaitMs = 1000;
  QWindow* handle = frame->windowHandle();
  QElapsedTimer waited;
  waited.start();
  while (handle && !handle->isExposed() && frame->isVisible() && waited.elapsed() < kExposeWaitMs) {
    QCoreApplication::processEvents(
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers, 10);
    handle = frame->windowHandle();
  }
  if (handle && handle->isExposed()) frame->repaint();
}

// May still name a window that is gone; GetFocus puts it through Find before returning it.
HWND tracked_focus = nullptr;
void NoteFocus(HWND h) {
  tracked_focus = h;
  Window* w = Find(h);
  Window* dialog = w ? EnclosingDialog(w) : nullptr;
  // A dialog does not store itself here, since the field names the control that SetFocus goes back
  // to.
  if (dialog && dialog != w) dialog->focus_child = h;
}

}  // namespace win::backend

namespace win {
using namespace backend;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
  std::string key = rostelle::AsciiLowerText(wc->lpszClassName);
  // A built-in control's name is refused because CreateWindow asks ControlKind first and would not
  // get as far as the registered class.
  if (classes().count(key) || ControlKind(key) != Kind::kPlain) return 0;
  classes()[key] = ClassInfo{*wc, wc->lpszClassName};
  // The number of classes after the insertion, which leaves 0 to mean failure.
  return static_cast<ATOM>(classes().size());
}

BOOL UnregisterClass(const char* class_name, HINSTANCE) {
  if (!class_name) return FALSE;
  // Existing windows go on working, since CreateWindow copied the procedure, style and background
  // into their records.
  return classes().erase(rostelle::AsciiLowerText(class_name)) ? TRUE : FALSE;
}

HMENU ControlId(int id) {
  // Keeps the low 16 bits, so an id of -1 travels as 65535 and CreateWindow stores that number for
  // the child.
  return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<unsigned>(id) & 0xFFFF));
}

HWND CreateWindow(const char* class_name, const char* window_name, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu_or_id, HINSTANCE, void* param) {
  EnsureApplication();
  if (!class_name) return nullptr;
  std::string key = rostelle::AsciiLowerText(class_name);
  Kind kind = ControlKind(key);
  const ClassInfo* info = nullptr;
  if (kind == Kind::kPlain) {
    auto it = classes().find(key);
    if (it == classes().end()) return nullptr;
    info = &it->second;
  }
  Window* parent_window = Find(parent);
  if ((style & WS_CHILD) && !parent_window) return nullptr;
  Window* w = NewWindow();
  if (!w) return nullptr;
  HWND h = w->handle;
  w->kind = kind;
  w->class_name = info ? info->name : key;
  w->style = style;
  if (info) {
    w->class_proc = info->wc.lpfnWndProc;
    w->class_style = info->wc.style;
    w->background = info->wc.hbrBackground;
  } else {
    w->class_proc = ControlProc(kind);
  }
  w->proc = w->class_proc;
  const char* text = window_name ? window_name : "";
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu_or_id));
    QWidget* widget = kind == Kind::kPlain ? new ClientWidget(h, parent_window->client)
                                           : CreateControlWidget(w, parent_window->client, text);
    w->frame = widget;
    w->client = widget;
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    if (kind == Kind::kPlain) ResizeSurface(w, widget->size());
  } else {
    StartDde();  // a program with a window can be found and answer a conversation
    w->owner = parent;
    QWidget* owner_widget = parent_window ? parent_window->frame.data() : nullptr;
    auto* frame = new FrameWidget(h, owner_widget, style);
    w->frame = frame;
    w->client = frame->client();
    frame->setWindowTitle(QString::fromUtf8(text));
    int cw = width == CW_USEDEFAULT ? 400 : std::max(width, 1);
    int ch = height == CW_USEDEFAULT ? 300 : std::max(height, 1);
    // A default position leaves the whole window, caption included, on the screen.
    constexpr int kDefaultPosition = 40;
    frame->SetOuterRect(QRect(x == CW_USEDEFAULT ? kDefaultPosition : x,
                              y == CW_USEDEFAULT ? kDefaultPosition : y, cw, ch));
    ResizeSurface(w, frame->client()->size());
    if (menu_or_id) SetMenu(h, menu_or_id);
  }
  if (style & WS_DISABLED) {
    w->client->setEnabled(false);
    UpdateDisabledLook(w->client);
  }
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (Find(h) && (style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
  return Find(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND window) {
  Window* w = Find(window);
  if (!w) return FALSE;
  for (Window* owned : OwnedBy(window)) DestroyWindow(owned->handle);
  // Destroying the owned windows runs their procedures, and one of these may have destroyed this
  // window too.
  w = Find(window);
  if (!w) return FALSE;
  bool top_level = !(w->style & WS_CHILD);
  // Owner and focus have to be read now: DestroyTree hides the widget, which moves Qt's focus, and
  // afterwards Find no longer returns the record.
  HWND owner = w->owner;
  HWND focus = GetFocus();
  bool had_focus = focus == window || (focus && GetParent(focus) == window);
  DestroyTree(w);
  if (top_level && had_focus && Find(owner)) {
    // The focus passes to the owner; the loop sees that as a message of the owner's.
    if (Window* o = Find(owner)) {
      if (o->frame && o->frame->isVisible()) o->frame->activateWindow();
    }
    // Noted so that GetFocus can name the owner even while Qt reports no focus widget.
    NoteFocus(owner);
    PostMessage(owner, WM_SETFOCUS, reinterpret_cast<WPARAM>(window), 0);
  }
  return TRUE;
}

BOOL IsWindow(HWND window) {
  if (IsRemoteWindow(window)) return RemoteIsWindow(window);
  return Find(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  if (IsRemoteWindow(window)) return RemoteShowWindow(window, command);
  Window* w = Find(window);
  if (!w || !w->frame) return FALSE;
  QWidget* f = w->frame;
  BOOL was_visible = f->isVisible() ? TRUE : FALSE;
  if (w->style & WS_CHILD) {
    f->setVisible(command != SW_HIDE);
  } else {
    bool first = !f->isVisible() && !f->testAttribute(Qt::WA_WState_ExplicitShowHide);
    w->program_show = true;
    switch (command) {
      case SW_HIDE: f->hide(); break;
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE: f->showMinimized(); break;
      case SW_MAXIMIZE: f->showMaximized(); break;
      case SW_SHOWNA:
      case SW_SHOWNOACTIVATE:
        f->setAttribute(Qt::WA_ShowWithoutActivating, true);
        f->isMinimized() ? f->showNormal() : f->show();
        f->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE: f->showNormal(); f->activateWindow(); break;
      default: f->show(); f->activateWindow(); break;
    }
    if (Window* again = Find(window)) again->program_show = false;
    if (first && command != SW_HIDE) InvalidateRect(window, nullptr, FALSE);
    if (command != SW_HIDE && !f->isMinimized()) AwaitExposed(f);
  }
  if (!was_visible && command != SW_HIDE) {
    if (Find(window)) SendMessage(window, WM_SHOWWINDOW, TRUE, 0);
  }
  return was_visible;
}

BOOL IsWindowVisible(HWND window) {
  Window* w = Find(window);
  return w && w->frame && w->frame->isVisible() ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  Window* w = Find(window);
  return w && w->frame && w->frame->isMinimized() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = Find(window);
  if (!w || !w->client) return FALSE;
  BOOL was_disabled = w->client->isEnabled() ? FALSE : TRUE;
  // The client (and menu bar) only: owned windows are Qt children of the frame and stay usable.
  w->client->setEnabled(enable != FALSE);
  UpdateDisabledLook(w->client);
  if (auto* frame = dynamic_cast<FrameWidget*>(w->frame.data())) {
    if (frame->menu_bar()) frame->menu_bar()->setEnabled(enable != FALSE);
  }
  if (Find(window)) SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = Find(window);
  return w && w->client && w->client->isEnabled() ? TRUE : FALSE;
}

HWND GetFocus() {
  // Qt may report an inner part of a control, which carries no mark of its own, so the walk goes
  // up to the nearest widget with a live window. Failing that, the window noted last is the
  // answer.
  for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget()) {
    if (Window* w = FindByWidget(f)) return w->handle;
  }
  return Find(tracked_focus) ? tracked_focus : nullptr;
}

HWND SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (IsRemoteWindow(window)) {
    RemoteSetFocus(window);
    return previous;
  }
  Window* w = Find(window);
  if (!w || !w->client) return previous;
  // A dialog hands the focus on to its control that had it last, else to its first one, as
  // the dialog manager does: the dialog's own surface takes no keys.
  if (w->kind == Kind::kDialog) {
    Window* last = Find(w->focus_child);
    HWND target = last && last->frame && last->frame->isEnabled() && !last->destroyed
                      ? last->handle
                      : FirstFocusable(window);
    // The comparison keeps SetFocus from calling itself with the same window. A dialog without a
    // usable control goes on below and takes the focus itself.
    if (target && target != window) {
      SetFocus(target);
      return previous;
    }
  }
  // A hidden window is not activated; Qt remembers the focus widget until the window becomes
  // active, and the note below lets GetFocus answer in the meantime.
  if (QWidget* top = w->client->window(); top && top->isVisible()) top->activateWindow();
  w->client->setFocus(Qt::OtherFocusReason);
  NoteFocus(window);
  return previous;
}

HWND GetParent(HWND window) {
  Window* w = Find(window);
  if (!w) return nullptr;
  // A top-level window reports its owner here, so a result other than null does not prove that the
  // window is a child.
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

}  // namespace win
