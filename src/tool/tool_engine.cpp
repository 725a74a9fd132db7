// The report engine as rostelle-tool's child: program directory, private files, the run.
#include "tool/tool_engine.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "print/label_styles.h"
#include "tool/tool_commands.h"

// Finds the program directory, makes a temporary directory, and runs a child process under a time
// limit while watching for interrupts. The signal handler only sets a flag; WaitFor reads it
// between short waits and gives up when it is set, and RunProgram then kills and reaps the child
// before throwing. The InterruptGuard must therefore be alive before the child starts, and the
// exception unwinds the caller's objects, which is how its temporary files get removed.
extern char** environ;

namespace rostelle::tool {
namespace {

namespace fs = std::filesystem;

// This is the one thing the handler touches: a volatile sig_atomic_t can be written from a signal
// handler, where allocating, locking or throwing is not allowed.
volatile std::sig_atomic_t g_interrupted = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Entry i holds the action that kSignals[i] had before the guard, so both arrays and the loops
// over them must keep the same length.
struct sigaction g_previous[3];

void NoteInterrupt(int) { g_interrupted = 1; }

bool Exists(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Waits for `pid` to end, at most until `deadline`; false when it has not.
bool WaitFor(pid_t pid, int* status, std::chrono::steady_clock::time_point deadline) {
  // The pidfd only serves to wake the wait early when the child ends; waitpid still collects the
  // status.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    // Asked before the deadline is looked at, so a child that has already ended counts as finished
    // even when time has run out.
    pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      *status = -1;  // not ours to wait for (SIGCHLD ignored): no status to go by
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || InterruptGuard::interrupted()) {
      if (pidfd >= 0) ::close(pidfd);
      return false;
    }
    // Without a pidfd (an old kernel), look again every 50 ms.
    int wait_ms = static_cast<int>(std::min<long long>(left.count(), pidfd >= 0 ? 1000 : 50));
    if (pidfd >= 0) {
      struct pollfd p = {pidfd, POLLIN, 0};
      ::poll(&p, 1, wait_ms);
    } else {
      ::usleep(static_cast<useconds_t>(wait_ms) * 1000);
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return true;
}

}  // namespace

std::string ToolProgramDirectory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path own = exe.parent_path();
  if (Exists(own / "RAZEZUZU") || Exists(own / kLabelStyleFile)) return own.string();
  fs::path build = (own / ROSTELLE_TOOL_TO_PROGRAM_DIR).lexically_normal();
  // A normalized path ending in a slash has an empty filename, and parent_path() then drops the
  // slash: /a/b/../c/ becomes /a/c/ and then /a/c.
  return (build.has_filename() ? build : build.parent_path()).string();
}

PrivateDirectory::PrivateDirectory() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp replaces the six X characters in this string in place, so afterwards the pattern
  // itself is the directory's name.
  std::string pattern = fs::absolute(base / "rostelle-labels-XXXXXX", ec).string();
  if (ec || ::mkdtemp(pattern.data()) == nullptr) {
    throw ToolFailure("cannot make a temporary directory in " + base.string() + ": " +
                      std::strerror(errno));
  }
  path_ = pattern;
}

PrivateDirectory::~PrivateDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// Clears an interrupt noted under an earlier guard, then saves the old actions in g_previous. That
// array is shared, so a second guard alive at the same time would overwrite the saved actions with
// NoteInterrupt.
InterruptGuard::InterruptGuard() {
  g_interrupted = 0;
  struct sigaction action {};
  action.sa_handler = NoteInterrupt;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

InterruptGuard::~InterruptGuard() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool InterruptGuard::interrupted() { return g_interrupted != 0; }

void InterruptGuard::Check() {
  if (interrupted()) throw ToolFailure("interrupted");
}

void CheckProgram(const std::string& path, const std::string& what) {
  if (!Exists(path)) {
    throw ToolFailure(what + " not found: " + path + " (build it, or name it with --engine PATH)");
  }
  if (::access(path.c_str(), X_OK) != 0) throw ToolFailure(what + " is not executable: " + path);
}

void RunProgram(const std::vector<std::string>& argv, const std::string& what,
                int timeout_seconds) {
  const std::string& path = argv.at(0);
  CheckProgram(path, what);
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which outlive the spawn; the null pointer after
  // them ends the list.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child starts with the signals as the tool found them, not with our noting handlers.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : kSignals) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error number instead of setting errno, so the message is made from the
  // result.
  if (spawned != 0) {
    throw ToolFailure("cannot start " + what + " " + path + ": " + std::strerror(spawned));
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  if (!WaitFor(pid, &status, deadline)) {
    ::kill(pid, SIGKILL);
    // Reaping after the kill leaves no zombie and makes sure that the child has ended before the
    // caller removes its files. A signal can interrupt this wait, hence the retry.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // WaitFor returns false for an interrupt as well as for a timeout; checking the interrupt
    // first keeps it from being reported as a timeout.
    InterruptGuard::Check();
    throw ToolFailure(what + " did not finish within " + std::to_string(timeout_seconds) +
                      " s and was stopped");
  }
  // WaitFor's mark for a child whose status could not be collected, so it is tested before the
  // status macros are applied.
  if (status == -1) throw ToolFailure("cannot learn how " + what + " ended");
  if (WIFSIGNALED(status)) {
    throw ToolFailure(what + " was killed by signal " + std::to_string(WTERMSIG(status)));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw ToolFailure(what + " failed with exit status " + std::to_string(WEXITSTATUS(status)));
  }
}

}  // namespace rostelle::tool
