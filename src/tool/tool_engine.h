// What rostelle-tool's labels command needs around the report engine: the program directory it
// finds the engine and the label styles in, a private temporary directory for the files handed
// to the engine, and the engine run in batch mode as a child process (no shell), bounded in time.
#ifndef ROSTELLE_TOOL_TOOL_ENGINE_H_
#define ROSTELLE_TOOL_TOOL_ENGINE_H_

#include <string>
#include <vector>

namespace rostelle::tool {

// The program directory (no trailing "/"): the tool's own directory when it holds the engine or
// the label styles (an installed program), else the build's program directory, where the
// program and the engine are built.
std::string ToolProgramDirectory();

// A directory of mode 0700 made with mkdtemp under $TMPDIR (else /tmp), removed with everything
// in it by the destructor. Throws ToolFailure when it cannot be made.
class PrivateDirectory {
 public:
  PrivateDirectory();
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// While alive, SIGINT, SIGTERM and SIGHUP only note that they came, so that the command can
// stop its child and remove its files; Check() throws ToolFailure once one has come.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  static bool interrupted();
  static void Check();
};

// Throws ToolFailure unless `path` names an executable file ("what not found: path ...").
void CheckProgram(const std::string& path, const std::string& what);

// Runs `argv` (argv[0] the program's path) with posix_spawn, the tool's environment and
// standard streams, and waits for it at most `timeout_seconds`; past that, or on an interrupt,
// the child is killed. Throws ToolFailure naming `what` unless it exits with status 0: as
// CheckProgram, could not be started, exit status n, killed by signal n, timed out.
void RunProgram(const std::vector<std::string>& argv, const std::string& what, int timeout_seconds);

}  // namespace rostelle::tool

#endif  // ROSTELLE_TOOL_TOOL_ENGINE_H_
