// The core of the automation seam: reads the command file, takes a turn at the platform's empty
// polls, keeps the answer queue for the boxes and dialogs, runs waits against their deadlines
// and writes the log. One seam per process, used from the GUI thread only.
#include "platform/qt/automation.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>

#include "platform/qt/automation_hooks.h"
#include "platform/qt/automation_internal.h"

namespace win::automation {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTurnMs = 5;  // how soon a loop waiting for events is woken for the next turn

// Puts a value on one log line. A CR directly before an LF is dropped and the LF then gives the
// mark, so "a\r\nb" and "a\nb" both come out as a\nb with a single written break; a lone CR counts
// as a break too.
std::string Escape(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    if (value[i] == '\n' || value[i] == '\r') out += "\\n";
    else out += value[i];
  }
  return out;
}

std::string Format(const std::string& kind, const AutomationFields& fields) {
  std::string line = kind;
  for (const auto& [key, value] : fields) line += " | " + key + "=" + Escape(value);
  return line;
}

// Splits a line into words: blanks separate, double quotes group (also inside a word).
Words SplitWords(const std::string& line) {
  // in_word is kept apart from word being non-empty so that "" still yields an empty argument. A
  // quote inside a word only switches grouping on, so caption="Select Records" becomes the single
  // word caption=Select Records. An unclosed quote runs to the end of the line.
  Words words;
  std::string word;
  bool in_word = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < line.size()) {
        char n = line[++i];
        word += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// The rest of `line` after its first `skip` words (quotes respected), verbatim; unquoted when
// it is one quoted word.
std::string RestAfter(const std::string& line, int skip) {
  std::size_t at = 0;
  for (int i = 0; i < skip; ++i) {
    at = line.find_first_not_of(" \t", at);
    // Fewer than `skip` words in the line means there is no rest.
    if (at == std::string::npos) return "";
    for (bool quoted = false; at < line.size(); ++at) {
      // Steps over the escaped character as well, so that \" inside quotes does not end the group.
      // With a backslash as the last character this leaves `at` one past the size, which is why
      // substr below gets a clamped position.
      if (line[at] == '\\' && quoted) ++at;
      else if (line[at] == '"') quoted = !quoted;
      else if (!quoted && (line[at] == ' ' || line[at] == '\t')) break;
    }
  }
  // Only one blank goes; further ones belong to the text. With skip 1, "log  a" gives " a".
  if (at < line.size()) ++at;  // the one blank that separates
  std::string rest = line.substr(std::min(at, line.size()));
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
    // Quotes at both ends do not prove a single word: "a" "b" also starts and ends with one.
    // Splitting tells the cases apart, and with two words the text stays verbatim.
    Words inner = SplitWords(rest);
    if (inner.size() == 1) return inner[0];
  }
  return rest;
}

bool IsBlankOrComment(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  return at == std::string::npos || line[at] == '#';
}

bool IsAnswer(const std::string& line) {
  // Looks at the seventh character so that a longer verb that merely starts with these letters is
  // not taken for an answer line.
  return line.rfind("answer", 0) == 0 && (line.size() == 6 || line[6] == ' ');
}

// What the program has registered, kept apart from the seam so that Start and Stop leave it alone.
// The windows are a vector because their order counts: RegisteredName returns the first entry that
// matches.
struct Registry {
  std::map<std::string, AutomationCommand> commands;
  std::vector<std::pair<std::string, std::function<HWND()>>> windows;
};

Registry& registry() {
  // Built at first use, so a registration made during static initialization finds it ready.
  static Registry r;
  return r;
}

class Seam : public backend::AutomationHooks {
 public:
  void Start(const std::vector<std::string>& lines, const std::string& log_path) {
    lines_.assign(lines.begin(), lines.end());
    next_ = 0;
    answers_.clear();
    log_path_ = log_path;
    // Waits are recognized by line index alone, so one left over from an earlier script could pass
    // its old deadline to a wait at the same index in the new one.
    wait_line_ = std::string::npos;
    backend::InstallAutomation(this);
  }

  void Stop() {
    backend::InstallAutomation(nullptr);
    lines_.clear();
    answers_.clear();
    log_path_.clear();
    next_ = 0;
  }

  void QueueAnswers(const std::vector<std::string>& answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
  }

  void Write(const std::string& kind, const AutomationFields& fields) {
    // An empty path turns logging off; Stop relies on this, as does ScriptStart without a path.
    if (log_path_.empty()) return;
    // Opened and closed for each entry, so what was logged is handed to the system even if the
    // program dies in the next command.
    std::ofstream out(log_path_, std::ios::app);
    out << Format(kind, fields) << "\n";
  }

  int MessageBox(const char* text, const char* caption, UINT style) override {
    std::string answer;
    bool have = NextAnswer(&answer);
    AutomationFields asked;
    // Null means that no answer was queued, which is not the same as an empty answer. The entry is
    // written after the call because the call fills in the fields.
    int result = AnswerMessageBox(text, caption, style, have ? &answer : nullptr, &asked);
    Write("MessageBox", asked);
    return result;
  }

  int Alert(const std::string& text, const std::vector<std::string>& buttons) override {
    std::string answer;
    bool have = NextAnswer(&answer);
    AutomationFields asked;
    int result = AnswerAlert(text, buttons, have ? &answer : nullptr, &asked);
    Write("Alert", asked);
    return result;
  }

  BOOL FileDialog(OPENFILENAME* ofn, backend::FileDialogKind kind) override {
    std::string answer;
    bool have = NextAnswer(&answer);
    AutomationFields asked;
    BOOL result = AnswerFileDialog(ofn, kind, have ? &answer : nullptr, &asked);
    Write(kind == backend::FileDialogKind::kSave ? "GetSaveFileName" : "GetOpenFileName", asked);
    return result;
  }

  void Note(const std::string& kind, const backend::LogFields& fields) override {
    Write(kind, fields);
  }

  void Idle(int empty_polls) override {
    // With the script used up no timer is armed, so the program's loops go back to sleeping
    // undisturbed.
    if (next_ >= lines_.size()) return;
    // Must come before the count is checked: after a first empty poll the loop may block for
    // events, and without the wake-up the second empty poll might not come.
    WakeSoon();
    if (empty_polls < 2) return;
    Turn();
  }

  bool HasLinesLeft() const override { return next_ < lines_.size(); }

 private:
  // The next answer: the queue first, then answer lines that come next in the file.
  bool NextAnswer(std::string* answer) {
    // The file is consulted only when the queue is empty, and then for one answer line. Any other
    // command that comes next stays unread and the box goes without an answer.
    if (answers_.empty()) {
      while (next_ < lines_.size() && IsBlankOrComment(lines_[next_])) ++next_;
      if (next_ < lines_.size() && IsAnswer(lines_[next_])) {
        answers_.push_back(RestAfter(lines_[next_++], 1));
      }
    }
    if (answers_.empty()) return false;
    *answer = answers_.front();
    answers_.pop_front();
    return true;
  }

  void WakeSoon() {
    if (!QCoreApplication::instance()) return;
    if (!timer_) {
      timer_ = std::make_unique<QTimer>();
      timer_->setSingleShot(true);
    }
    // A running timer is left alone, since restarting it at each poll would keep pushing the
    // wake-up back. Nothing is connected to it: the timer event itself is what wakes the loop.
    if (!timer_->isActive()) timer_->start(kTurnMs);
  }

  // Carries out lines up to and including the first one that takes a turn.
  void Turn() {
    while (next_ < lines_.size()) {
      std::size_t index = next_;
      // A copy, because the command may run nested loops in which Start or Stop replaces lines_.
      const std::string line = lines_[index];
      if (IsBlankOrComment(line)) {
        ++next_;
        continue;
      }
      if (IsAnswer(line)) {
        answers_.push_back(RestAfter(line, 1));
        ++next_;
        continue;
      }
      // The line is not blank, so there is at least one word and words[0] is valid.
      Words words = SplitWords(line);
      if (words[0] == "wait") {
        // An unfinished wait leaves next_ in place, so the next turn tries the same line again.
        if (Wait(index, line, words)) ++next_;
        return;
      }
      ++next_;  // before running: a dialog it opens runs the lines that follow
      Run(line, words);
      return;
    }
  }

  // Runs `words` (a verb and its arguments); false when the verb is unknown.
  bool Call(const Words& words, Outcome* outcome) {
    Words args(words.begin() + 1, words.end());
    // The program's verbs are looked up first, so a registered one takes precedence over a
    // built-in of the same name.
    if (auto it = registry().commands.find(words[0]); it != registry().commands.end()) {
      outcome->fields = it->second(args);
      return true;
    }
    Verb verb = BuiltInVerb(words[0]);
    if (!verb) return false;
    *outcome = verb(args);
    return true;
  }

  void Run(const std::string& line, Words words) {
    // Their text is the rest of the line, blanks and all.
    if (words[0] == "type" && words.size() >= 3) {
      // Swaps the split text for the raw one: "type active 12 a  b" has five words, and becomes
      // type, active, 12 and "a  b" with both blanks. Without text the fourth word is empty.
      words.resize(3);
      words.push_back(RestAfter(line, 3));
    } else if (words[0] == "log") {
      words.resize(1);
      words.push_back(RestAfter(line, 1));
    }
    Report(line, words);
  }

  void Report(const std::string& line, const Words& words) {
    // An unknown verb or an error gives an "error" entry, fields are logged under the verb, and an
    // action that returns neither stays silent.
    Outcome outcome;
    if (!Call(words, &outcome)) return Write("error", {{"line", line}, {"reason", "unknown verb"}});
    if (!outcome.error.empty()) {
      return Write("error", {{"line", line}, {"reason", outcome.error}});
    }
    if (!outcome.fields.empty()) Write(words[0], outcome.fields);
  }

  // True when the wait at `index` is over (met or timed out); both are logged.
  bool Wait(std::size_t index, const std::string& line, const Words& words) {
    char* end = nullptr;
    // Timeout and condition are read from the end, so the query between may have any length. In
    // "wait text active 5814 value=Smith 2000" the query is "text active 5814". Four words are the
    // minimum.
    long timeout = words.size() >= 4 ? std::strtol(words.back().c_str(), &end, 10) : -1;
    std::size_t eq = words.size() >= 4 ? words[words.size() - 2].find('=') : std::string::npos;
    if (timeout < 0 || !end || *end || eq == std::string::npos) {
      Write("error", {{"line", line}, {"reason", "wait <query> <key>=<value> <timeout-ms>"}});
      // A malformed wait counts as over, otherwise the script would stay on this line.
      return true;
    }
    // The deadline is set on the first visit only; later turns come back with the same index and
    // keep it.
    if (wait_line_ != index) {
      wait_line_ = index;
      deadline_ = Clock::now() + std::chrono::milliseconds(timeout);
    }
    const std::string& condition = words[words.size() - 2];
    // Splits at the first equals sign, so the value may contain others.
    std::string key = condition.substr(0, eq), value = condition.substr(eq + 1);
    Words query(words.begin() + 1, words.end() - 2);
    Outcome outcome;
    std::string last;
    if (!Call(query, &outcome)) {
      // Not final: the wait goes on, and the error shows up as `last` if time runs out.
      outcome.error = "unknown verb";
    }
    last = outcome.error.empty() ? Format(query[0], outcome.fields) : "error: " + outcome.error;
    bool met = false;
    for (const auto& [k, v] : outcome.fields) met = met || (k == key && v == value);
    if (met) {
      wait_line_ = std::string::npos;
      Write("wait", {{"line", line}, {"result", "ok"}});
      return true;
    }
    // The clock is checked after the condition, so a timeout of 0 still gets one try and a
    // condition found true after the deadline still counts as met.
    if (Clock::now() < deadline_) return false;
    wait_line_ = std::string::npos;
    Write("wait", {{"line", line}, {"result", "timeout"}, {"last", last}});
    return true;
  }

  std::vector<std::string> lines_;
  // Index of the next line to read; equal to lines_.size() when the script is done.
  std::size_t next_ = 0;
  std::deque<std::string> answers_;
  std::string log_path_;
  std::size_t wait_line_ = std::string::npos;  // the wait whose deadline runs
  Clock::time_point deadline_;
  std::unique_ptr<QTimer> timer_;
};

Seam& seam() {
  static Seam* s = new Seam;  // lives until the process ends: the platform may call it late
  return *s;
}

}  // namespace

void Log(const std::string& kind, const AutomationFields& fields) { seam().Write(kind, fields); }

// `known` separates a registered window that does not exist just now (true, null result) from a
// name nobody registered (false).
HWND ResolveRegistered(const std::string& name, bool* known) {
  for (const auto& [n, find] : registry().windows) {
    if (n == name) {
      *known = true;
      return find();
    }
  }
  *known = false;
  return nullptr;
}

std::string RegisteredName(HWND window) {
  // A finder returns null while its window is absent, so a null handle would match the first
  // absent window.
  if (!window) return "";
  for (const auto& [n, find] : registry().windows) {
    if (find() == window) return n;
  }
  return "";
}

Verb BuiltInVerb(const std::string& name) {
  // The table is filled once, at the first lookup; an unknown name gives a null Verb, which Call
  // tests for.
  static const VerbTable verbs = [] {
    VerbTable table;
    AddActionVerbs(&table);
    AddKeyVerbs(&table);
    AddQueryVerbs(&table);
    return table;
  }();
  auto it = verbs.find(name);
  return it == verbs.end() ? nullptr : it->second;
}


}  // namespace win::automation

namespace win {

BOOL StartAutomationFromEnvironment() {
  const char* file = std::getenv("ROSTELLE_AUTOMATION");
  if (!file || !*file) return FALSE;
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // getline leaves the CR of a CRLF file on the line, where it would become part of the last
    // word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const char* log = std::getenv("ROSTELLE_AUTOMATION_LOG");
  // A log variable that is set but empty counts as unset: "run.txt" then logs to "run.txt.out".
  return StartAutomation(lines, log && *log ? log : std::string(file) + ".out");
}

BOOL StartAutomation(const std::vector<std::string>& lines, const std::string& log_path) {
  automation::seam().Start(lines, log_path);
  return TRUE;
}

void StopAutomation() { automation::seam().Stop(); }

void RegisterAutomationCommand(const std::string& verb, AutomationCommand command) {
  automation::registry().commands[verb] = std::move(command);
}

void RegisterAutomationWindow(const std::string& name, std::function<HWND()> find) {
  auto& windows = automation::registry().windows;
  for (auto& [n, f] : windows) {
    if (n == name) {
      // Replaced in place, so the name keeps its position in the search order.
      f = std::move(find);
      return;
    }
  }
  windows.push_back({name, std::move(find)});
}

BOOL ScriptStart(const std::vector<std::string>& answers, const char* log_path) {
  // Without lines Idle does nothing, and the boxes live on the queue alone. Start clears that
  // queue, so the answers have to be added after it.
  automation::seam().Start({}, log_path ? log_path : "");
  automation::seam().QueueAnswers(answers);
  return TRUE;
}

void ScriptStop() { StopAutomation(); }

}  // namespace win
