// The engine program under a peer that hoards its sockets: at its descriptor limit with
// connections waiting it stays idle, and connections that each send most of a frame that is
// never finished do not grow its memory without a bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_test_support.h"

extern char** environ;

namespace rostelle::engine {
namespace {

using testing::TempDir;

// The engine started with a private socket directory; killed when the object goes.
class Engine {
 public:
  Engine() {
    chmod(run_.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", run_.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ROSTELLE_WINDIR", windir_.path().c_str(), 1);
    char* argv[] = {const_cast<char*>(ROSTELLE_ENGINE_PATH), nullptr};
    if (posix_spawn(&pid_, ROSTELLE_ENGINE_PATH, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    socket_ = run_.path() + "/rostelle-dde/" + std::to_string(pid_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ && !std::filesystem::exists(socket_) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its start-up settles
  }
  ~Engine() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Listening() const { return pid_ > 0 && std::filesystem::exists(socket_); }
  pid_t pid() const { return pid_; }

  // A new non-blocking connection to its socket; -1 when refused.
  int Connect() const {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // User and system time the process has used, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stoll(f);
      if (i == 15) stime = std::stoll(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  long long ResidentBytes() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
  }
  // The lowest descriptor number the process has free.
  int LowestFreeDescriptor() const {
    std::set<int> used;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) +
                                                             "/fd")) {
      used.insert(std::stoi(e.path().filename().string()));
    }
    int n = 0;
    while (used.count(n)) ++n;
    return n;
  }

 private:
  TempDir run_, windir_;
  pid_t pid_ = 0;
  std::string socket_;
};

TEST(EngineLimitsTest, AtItsDescriptorLimitWithConnectionsWaitingItStaysIdle) {
  Engine engine;
  ASSERT_TRUE(engine.Listening());
  rlimit limit{};
  ASSERT_EQ(prlimit(engine.pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
  rlimit tight = limit;
  tight.rlim_cur = static_cast<rlim_t>(engine.LowestFreeDescriptor());
  ASSERT_EQ(prlimit(engine.pid(), RLIMIT_NOFILE, &tight, nullptr), 0);
  std::vector<int> held;
  for (int i = 0; i < 400; ++i) {
    int fd = engine.Connect();
    if (fd >= 0) held.push_back(fd);
  }
  ASSERT_FALSE(held.empty());
  double before = engine.CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  double used = engine.CpuSeconds() - before;
  RecordProperty("cpu_milliseconds", static_cast<int>(used * 1000));
  EXPECT_LT(used, 0.4) << "CPU seconds in two seconds of waiting at the limit";
  // Given descriptors again it takes connections as before.
  ASSERT_EQ(prlimit(engine.pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
  for (int fd : held) close(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  int fd = engine.Connect();
  ASSERT_GE(fd, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  char byte;
  EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT), -1) << "the engine kept the new connection open";
  EXPECT_EQ(errno, EAGAIN);
  close(fd);
}

TEST(EngineLimitsTest, UnfinishedFramesDoNotGrowItsMemoryWithoutABound) {
  Engine engine;
  ASSERT_TRUE(engine.Listening());
  long long base = engine.ResidentBytes();
  constexpr std::size_t kFrame = 64u << 20;  // the largest frame a peer may announce
  constexpr std::size_t kSent = 60u << 20;   // of which each connection sends this much
  std::string head(5, '\0');
  for (int i = 0; i < 4; ++i) head[i] = static_cast<char>((kFrame >> (8 * i)) & 0xFF);
  head[4] = 1;
  std::string body(1 << 20, 'x');
  struct Sending {
    int fd;
    std::size_t sent;
  };
  std::vector<Sending> conns;
  for (int i = 0; i < 12; ++i) {
    int fd = engine.Connect();
    if (fd >= 0 && send(fd, head.data(), head.size(), MSG_NOSIGNAL) == 5) conns.push_back({fd, 5});
  }
  ASSERT_FALSE(conns.empty());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (bool busy = true; busy && std::chrono::steady_clock::now() < deadline;) {
    busy = false;
    for (Sending& c : conns) {
      if (c.fd < 0 || c.sent >= kSent) continue;
      ssize_t put = send(c.fd, body.data(), std::min(body.size(), kSent - c.sent),
                         MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put > 0) {
        c.sent += static_cast<std::size_t>(put);
      } else if (errno != EAGAIN) {
        close(c.fd);  // the engine dropped it
        c.fd = -1;
        continue;
      }
      busy = true;
    }
    if (busy) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long long grown = engine.ResidentBytes() - base;
  RecordProperty("grown_mib", static_cast<int>(grown >> 20));
  EXPECT_LT(grown, 250ll << 20) << "bytes the engine holds for twelve unfinished frames";
  for (Sending& c : conns) {
    if (c.fd >= 0) close(c.fd);
  }
}

}  // namespace
}  // namespace rostelle::engine
