// The socket directory, the listening socket, the connections to peers and the bounded waits.
// Sockets are non-blocking; a QSocketNotifier per socket lets the event loop (and so GetMessage)
// take in frames, and WaitUntil polls the same sockets itself while a caller waits for an answer.
#include "platform/qt/ipc_transport.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/window_table.h"

namespace win::backend {

struct IpcTransport::Connection {
  int fd = -1;
  pid_t peer = 0;
  std::string in;         // bytes read and not yet dropped
  std::size_t taken = 0;  // how many of them were handed on (dropped once a read's frames are)
  QSocketNotifier* notifier = nullptr;
  bool closed = false;
};

namespace {

constexpr int kWriteTimeoutMs = 2000;
// What one turn reads from a connection at most: a peer that keeps writing cannot hold the GUI
// thread, and what it left in the socket makes the notifier fire again.
constexpr std::size_t kReadPerTurn = 1 << 20;
constexpr int kBacklog = 64;
// A peer needs one connection (two while both sides connect at once); more are refused, so one
// process cannot take every descriptor.
constexpr int kMaxConnectionsPerPeer = 4;
// Bytes read and not yet handed on, over all connections: one frame at its largest fits, and
// beyond it the connection holding the most is dropped.
constexpr std::size_t kMaxBufferedBytes = std::size_t{kMaxFrameBytes} + (16u << 20);
// How long accepting rests when the process is out of descriptors or memory: the connection
// waiting in the backlog keeps the socket readable, so trying at once would spin.
constexpr int kAcceptPauseMs = 250;

// The socket to remove at exit, kept where no destructor runs before the exit handler.
char g_socket_path[sizeof(sockaddr_un::sun_path)];
pid_t g_socket_owner = 0;

void RemoveOwnSocket() {
  // A forked child that exits through exit() must leave its parent's socket alone.
  if (g_socket_owner == getpid()) unlink(g_socket_path);
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool ParsePid(const char* name, pid_t* pid) {
  if (!*name || std::strlen(name) > 9) return false;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  *pid = static_cast<pid_t>(std::atol(name));
  return *pid > 0;
}

}  // namespace

std::string SocketDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/rostelle-dde";
  return "/tmp/rostelle-dde-" + std::to_string(geteuid());
}

bool PrepareSocketDirectory(const std::string& path, std::string* why) {
  if (mkdir(path.c_str(), 0700) == 0) {
    chmod(path.c_str(), 0700);  // whatever the umask took away
  } else if (errno != EEXIST) {
    *why = path + " cannot be created: " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    *why = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    *why = path + " is a symbolic link";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = path + " is not a directory";
    return false;
  }
  if (st.st_uid != geteuid()) {
    *why = path + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 07777) != 0700) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    *why = path + " has mode " + mode + ", not 0700";
    return false;
  }
  return true;
}

bool PeerIsSameUser(int fd, pid_t* pid) {
  struct ucred cred;
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) {
    return false;
  }
  *pid = cred.pid;
  return cred.uid == geteuid() && cred.pid > 0;
}

IpcTransport& IpcTransport::Get() {
  static IpcTransport* transport = new IpcTransport;  // never destroyed: Qt objects inside
  return *transport;
}

void IpcTransport::SetHandlers(FrameHandler on_frame, GoneHandler on_gone) {
  on_frame_ = std::move(on_frame);
  on_gone_ = std::move(on_gone);
}

bool IpcTransport::Refused(const std::string& why) {
  failure_ = why;
  std::fprintf(stderr, "rostelle: other programs cannot be reached: %s\n", why.c_str());
  return false;
}

bool IpcTransport::Start() {
  if (started_) return listening_;
  started_ = true;
  EnsureApplication();
  dir_ = SocketDirectory();
  std::string why;
  if (!PrepareSocketDirectory(dir_, &why)) return Refused(why);
  std::string path = dir_ + "/" + std::to_string(getpid());
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return Refused(path + " is too long");
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Refused(std::string("no socket: ") + std::strerror(errno));
  unlink(path.c_str());  // left by an earlier process that had our pid
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, kBacklog) != 0) {
    const int err = errno;
    close(fd);
    return Refused(path + ": " + std::strerror(err));
  }
  std::memcpy(g_socket_path, addr.sun_path, sizeof g_socket_path);
  if (g_socket_owner == 0) std::atexit(RemoveOwnSocket);
  g_socket_owner = getpid();
  listen_fd_ = fd;
  listen_notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(listen_notifier_, &QSocketNotifier::activated, [this] { AcceptAll(); });
  listening_ = true;
  return true;
}

IpcTransport::Connection* IpcTransport::Add(int fd, pid_t peer) {
  auto c = std::make_shared<Connection>();
  c->fd = fd;
  c->peer = peer;
  c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(c->notifier, &QSocketNotifier::activated, [this, fd] { ReadFrom(fd); });
  connections_[fd] = c;
  fd_of_.emplace(peer, fd);
  return c.get();
}

IpcTransport::Connection* IpcTransport::Connect(pid_t peer) {
  std::string path = dir_ + "/" + std::to_string(peer);
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return nullptr;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    close(fd);
    // Nobody listens there: once its process is gone the socket is only litter.
    if (err == ECONNREFUSED && kill(peer, 0) != 0 && errno == ESRCH) unlink(path.c_str());
    return nullptr;
  }
  pid_t actual = 0;
  if (!PeerIsSameUser(fd, &actual) || actual != peer) {
    close(fd);
    return nullptr;
  }
  return Add(fd, peer);
}

bool IpcTransport::AcceptPaused() const { return Clock::now() < accept_resume_; }

void IpcTransport::PauseAccepting() {
  accept_resume_ = Clock::now() + std::chrono::milliseconds(kAcceptPauseMs);
  listen_notifier_->setEnabled(false);
  QTimer::singleShot(kAcceptPauseMs, QCoreApplication::instance(), [this] {
    if (listen_notifier_) listen_notifier_->setEnabled(true);
  });
}

int IpcTransport::ConnectionsOf(pid_t peer) const {
  int n = 0;
  for (const auto& [fd, c] : connections_) n += c->peer == peer;
  return n;
}

void IpcTransport::AcceptAll() {
  if (AcceptPaused()) return;
  for (;;) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) PauseAccepting();
      return;
    }
    pid_t peer = 0;
    if (!PeerIsSameUser(fd, &peer) || peer == getpid() ||
        ConnectionsOf(peer) >= kMaxConnectionsPerPeer) {
      close(fd);
      continue;
    }
    Add(fd, peer);
  }
}

std::size_t IpcTransport::BufferedBytes() const {
  std::size_t total = 0;
  for (const auto& [fd, c] : connections_) total += c->in.size() - c->taken;
  return total;
}

bool IpcTransport::KeepWithinBufferCap(int reading_fd) {
  while (BufferedBytes() > kMaxBufferedBytes) {
    int largest = -1;
    std::size_t most = 0;
    for (const auto& [fd, c] : connections_) {
      std::size_t held = c->in.size() - c->taken;
      if (held >= most) {
        most = held;
        largest = fd;
      }
    }
    if (largest == reading_fd) return false;
    Close(largest);
  }
  return true;
}

void IpcTransport::ReadFrom(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  std::shared_ptr<Connection> c = it->second;  // kept while its frames are handed on
  bool ended = false;
  char chunk[65536];
  for (std::size_t read = 0; read < kReadPerTurn;) {
    ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      c->in.append(chunk, static_cast<std::size_t>(got));
      read += static_cast<std::size_t>(got);
      if (!KeepWithinBufferCap(fd)) {
        ended = true;
        break;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  // A handler may read this connection again (a wait inside it): c->taken is where both go on.
  for (;;) {
    if (c->closed) return;
    Frame frame;
    Taken taken = TakeFrame(c->in, &c->taken, &frame);
    if (taken == Taken::kNeedMore) break;
    if (taken == Taken::kMalformed) {
      ended = true;
      break;
    }
    if (on_frame_) on_frame_(c->peer, frame);
  }
  c->in.erase(0, c->taken);
  c->taken = 0;
  // A handler may have closed it already, and its number may now be another connection's.
  if (ended && !c->closed) Close(fd);
}

void IpcTransport::HandOnBuffered() {
  std::vector<int> waiting;
  for (auto& [fd, c] : connections_) {
    if (c->in.size() - c->taken >= 4) waiting.push_back(fd);
  }
  for (int fd : waiting) ReadFrom(fd);
}

void IpcTransport::Close(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  std::shared_ptr<Connection> c = it->second;
  c->closed = true;
  c->notifier->setEnabled(false);
  c->notifier->deleteLater();
  close(fd);
  connections_.erase(it);
  pid_t peer = c->peer;
  auto sender = fd_of_.find(peer);
  if (sender != fd_of_.end() && sender->second == fd) fd_of_.erase(sender);
  for (auto& [other_fd, other] : connections_) {
    if (other->peer == peer) {
      fd_of_.emplace(peer, other_fd);
      return;
    }
  }
  if (on_gone_) on_gone_(peer);
}

bool IpcTransport::WriteAll(int fd, const std::string& bytes) {
  auto deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  std::size_t done = 0;
  bool read_meanwhile = false;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      ok = false;
      break;
    }
    // The peer is not reading: take in what it sends meanwhile (so two peers writing to each
    // other cannot block each other), and give up on it at the deadline.
    int left = MillisecondsLeft(deadline);
    pollfd p{fd, POLLOUT | POLLIN, 0};
    if (left == 0 || poll(&p, 1, left) == 0) {
      ok = false;
      break;
    }
    if (p.revents & POLLIN) {
      auto it = connections_.find(fd);
      char chunk[65536];
      ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got > 0 && it != connections_.end()) {
        it->second->in.append(chunk, static_cast<std::size_t>(got));
        read_meanwhile = true;
        if (!KeepWithinBufferCap(fd)) {
          ok = false;
          break;
        }
      }
    }
  }
  if (!ok) {
    Close(fd);
    return false;
  }
  if (read_meanwhile) {
    // The notifier will not fire for bytes already read; hand them on from the event loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { HandOnBuffered(); });
  }
  return true;
}

bool IpcTransport::Send(pid_t peer, const Frame& frame) {
  if (!Start() || peer <= 0 || peer == getpid()) return false;
  // A frame the receiver would refuse (and drop the connection for) is not sent at all.
  std::string bytes = EncodeFrame(frame);
  if (bytes.size() - 4 > kMaxFrameBytes) return false;
  int fd = -1;
  if (auto it = fd_of_.find(peer); it != fd_of_.end()) {
    fd = it->second;
  } else if (Connection* c = Connect(peer)) {
    fd = c->fd;
  } else {
    return false;
  }
  return WriteAll(fd, bytes);
}

std::vector<pid_t> IpcTransport::Peers() {
  std::vector<pid_t> out;
  if (!Start()) return out;
  std::vector<pid_t> named;
  if (DIR* d = opendir(dir_.c_str())) {
    while (dirent* e = readdir(d)) {
      pid_t pid;
      if (ParsePid(e->d_name, &pid) && pid != getpid()) named.push_back(pid);
    }
    closedir(d);
  }
  std::sort(named.begin(), named.end());
  for (pid_t pid : named) {
    if (fd_of_.count(pid) || Connect(pid)) out.push_back(pid);
  }
  return out;
}

bool IpcTransport::Connected(pid_t peer) const { return fd_of_.count(peer) > 0; }

void IpcTransport::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    HandOnBuffered();
    if (done()) return;
    int left = MillisecondsLeft(deadline);
    if (left == 0) return;
    std::vector<pollfd> fds;
    if (listen_fd_ >= 0 && !AcceptPaused()) {
      fds.push_back({listen_fd_, POLLIN, 0});
    } else if (listen_fd_ >= 0) {
      left = std::min(left, std::max(1, MillisecondsLeft(accept_resume_)));
    }
    for (auto& [fd, c] : connections_) fds.push_back({fd, POLLIN, 0});
    int n = poll(fds.data(), fds.size(), left);
    if (n < 0 && errno != EINTR) return;
    for (const pollfd& p : fds) {
      if (!p.revents) continue;
      if (p.fd == listen_fd_) {
        AcceptAll();
      } else {
        ReadFrom(p.fd);
      }
    }
  }
}

}  // namespace win::backend
