// The sockets between processes of one user: each process listens on a Unix-domain socket named
// by its pid in a per-user directory of mode 0700, and keeps one connection to each peer it
// talks to (either side may have opened it); frames (ipc_wire.h) go both ways on it. Only peers
// running as this user are kept. Started lazily; GUI thread only; every wait is bounded.
#ifndef ROSTELLE_PLATFORM_QT_IPC_TRANSPORT_H_
#define ROSTELLE_PLATFORM_QT_IPC_TRANSPORT_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/ipc_wire.h"

class QSocketNotifier;

namespace win::backend {

// Where this user's processes put their sockets: $XDG_RUNTIME_DIR/rostelle-dde, else
// /tmp/rostelle-dde-<uid>.
std::string SocketDirectory();
// Creates `path` with mode 0700 when it is missing, then accepts it only as a directory (not a
// symbolic link) owned by this user with mode exactly 0700; false, with the reason, otherwise.
bool PrepareSocketDirectory(const std::string& path, std::string* why);
// True when the process at the other end of the connected socket `fd` runs as this user; its
// pid goes to `*pid`.
bool PeerIsSameUser(int fd, pid_t* pid);

class IpcTransport {
 public:
  using FrameHandler = std::function<void(pid_t peer, const Frame& frame)>;
  using GoneHandler = std::function<void(pid_t peer)>;

  static IpcTransport& Get();  // lives until the process ends

  // `on_frame` gets each frame that arrives; `on_gone` each peer whose last connection closed.
  // Both may run inside Send, Peers and WaitUntil as well as from the event loop.
  void SetHandlers(FrameHandler on_frame, GoneHandler on_gone);
  // Creates the directory and the socket on the first call; false when the directory is refused
  // or the socket cannot be made (other processes are then out of reach).
  bool Start();
  // Why Start failed, in words; empty while it has not.
  const std::string& failure() const { return failure_; }
  // Sends `frame` to `peer`, connecting first when needed. False when the frame is over the
  // frame limit (nothing is sent), or the peer cannot be reached or does not take the frame
  // within the time-out (the connection is then dropped).
  bool Send(pid_t peer, const Frame& frame);
  // Every peer with a live socket, connected, in pid order. Sockets left by processes that no
  // longer exist are removed.
  std::vector<pid_t> Peers();
  bool Connected(pid_t peer) const;
  // Takes in and hands on frames until `done()` holds or `timeout_ms` has passed.
  void WaitUntil(const std::function<bool()>& done, int timeout_ms);

 private:
  struct Connection;
  IpcTransport() = default;
  Connection* Connect(pid_t peer);
  Connection* Add(int fd, pid_t peer);
  void AcceptAll();
  bool AcceptPaused() const;
  void PauseAccepting();
  int ConnectionsOf(pid_t peer) const;
  std::size_t BufferedBytes() const;
  // Drops the connections holding the most unread bytes until the total is within its cap;
  // false when the one to drop is `reading_fd` (the caller then closes it).
  bool KeepWithinBufferCap(int reading_fd);
  void ReadFrom(int fd);
  void HandOnBuffered();
  void Close(int fd);
  bool WriteAll(int fd, const std::string& bytes);
  bool Refused(const std::string& why);  // notes why and returns false

  bool started_ = false;
  bool listening_ = false;
  std::string failure_;
  std::string dir_;
  int listen_fd_ = -1;
  QSocketNotifier* listen_notifier_ = nullptr;
  std::chrono::steady_clock::time_point accept_resume_{};  // accepting rests until then
  std::map<int, std::shared_ptr<Connection>> connections_;  // by fd
  std::map<pid_t, int> fd_of_;                              // the connection used to send
  FrameHandler on_frame_;
  GoneHandler on_gone_;
};

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_IPC_TRANSPORT_H_
