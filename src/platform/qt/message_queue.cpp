// SendMessage, PostMessage and the loop calls. One queue per process; GetMessage and PeekMessage
// pump Qt first so input reaches the window procedures, then hand out posted messages, then
// WM_PAINT for windows with an invalid area (Qt paints the retained surfaces by itself).
#include "platform/qt/message_queue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <deque>

#include "platform/qt/automation_hooks.h"
#include "platform/qt/dde.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

struct Queue {
  std::deque<MSG> messages;
  std::unique_ptr<RemoteTransport> transport = NewSocketTransport();
};

Queue& queue() {
  static Queue q;
  return q;
}

bool IsLocal(HWND h) { return ProcessOfWindow(h) == ProcessOfWindow(MakeHandle(1, 1)); }

// True when `h` is `filter` or one of its descendants.
bool Within(HWND h, HWND filter) {
  for (Window* w = Find(h); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    if (w->handle == filter) return true;
  }
  return false;
}

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (m.message == WM_QUIT) return true;
  if (filter && !Within(m.hwnd, filter)) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

MSG Stamp(HWND h, UINT message, WPARAM wp, LPARAM lp) {
  MSG m;
  m.hwnd = h;
  m.message = message;
  m.wParam = wp;
  m.lParam = lp;
  m.time = GetTickCount();
  return m;
}

void WakeUp() {
  if (auto* d = QAbstractEventDispatcher::instance(QThread::currentThread())) d->wakeUp();
}

bool TakePaint(MSG* msg, HWND filter, UINT first, UINT last) {
  if (!(first == 0 && last == 0) && (WM_PAINT < first || WM_PAINT > last)) return false;
  for (Window* w : AllWindows()) {
    if (w->invalid.isEmpty() || !w->client || !w->client->isVisible()) continue;
    if (filter && !Within(w->handle, filter)) continue;
    *msg = Stamp(w->handle, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

void SetRemoteTransport(std::unique_ptr<RemoteTransport> transport) {
  queue().transport = transport ? std::move(transport) : NewSocketTransport();
}

void PumpQt() {
  EnsureApplication();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WakeQueue() { WakeUp(); }

void DropMessagesFor(HWND window) {
  auto& q = queue().messages;
  for (auto it = q.begin(); it != q.end();) {
    it = it->hwnd == window ? q.erase(it) : it + 1;
  }
}

void DropQueued(HWND window, UINT message, WPARAM wParam) {
  auto& q = queue().messages;
  for (auto it = q.begin(); it != q.end();) {
    bool match = it->hwnd == window && it->message == message && it->wParam == wParam;
    it = match ? q.erase(it) : it + 1;
  }
}

}  // namespace win::backend

namespace win {
using namespace backend;

namespace {
constexpr int kIdleWaitMs = 5;
BOOL PeekOnce(MSG* msg, HWND window, UINT first, UINT last, UINT remove);

int empty_polls = 0;  // polls of any loop in a row that found nothing

// An empty poll is where the automation seam, if installed, takes its turn.
void NoteEmptyPoll() {
  ++empty_polls;
  if (AutomationHooks* a = InstalledAutomation()) a->Idle(empty_polls);
}

// A loop that polls with PeekMessage while nothing happens would spin; from the third empty
// poll in a row on, each one waits up to a few milliseconds for Qt events.
void IdleWait(bool found) {
  if (found) {
    empty_polls = 0;
    return;
  }
  NoteEmptyPoll();
  if (empty_polls < 3) return;
  QObject wake;  // the timer ends with it when Qt brings another event first
  QTimer::singleShot(kIdleWaitMs, &wake, [] {});
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (Window* w : AllWindows()) {
      if (!(w->style & WS_CHILD) && Find(w->handle)) {
        SendMessage(w->handle, message, wParam, lParam);
      }
    }
    queue().transport->Broadcast(Stamp(window, message, wParam, lParam), false);
    return 0;
  }
  if (window && !IsLocal(window)) {
    return queue().transport->Send(Stamp(window, message, wParam, lParam));
  }
  Window* w = Find(window);
  if (!w || !w->proc) return 0;
  ++SendDepth();
  LRESULT result = w->proc(window, message, wParam, lParam);
  --SendDepth();
  return result;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (Window* w : AllWindows()) {
      if (!(w->style & WS_CHILD)) queue().messages.push_back(Stamp(w->handle, message, wParam, lParam));
    }
    queue().transport->Broadcast(Stamp(window, message, wParam, lParam), true);
    WakeUp();
    return TRUE;
  }
  if (window && !IsLocal(window)) {
    return queue().transport->Post(Stamp(window, message, wParam, lParam)) ? TRUE : FALSE;
  }
  if (window && !Find(window)) return FALSE;
  queue().messages.push_back(Stamp(window, message, wParam, lParam));
  WakeUp();
  return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  BOOL found = PeekOnce(msg, window, first, last, remove);
  IdleWait(found);
  return found;
}

namespace {
BOOL PeekOnce(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  PumpQt();
  if (SendDepth() == 0) {
    // Outside every window procedure: destroyed windows' records and widgets can go now
    // (Qt alone would keep widgets whose deletion was asked for outside its event loop).
    CollectDestroyed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  auto& q = queue().messages;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, window, first, last)) continue;
    *msg = *it;
    if (remove & PM_REMOVE) q.erase(it);
    return TRUE;
  }
  return TakePaint(msg, window, first, last) ? TRUE : FALSE;
}
}  // namespace

BOOL WaitMessage() {
  // No pumping before the sleep: what Qt delivers calls procedures, which may settle what the
  // caller waits for without queuing anything. Qt returns once it has delivered something.
  MSG msg;
  if (!queue().messages.empty() || TakePaint(&msg, nullptr, 0, 0)) return TRUE;
  QObject wake;  // the seam's next turn, while it has lines to run
  AutomationHooks* a = InstalledAutomation();
  if (a && a->HasLinesLeft()) QTimer::singleShot(kIdleWaitMs, &wake, [] {});
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  for (;;) {
    if (PeekOnce(msg, window, first, last, PM_REMOVE)) {
      empty_polls = 0;
      return msg->message != WM_QUIT;
    }
    NoteEmptyPoll();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  LRESULT result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that answers WM_PAINT without painting would be asked again at once.
  if (msg->message == WM_PAINT) {
    if (Window* w = Find(msg->hwnd)) w->invalid = QRegion();
  }
  return result;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !Find(dialog) || !Within(msg->hwnd, dialog)) return FALSE;
  DispatchMessage(msg);
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  queue().messages.push_back(Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0));
  WakeUp();
}

}  // namespace win
