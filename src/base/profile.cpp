// The settings-file module: parsing and editing profile files line by line, the locked atomic
// write, the Windows directory. Edits work on the file's own lines so that everything the edit
// does not concern keeps its bytes.
#include "base/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/fd_io.h"

namespace rostelle {
namespace {

constexpr std::string_view kBlanks = " \t";

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and reports whether the close (which may flush) succeeded.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// The result always points into `s`, also when empty, so offsets can be taken from it.
std::string_view Trim(std::string_view s) { return TrimAscii(s, kBlanks); }

// One line of the file, terminator included, and what it means.
struct Line {
  enum class Kind { kOther, kSection, kKey };
  std::string text;
  Kind kind = Kind::kOther;
  size_t name_begin = 0;   // section or key name: offset and size in text
  size_t name_size = 0;
  size_t value_begin = 0;  // keys: where the value starts in text

  std::string_view name() const { return std::string_view(text).substr(name_begin, name_size); }
};

std::string_view Body(const std::string& text) {
  std::string_view body(text);
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  return body;
}

void Classify(Line* line) {
  std::string_view body = Body(line->text);
  std::string_view trimmed = Trim(body);
  if (trimmed.empty() || trimmed.front() == ';') return;
  if (trimmed.front() == '[') {
    std::string_view inner = trimmed.substr(1);
    inner = inner.substr(0, inner.find(']'));
    inner = Trim(inner);
    line->kind = Line::Kind::kSection;
    line->name_begin = static_cast<size_t>(inner.data() - line->text.data());
    line->name_size = inner.size();
    return;
  }
  size_t eq = body.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = Trim(body.substr(0, eq));
  if (key.empty()) return;
  line->kind = Line::Kind::kKey;
  line->name_begin = static_cast<size_t>(key.data() - line->text.data());
  line->name_size = key.size();
  size_t value_begin = body.find_first_not_of(kBlanks, eq + 1);
  line->value_begin = value_begin == std::string_view::npos ? body.size() : value_begin;
}

// The file as lines, each classified once when it enters.
class ProfileLines {
 public:
  explicit ProfileLines(const std::string& content) {
    size_t start = 0;
    while (start < content.size()) {
      size_t nl = content.find('\n', start);
      size_t end = nl == std::string::npos ? content.size() : nl + 1;
      lines_.push_back(Line{content.substr(start, end - start)});
      start = end;
    }
    for (Line& line : lines_) Classify(&line);
    eol_ = "\n";
    for (const Line& line : lines_) {
      if (line.text.ends_with("\r\n")) eol_ = "\r\n";
      if (line.text.ends_with("\n")) break;
    }
  }

  // Index of the first `key` line in a `section`, or nullopt.
  std::optional<size_t> FindKey(std::string_view section, std::string_view key) const {
    bool in_section = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (line.kind == Line::Kind::kSection) {
        in_section = EqualsIgnoringCase(line.name(), section);
      } else if (in_section && line.kind == Line::Kind::kKey && EqualsIgnoringCase(line.name(), key)) {
        return i;
      }
    }
    return std::nullopt;
  }

  std::string Value(size_t i) const {
    std::string_view body = Body(lines_[i].text);
    return std::string(Trim(body.substr(lines_[i].value_begin)));
  }

  void ReplaceValue(size_t i, std::string_view value) {
    Line& line = lines_[i];
    std::string terminator = line.text.substr(Body(line.text).size());
    // The blanks after "=" are kept for a plain value; a value that brings its own leading
    // blanks (a padded number) replaces them, so rewriting it never adds more.
    size_t begin = line.value_begin;
    if (!value.empty() && value.front() == ' ') {
      begin = line.text.find('=', line.name_begin + line.name_size) + 1;
    }
    SetText(i, line.text.substr(0, begin) + std::string(value) + terminator);
  }

  void Set(std::string_view section, std::string_view key, std::string_view value) {
    if (auto found = FindKey(section, key)) {
      ReplaceValue(*found, value);
      return;
    }
    std::string entry = std::string(key) + "=" + std::string(value) + eol_;
    std::optional<size_t> header;
    size_t insert_after = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (line.kind == Line::Kind::kSection) {
        if (header) break;
        if (EqualsIgnoringCase(line.name(), section)) header = insert_after = i;
      } else if (header && line.kind == Line::Kind::kKey) {
        insert_after = i;
      }
    }
    if (header) {
      Terminate(insert_after);
      Insert(insert_after + 1, entry);
      return;
    }
    if (!lines_.empty()) {
      Terminate(lines_.size() - 1);
      if (!Trim(Body(lines_.back().text)).empty()) Insert(lines_.size(), eol_);
    }
    Insert(lines_.size(), "[" + std::string(section) + "]" + eol_);
    Insert(lines_.size(), entry);
  }

  // Removes every `key` line of every `section`; returns whether any was removed.
  bool EraseKey(std::string_view section, std::string_view key) {
    bool erased = false;
    while (auto found = FindKey(section, key)) {
      lines_.erase(lines_.begin() + *found);
      erased = true;
    }
    return erased;
  }

  // Removes every `section` with its lines; returns whether any was removed.
  bool EraseSection(std::string_view section) {
    bool erased = false;
    bool in_section = false;
    std::vector<Line> kept;
    for (Line& line : lines_) {
      if (line.kind == Line::Kind::kSection) in_section = EqualsIgnoringCase(line.name(), section);
      if (in_section) {
        erased = true;
      } else {
        kept.push_back(std::move(line));
      }
    }
    lines_ = std::move(kept);
    return erased;
  }

  std::string Text() const {
    std::string out;
    for (const Line& line : lines_) out += line.text;
    return out;
  }

 private:
  void SetText(size_t i, std::string text) {
    lines_[i] = Line{std::move(text)};
    Classify(&lines_[i]);
  }

  void Insert(size_t i, std::string text) {
    lines_.insert(lines_.begin() + i, Line{std::move(text)});
    Classify(&lines_[i]);
  }

  // Gives line i a terminator if it lacks one (the last line of a file without a final newline).
  void Terminate(size_t i) {
    const std::string& text = lines_[i].text;
    if (text.ends_with('\n')) return;
    // A lone CR already ends the line's body; completing it keeps the body as it was read.
    SetText(i, text.ends_with('\r') ? text + "\n" : text + eol_);
  }

  std::vector<Line> lines_;
  std::string eol_;
};

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadFile(const std::string& path, std::string* content) {
  content->clear();
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadResult::kFailed;
    if (n == 0) return ReadResult::kRead;
    content->append(buffer, static_cast<size_t>(n));
  }
}

// Writes `content` to a new file beside `path` and renames it over `path`, so that readers and
// a crash see either the old file or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& content) {
  struct stat old_stat {};
  mode_t mode = stat(path.c_str(), &old_stat) == 0 ? (old_stat.st_mode & 07777) : 0600;
  std::string temp = path + ".XXXXXX";
  Fd fd(mkstemp(temp.data()));
  if (!fd.ok()) return false;
  bool ok = WriteAll(fd.get(), content) && fchmod(fd.get(), mode) == 0 && fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// The file behind `path`: a symbolic link is followed, so that replacing the file keeps the link.
std::string TargetOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// Runs `edit` on the file's content while holding the lock beside it; writes the result back
// when it differs. `edit` returns nullopt for "leave the file alone".
template <typename Edit>
bool EditProfile(const std::string& path, Edit edit) {
  std::string target = TargetOf(path);
  Fd lock(open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.ok()) return false;
  while (flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  std::string content;
  ReadResult read = ReadFile(target, &content);
  if (read == ReadResult::kFailed) return false;
  std::optional<std::string> edited = edit(content);
  if (!edited || (*edited == content && read == ReadResult::kRead)) return true;
  return ReplaceFile(target, *edited);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool UsableSection(std::string_view section) {
  return !Trim(section).empty() && !HasLineBreak(section) &&
         section.find(']') == std::string_view::npos;
}

bool UsableKey(std::string_view key) {
  return !Trim(key).empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         Trim(key).front() != ';' && Trim(key).front() != '[';
}

std::string CutToBuffer(std::string_view text) {
  return std::string(text.substr(0, kProfileValueBuffer - 1));
}

bool MakeDirectories(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) {
    return false;
  }
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key) {
  ProfileLines lines{std::string(content)};
  auto found = lines.FindKey(Trim(section), Trim(key));
  if (!found) return std::nullopt;
  return CutToBuffer(lines.Value(*found));
}

std::optional<std::string> EditProfileContent(std::string_view content, std::string_view section,
                                              std::string_view key, const std::string* value) {
  if (!UsableSection(section) || !UsableKey(key)) return std::nullopt;
  section = Trim(section);
  key = Trim(key);
  ProfileLines lines{std::string(content)};
  if (value == nullptr) {
    lines.EraseKey(section, key);
    return lines.Text();
  }
  std::string_view text(*value);
  text = text.substr(0, text.find_first_of("\r\n"));
  auto found = lines.FindKey(section, key);
  if (!found || lines.Value(*found) != text) lines.Set(section, key, text);
  return lines.Text();
}

std::string GetProfileText(const std::string& path, std::string_view section,
                           std::string_view key, std::string_view default_value) {
  std::string content;
  if (ReadFile(path, &content) == ReadResult::kRead) {
    if (auto value = FindProfileValue(content, section, key)) return *value;
  }
  return CutToBuffer(default_value.substr(0, default_value.find_last_not_of(' ') + 1));
}

std::string GetWholeProfileText(const std::string& path, std::string_view section,
                                std::string_view key, std::string_view default_value) {
  std::string content;
  if (ReadFile(path, &content) == ReadResult::kRead) {
    ProfileLines lines{std::move(content)};
    if (auto found = lines.FindKey(Trim(section), Trim(key))) {
      return std::string(lines.Value(*found));
    }
  }
  return std::string(default_value);
}

void SplitDeviceSetting(std::string_view setting, std::string* device, std::string* driver,
                        std::string* port) {
  size_t first = setting.find(',');
  *device = std::string(Trim(setting.substr(0, first)));
  driver->clear();
  port->clear();
  if (first == std::string_view::npos) return;
  std::string_view rest = setting.substr(first + 1);
  size_t second = rest.find(',');
  *driver = std::string(Trim(rest.substr(0, second)));
  if (second != std::string_view::npos) *port = std::string(rest.substr(second + 1));
}

bool WriteProfileText(const std::string& path, std::string_view section, std::string_view key,
                      const std::string* value) {
  if (!UsableSection(section) || !UsableKey(key)) return false;
  // Deleting from a missing file must not create it.
  bool create = value != nullptr;
  return EditProfile(path, [&](const std::string& content) -> std::optional<std::string> {
    if (!create && content.empty()) return std::nullopt;
    return EditProfileContent(content, section, key, value);
  });
}

bool DeleteProfileSection(const std::string& path, std::string_view section) {
  if (!UsableSection(section)) return false;
  section = Trim(section);
  return EditProfile(path, [&](const std::string& content) -> std::optional<std::string> {
    ProfileLines lines(content);
    if (!lines.EraseSection(section)) return std::nullopt;
    return lines.Text();
  });
}

int ProfileNumber(std::string_view text) {
  size_t i = text.find_first_not_of(kBlanks);
  if (i == std::string_view::npos) return 0;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

std::optional<double> ProfileDecimal(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string PlainNumber(int value) { return std::to_string(value); }

std::string PaddedNumber(int value) {
  std::string digits = std::to_string(value);
  if (digits.size() >= static_cast<size_t>(kPaddedNumberWidth)) return digits;
  return std::string(kPaddedNumberWidth - digits.size(), ' ') + digits;
}

std::string WindowsDirectory() {
  std::string dir = NonEmptyEnv("ROSTELLE_WINDIR");
  if (dir.empty()) {
    std::string config = NonEmptyEnv("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
      std::string home = NonEmptyEnv("HOME");
      if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
          home = pw->pw_dir;
        }
      }
      config = home + "/.config";
    }
    dir = config + "/rostelle";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  MakeDirectories(dir);
  return dir;
}

std::string ResolveProfilePath(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  return WindowsDirectory() + "/" + std::string(name);
}

}  // namespace rostelle
