// The settings-file and code page calls over rostelle_profile and the system queries: the
// executable's path, ticks, the double-click time, free disk space, the show command, WinExec.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "base/codepage.h"
#include "base/free_space.h"
#include "base/profile.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

// Answers Windows-style system calls from settings files, the environment, Qt and POSIX. Text
// results go through CopyText, which cuts them to the caller's buffer, ends them with a NUL and
// returns the length without it: "hello" into 4 bytes gives "hel" and 3. WinExec is the longest
// path: it splits the command line, looks the program up in PATH, starts it through two forks and
// turns a failed exec into a small error code.
int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  text.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

std::string ProfilePath(const char* file) {
  return rostelle::ResolveProfilePath(file && *file ? file : "WIN.INI");
}

// Splits at blanks; double quotes group blanks into one argument and are removed.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  // `any` records that an argument has begun, even an empty one: a "b c" "" gives a, then b c,
  // then an empty argument. An unclosed quote runs to the end of the line.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // For "/usr/bin:/bin", 13 characters long, the starts are 0 and 9; the next one, 14, is past the
  // end and stops the loop.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  // Not found: the bare name is passed on, so the failure is reported by exec itself.
  return name;
}

// WinExec's callers take values above 31 as success, so every code here has to stay below 32.
UINT ExecFailureCode(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOEXEC: return 11;
    case ENOMEM: return 8;
    default: return 31;
  }
}

}  // namespace
}  // namespace win::backend

namespace win {
using namespace backend;

std::string OemToAnsi(const std::string& oem) { return rostelle::OemToUtf8(oem); }

std::string AnsiToOem(const std::string& ansi) { return rostelle::Utf8ToOem(ansi); }

int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, int size, const char* file) {
  // A null section or key gives an empty string and 0; no list of names is produced.
  if (!section || !key) return CopyText("", buffer, size);
  std::string value = rostelle::GetProfileText(ProfilePath(file), section, key,
                                               default_value ? default_value : "");
  return CopyText(value, buffer, size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
  if (!section) return FALSE;
  std::string path = ProfilePath(file);
  // A null key removes the whole section, whatever the value is.
  if (!key) return rostelle::DeleteProfileSection(path, section) ? TRUE : FALSE;
  std::string text = value ? value : "";
  // A null value is passed on as null, which keeps it distinct from an empty string to be stored.
  return rostelle::WriteProfileText(path, section, key, value ? &text : nullptr) ? TRUE : FALSE;
}

int GetProfileString(const char* section, const char* key, const char* default_value,
                     char* buffer, int size) {
  return GetPrivateProfileString(section, key, default_value, buffer, size, "WIN.INI");
}

UINT GetWindowsDirectory(char* buffer, UINT size) {
  std::string dir = rostelle::WindowsDirectory();
  // When the path does not fit, the buffer stays untouched and the result is the size needed with
  // the NUL. For a path of 6 characters, size 6 returns 7, and size 7 copies it and returns 6.
  if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);
  return static_cast<UINT>(CopyText(dir, buffer, static_cast<int>(size)));
}

int GetModuleFileName(HMODULE, char* buffer, int size) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? CopyText("", buffer, size) : CopyText(exe.string(), buffer, size);
}

DWORD GetTickCount() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set. Its start is arbitrary and the
  // value is cut to a DWORD, so only differences between ticks mean something.
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

UINT GetDoubleClickTime() {
  EnsureApplication();
  int ms = QApplication::doubleClickInterval();
  return ms > 0 ? static_cast<UINT>(ms) : 500;
}

long long GetDiskFreeSpace(const char* path) { return rostelle::FreeBytes(path ? path : ""); }

int StartupShowCommand() {
  const char* v = std::getenv("ROSTELLE_START_MINIMIZED");
  return v && std::string(v) == "1" ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL;
}

UINT SetHandleCount(UINT count) { return count; }

UINT WinExec(const char* command_line, int) {
  std::vector<std::string> args = SplitCommandLine(command_line ? command_line : "");
  if (args.empty()) return 2;
  std::string program = FindProgram(args[0]);
  // These pointers lead into the strings of `args`, which must stay unchanged until exec. The
  // array is built before the fork, so the child has nothing to allocate.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 8;
  // The program runs as a grandchild, so it is never left a zombie of ours; an exec failure
  // comes back through `report`, which a successful exec closes.
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return 8;
  }
  if (child == 0) {
    pid_t grandchild = fork();
    if (grandchild == 0) {
      // A session of its own detaches the program from our controlling terminal.
      setsid();
      execv(program.c_str(), argv.data());
      // Saved at once, since the write may change errno.
      int err = errno;
      ssize_t ignored = write(report[1], &err, sizeof err);
      (void)ignored;
      // Leaves without running the exit handlers or flushing the stdio buffers copied from the
      // parent.
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  // Our own write end must be closed first, or the read below would never see the end of the pipe
  // after a successful exec.
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got;
  do {
    // Waits until the exec is decided: 0 bytes mean the program started, a whole int is the errno
    // of the failure.
    got = read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  // The middle process exits with 1 when the second fork failed; the pipe is then empty too, so
  // this has to be tested before success is assumed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 8;
  if (got == static_cast<ssize_t>(sizeof err)) return ExecFailureCode(err);
  return 33;
}

}  // namespace win
