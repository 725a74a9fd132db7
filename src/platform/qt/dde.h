// DDE and window calls that reach other processes of this user. The message queue hands this
// module every message for a window of another process; windows.cpp and window_props.cpp hand
// it IsWindow, ShowWindow, SetFocus and FindWindow on such windows. GUI thread only.
//
// What crosses how:
// - Only WM_DDE_* messages, and WM_SYSCOMMAND's SC_CLOSE, SC_MINIMIZE and SC_RESTORE to a
//   top-level window, cross between processes: PostMessage of any other message to another
//   process's window returns FALSE, and one a peer sends all the same is dropped.
// - PostMessage to another process's window sends the message there, where it is posted to
//   that window. A WM_DDE_* message travels with what its lParam names (atoms by name, blocks
//   by their bytes, as win.h says); the receiver's lParam names its own atoms and blocks.
//   TRUE means the message was handed to the other process, not that its window exists.
// - SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, ...) calls this process's top-level windows,
//   then has every live peer call its own top-level windows, waiting for each (at most about
//   2 s; a dead or hung peer is skipped). A WM_DDE_ACK a peer's window sends or posts back
//   meanwhile is posted to the client window before the broadcast returns. In the peer the
//   INITIATE's atoms are its own copies, deleted when its windows have all been called.
//   SendMessage of WM_DDE_INITIATE to one remote window works the same way for that window.
//   Other broadcasts stay in this process.
// - IsWindow, ShowWindow, SetFocus and the text calls reach another process's top-level windows
//   only: for a control inside one they act as on a window that does not exist.
// - SendMessage to another process's window: WM_GETTEXT and WM_GETTEXTLENGTH are answered (so
//   GetWindowText works); every other message that crosses, WM_DDE_ACK included, is delivered
//   as if posted, and SendMessage returns 0.
// - A window that sent a DDE message to a remote window, or received one from it, converses with
//   it until a WM_DDE_TERMINATE crosses between them. If the remote process ends or dies first,
//   the local window gets WM_DDE_TERMINATE posted from the remote window.
// - The ACK to an EXECUTE names the sender's own command block again; the receiver's copy of it
//   is freed when that ACK crosses back.
#ifndef ROSTELLE_PLATFORM_QT_DDE_H_
#define ROSTELLE_PLATFORM_QT_DDE_H_

#include <sys/types.h>

#include <memory>

#include "platform/qt/message_queue.h"

namespace win::backend {

// The message queue's path to other processes (the transport starts at its first use).
std::unique_ptr<RemoteTransport> NewSocketTransport();
// Starts listening for other processes (a process with a top-level window can be found and
// answer a broadcast). Cheap after the first call.
void StartDde();
// True for a window handle that names another process (not null, not HWND_BROADCAST).
bool IsRemoteWindow(HWND window);
BOOL RemoteIsWindow(HWND window);
BOOL RemoteShowWindow(HWND window, int command);
// Brings the remote window's top-level window to the front and gives it the focus.
void RemoteSetFocus(HWND window);
// The first top-level window of another process with that class and title (either may be null).
HWND FindRemoteWindow(const char* class_name, const char* window_name);
// FindWindow within this process only (window_props.cpp).
HWND FindLocalWindow(const char* class_name, const char* window_name);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_DDE_H_
