// Scripted answers and the request log for end-to-end tests. The answers come one per line; a
// line "grab <file.png>" grabs the active window there. The log is appended to and flushed at
// every request, so a test can read it while the program runs.
#include "platform/qt/script.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <deque>
#include <fstream>

#include "platform/win.h"

namespace win::backend {
namespace {

// Keeps one process-wide queue of answers and the log's path, and serves both to the calls that
// would otherwise ask the user. Scripted reads the environment on first use and tells whether a
// script is running; NextAnswer and LogRequest do not read it, so Scripted or ScriptStart has to
// come first. Grab lines are not handed out as answers: they are carried out on reaching the head
// of the queue, by NextAnswer or by the idle loop.
struct Script {
  bool checked_environment = false;
  bool active = false;
  std::deque<std::string> answers;
  std::string log_path;
};

Script& script() {
  static Script s;
  return s;
}

void StartFromEnvironment() {
  Script& s = script();
  if (s.checked_environment) return;
  // Set before the early returns below, so that an absent or empty variable is also looked up only
  // once.
  s.checked_environment = true;
  const char* file = std::getenv("ROSTELLE_SCRIPT");
  if (!file || !*file || s.active) return;
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const char* log = std::getenv("ROSTELLE_SCRIPT_LOG");
  // Without a log variable the log lies beside the script: run.txt logs to run.txt.log.
  std::string log_path = log && *log ? log : std::string(file) + ".log";
  ScriptStart(lines, log_path.c_str());
}

std::string Escape(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The CR of a CR LF pair is dropped and its LF gives the escape, so a pair counts as one
    // break; a lone CR counts as one too.
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    if (value[i] == '\n' || value[i] == '\r') out += "\\n";
    else out += value[i];
  }
  return out;
}

void GrabActiveWindow(const std::string& path) {
  QWidget* target = QApplication::activeWindow();
  if (!target) {
    // The loop does not stop at the first match, so the last visible window in Qt's list is taken.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) target = w;
    }
  }
  bool ok = target && target->grab().save(QString::fromStdString(path), "PNG");
  LogRequest("grab", {{"file", path}, {"result", ok ? "ok" : "failed"}});
}

}  // namespace

bool Scripted() {
  StartFromEnvironment();
  return script().active;
}

bool NextAnswer(std::string* answer) {
  Script& s = script();
  while (!s.answers.empty()) {
    std::string line = s.answers.front();
    s.answers.pop_front();
    if (line.rfind("grab ", 0) == 0) {
      GrabActiveWindow(line.substr(5));
      continue;
    }
    *answer = line;
    return true;
  }
  return false;
}

void RunIdleRequests() {
  if (!Scripted()) return;
  Script& s = script();
  // Stops at the first real answer, which stays queued for the dialog that will ask for it; grabs
  // behind it wait.
  while (!s.answers.empty() && s.answers.front().rfind("grab ", 0) == 0) {
    std::string line = s.answers.front();
    s.answers.pop_front();
    GrabActiveWindow(line.substr(5));
  }
}

void LogRequest(const std::string& kind, const LogFields& fields) {
  Script& s = script();
  if (s.log_path.empty()) return;
  std::ofstream out(s.log_path, std::ios::app);
  out << kind;
  for (const auto& [key, value] : fields) out << " | " << key << "=" << Escape(value);
  out << "\n";
}

}  // namespace win::backend

namespace win {

BOOL ScriptStart(const std::vector<std::string>& answers, const char* log_path) {
  backend::Script& s = backend::script();
  // Keeps a later Scripted call, even one after ScriptStop, from starting the environment's
  // script.
  s.checked_environment = true;
  s.active = true;
  s.answers.assign(answers.begin(), answers.end());
  s.log_path = log_path ? log_path : "";
  return TRUE;
}

void ScriptStop() {
  backend::Script& s = backend::script();
  s.active = false;
  s.answers.clear();
  s.log_path.clear();
}

BOOL ScriptActive() { return backend::Scripted() ? TRUE : FALSE; }

}  // namespace win
