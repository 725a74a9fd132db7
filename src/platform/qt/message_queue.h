// The message queue of this process and the path to windows of other processes. Posted messages
// wait here until GetMessage/PeekMessage take them; a message for a window of another process
// goes to the remote transport (by default the socket transport of dde.h).
#ifndef ROSTELLE_PLATFORM_QT_MESSAGE_QUEUE_H_
#define ROSTELLE_PLATFORM_QT_MESSAGE_QUEUE_H_

#include <memory>

#include "platform/win.h"

namespace win::backend {

// Delivery to windows this process does not own.
class RemoteTransport {
 public:
  virtual ~RemoteTransport() = default;
  virtual LRESULT Send(const MSG& msg) = 0;
  virtual bool Post(const MSG& msg) = 0;
  // HWND_BROADCAST: every other process's top-level windows.
  virtual void Broadcast(const MSG& msg, bool post) = 0;
};

// Installs `transport` (null restores the default one, the socket transport).
void SetRemoteTransport(std::unique_ptr<RemoteTransport> transport);

// Lets Qt deliver its pending events (input, paint, timers) without waiting.
void PumpQt();

// Wakes a GetMessage that waits for Qt events, so it looks at the queue and paints again.
void WakeQueue();

// Drops every queued message for `window` (it is being destroyed).
void DropMessagesFor(HWND window);
// Drops the queued messages `message` for `window` with that wParam.
void DropQueued(HWND window, UINT message, WPARAM wParam);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_MESSAGE_QUEUE_H_
