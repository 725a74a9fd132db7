// Parses DOZAR.HLP (format in help_file.h) into topics with their lookup tables and keyword
// index, and renders topics to HTML. Parsing stops at the first malformed line and says why.
#include "help/help_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "base/ascii.h"
#include "help/help_markup.h"

namespace rostelle {
namespace {

constexpr std::string_view kSignature = "@dozar-help";
constexpr std::string_view kVersion = "1";
constexpr int kMaxContext = 999999999;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// A header line "@name value": the name (with its '@') and the trimmed value.
struct HeaderLine {
  std::string_view name;
  std::string_view value;
};

HeaderLine SplitHeader(std::string_view line) {
  line = Trim(line);
  const std::size_t space = line.find_first_of(" \t");
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), Trim(line.substr(space + 1))};
}

bool IsComment(std::string_view line) { return line.substr(0, 2) == "%%"; }
bool IsBlank(std::string_view line) { return Trim(line).empty(); }

std::optional<int> ParseContext(std::string_view value) {
  if (value.empty() || value.size() > 9) return std::nullopt;
  int number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kMaxContext) return std::nullopt;
  return number;
}

}  // namespace

// Builds a HelpFile line by line; the first error ends the parse.
class HelpFileParser {
 public:
  HelpParseResult Parse(std::string_view text);

 private:
  bool Fail(int line, std::string message) {
    result_.error = HelpFileError{line, std::move(message)};
    return false;
  }
  bool ParseFileHeader();
  bool ParseTopic();
  bool FinishTopic(HelpTopic topic, std::vector<std::string_view> body, int body_line);
  bool ResolveRoles();
  void BuildKeywordIndex();

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;  // index of the next unread line
  int contents_line_ = 0;
  int help_on_help_line_ = 0;
  HelpParseResult result_;
};

HelpParseResult HelpFileParser::Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.find('\0') != std::string_view::npos) {
    Fail(0, "the help file contains a NUL byte; it is not a text file");
    return std::move(result_);
  }
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (!ParseFileHeader()) return std::move(result_);
  while (next_ < lines_.size()) {
    if (!ParseTopic()) return std::move(result_);
  }
  if (result_.file.topics_.empty()) {
    Fail(0, "the help file has no topics");
    return std::move(result_);
  }
  if (!ResolveRoles()) return std::move(result_);
  BuildKeywordIndex();
  return std::move(result_);
}

bool HelpFileParser::ParseFileHeader() {
  bool signed_file = false;
  bool seen_title = false;
  for (; next_ < lines_.size(); ++next_) {
    const int line = static_cast<int>(next_) + 1;
    std::string_view text = lines_[next_];
    if (IsBlank(text) || IsComment(text)) continue;
    HeaderLine header = SplitHeader(text);
    if (!signed_file) {
      if (header.name != kSignature) {
        return Fail(line, "this is not a Rostelle help file: it must begin with \"@dozar-help 1\"");
      }
      if (header.value != kVersion) {
        return Fail(line, "help file format version \"" + std::string(header.value) +
                              "\" is not supported (this program reads version 1)");
      }
      signed_file = true;
      continue;
    }
    if (header.name == "@topic") return true;
    if (header.name == "@title" && !seen_title) {
      result_.file.title_ = std::string(header.value);
      seen_title = true;
    } else if (header.name == "@contents" && contents_line_ == 0) {
      result_.file.contents_id_ = std::string(header.value);
      contents_line_ = line;
    } else if (header.name == "@helponhelp" && help_on_help_line_ == 0) {
      result_.file.help_on_help_id_ = std::string(header.value);
      help_on_help_line_ = line;
    } else if (header.name == "@title" || header.name == "@contents" ||
               header.name == "@helponhelp") {
      return Fail(line, "the file header has " + std::string(header.name) + " twice");
    } else {
      return Fail(line, "only @title, @contents and @helponhelp may come before the first "
                        "@topic, not \"" + std::string(Trim(text)) + "\"");
    }
  }
  if (!signed_file) return Fail(0, "the help file is empty");
  return true;
}

bool HelpFileParser::ParseTopic() {
  const int topic_line = static_cast<int>(next_) + 1;
  HelpTopic topic;
  topic.line = topic_line;
  topic.id = std::string(SplitHeader(lines_[next_]).value);
  if (!help::IsValidTopicId(topic.id)) {
    return Fail(topic_line, "\"" + topic.id + "\" is not a valid topic id (use a-z, 0-9 and -)");
  }
  ++next_;
  // Header lines follow @topic directly; the first other line starts the body.
  bool seen_title = false;
  for (; next_ < lines_.size(); ++next_) {
    const int line = static_cast<int>(next_) + 1;
    std::string_view text = lines_[next_];
    if (IsComment(text)) continue;
    if (text.empty() || text.front() != '@') break;
    HeaderLine header = SplitHeader(text);
    if (header.name == "@topic") break;
    if (header.name == "@title") {
      if (seen_title) return Fail(line, "topic \"" + topic.id + "\" has @title twice");
      if (header.value.empty()) return Fail(line, "@title needs a text");
      topic.title = std::string(header.value);
      seen_title = true;
    } else if (header.name == "@context") {
      std::optional<int> context = ParseContext(header.value);
      if (!context) {
        return Fail(line, "\"" + std::string(header.value) +
                              "\" is not a context number (1 to 999999999)");
      }
      topic.contexts.push_back(*context);
    } else if (header.name == "@keywords") {
      std::string_view rest = header.value;
      while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        std::string_view keyword = Trim(rest.substr(0, semi));
        if (!keyword.empty() &&
            std::find(topic.keywords.begin(), topic.keywords.end(), keyword) ==
                topic.keywords.end()) {
          topic.keywords.emplace_back(keyword);
        }
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
      }
    } else {
      return Fail(line, "\"" + std::string(header.name) +
                            "\" is not a topic header line (use @title, @context or @keywords)");
    }
  }
  if (!seen_title) return Fail(topic_line, "topic \"" + topic.id + "\" has no @title");
  while (next_ < lines_.size() && IsBlank(lines_[next_])) ++next_;
  const int body_line = static_cast<int>(next_) + 1;
  std::vector<std::string_view> body;
  bool in_pre = false;
  for (; next_ < lines_.size(); ++next_) {
    std::string_view text = lines_[next_];
    if (Trim(text) == "```") in_pre = !in_pre;
    if (!in_pre && !text.empty() && text.front() == '@') {
      if (SplitHeader(text).name == "@topic") break;
      return Fail(static_cast<int>(next_) + 1,
                  "a line starting with '@' inside a topic body (write \\@ for a literal '@')");
    }
    // A comment keeps its place as a blank line, so body lines keep their line numbers.
    body.push_back(!in_pre && IsComment(text) ? std::string_view() : text);
  }
  return FinishTopic(std::move(topic), std::move(body), body_line);
}

bool HelpFileParser::FinishTopic(HelpTopic topic, std::vector<std::string_view> body,
                                 int body_line) {
  while (!body.empty() && IsBlank(body.back())) body.pop_back();
  HelpFile& file = result_.file;
  if (auto it = file.by_id_.find(topic.id); it != file.by_id_.end()) {
    return Fail(topic.line, "topic \"" + topic.id + "\" is already defined at line " +
                                std::to_string(file.topics_[it->second].line));
  }
  for (int context : topic.contexts) {
    if (auto it = file.by_context_.find(context); it != file.by_context_.end()) {
      return Fail(topic.line, "context number " + std::to_string(context) +
                                  " is already given to topic \"" +
                                  file.topics_[it->second].id + "\"");
    }
  }
  help::MarkupError markup_error;
  if (!help::RenderBody(body, body_line, help::TitleLookup(), nullptr, &topic.links,
                        &markup_error)) {
    return Fail(markup_error.line, markup_error.message);
  }
  topic.body_line = body_line;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (i > 0) topic.body.push_back('\n');
    topic.body.append(body[i]);
  }
  const std::size_t index = file.topics_.size();
  file.by_id_.emplace(topic.id, index);
  for (int context : topic.contexts) file.by_context_.emplace(context, index);
  file.topics_.push_back(std::move(topic));
  return true;
}

bool HelpFileParser::ResolveRoles() {
  const HelpFile& file = result_.file;
  if (contents_line_ != 0 && file.FindById(file.contents_id_) == nullptr) {
    return Fail(contents_line_, "@contents names \"" + file.contents_id_ +
                                    "\", which is not a topic of this file");
  }
  if (help_on_help_line_ != 0 && file.FindById(file.help_on_help_id_) == nullptr) {
    return Fail(help_on_help_line_, "@helponhelp names \"" + file.help_on_help_id_ +
                                        "\", which is not a topic of this file");
  }
  return true;
}

void HelpFileParser::BuildKeywordIndex() {
  HelpFile& file = result_.file;
  std::map<std::string, std::size_t> slot;  // folded keyword -> entry
  for (std::size_t t = 0; t < file.topics_.size(); ++t) {
    for (const std::string& keyword : file.topics_[t].keywords) {
      std::string folded = AsciiLowerText(keyword);
      auto [it, added] = slot.emplace(folded, file.keywords_.size());
      if (added) file.keywords_.push_back({folded, keyword, {}});
      std::vector<std::size_t>& topics = file.keywords_[it->second].topics;
      if (topics.empty() || topics.back() != t) topics.push_back(t);
    }
  }
  std::sort(file.keywords_.begin(), file.keywords_.end(),
            [](const HelpFile::KeywordEntry& a, const HelpFile::KeywordEntry& b) {
              return a.folded < b.folded;
            });
}

std::string HelpFileError::ToString(std::string_view file_name) const {
  std::string text(file_name);
  if (line > 0) text += ", line " + std::to_string(line);
  return text + ": " + message;
}

HelpParseResult HelpFile::Parse(std::string_view text) { return HelpFileParser().Parse(text); }

HelpParseResult HelpFile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    HelpParseResult result;
    result.error = {0, "cannot open the help file " + path + ": " + std::strerror(errno)};
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    HelpParseResult result;
    result.error = {0, "cannot read the help file " + path};
    return result;
  }
  return Parse(text.str());
}

const HelpTopic* HelpFile::FindById(std::string_view id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : &topics_[it->second];
}

const HelpTopic* HelpFile::FindByContext(int context) const {
  auto it = by_context_.find(context);
  return it == by_context_.end() ? nullptr : &topics_[it->second];
}

const HelpTopic* HelpFile::Contents() const {
  if (!contents_id_.empty()) return FindById(contents_id_);
  return topics_.empty() ? nullptr : &topics_.front();
}

const HelpTopic* HelpFile::HelpOnHelp() const {
  return help_on_help_id_.empty() ? nullptr : FindById(help_on_help_id_);
}

std::vector<HelpKeyword> HelpFile::SearchKeywords(std::string_view typed) const {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  const std::string prefix = AsciiLowerText(typed);
  auto it = std::lower_bound(keywords_.begin(), keywords_.end(), prefix,
                             [](const KeywordEntry& entry, const std::string& key) {
                               return entry.folded < key;
                             });
  std::vector<HelpKeyword> found;
  for (; it != keywords_.end() && it->folded.compare(0, prefix.size(), prefix) == 0; ++it) {
    HelpKeyword keyword{it->keyword, {}};
    for (std::size_t t : it->topics) keyword.topics.push_back(&topics_[t]);
    found.push_back(std::move(keyword));
  }
  return found;
}

std::vector<std::string> HelpFile::BrokenLinks() const {
  std::vector<std::string> broken;
  for (const HelpTopic& topic : topics_) {
    for (const std::string& target : topic.links) {
      if (FindById(target) == nullptr) broken.push_back(topic.id + " -> " + target);
    }
  }
  return broken;
}

std::string HelpFile::RenderHtml(const HelpTopic& topic) const {
  std::string html = "<h1>";
  help::AppendEscaped(topic.title, &html);
  html += "</h1>\n";
  std::vector<std::string_view> lines;
  std::string_view rest = topic.body;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  help::TitleLookup lookup = [this](std::string_view id) -> std::optional<std::string> {
    const HelpTopic* target = FindById(id);
    if (target == nullptr) return std::nullopt;
    return target->title;
  };
  help::MarkupError ignored;  // the body was checked when the file was parsed
  help::RenderBody(lines, topic.body_line, lookup, &html, nullptr, &ignored);
  return html;
}

}  // namespace rostelle
