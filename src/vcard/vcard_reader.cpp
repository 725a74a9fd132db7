// The vCard reader: physical lines, unfolding, property lines, decoding.
#include "vcard/vcard_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "base/codepage.h"
#include "transfer/core/charset.h"

namespace rostelle {
namespace {

// Properties whose values are pictures, sounds or keys: skipped as they are read.
constexpr std::string_view kSkippedProperties[] = {"PHOTO", "LOGO", "SOUND", "KEY"};

std::string_view TrimBlanks(std::string_view text) { return TrimAscii(text, " \t"); }

// The name part of a line (group, name and parameters) ends at the first ":" outside quotes.
size_t NameEnd(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// The property name of a line, upper case, without its group: enough to know whether its value
// is one to skip before the value is read.
std::string PropertyNameOf(std::string_view line) {
  size_t end = line.find_first_of(";:");
  std::string_view head = line.substr(0, end == std::string_view::npos ? line.size() : end);
  size_t dot = head.rfind('.');
  if (dot != std::string_view::npos) head.remove_prefix(dot + 1);
  return AsciiUpperText(TrimBlanks(head));
}

bool IsSkipped(std::string_view name) {
  return std::find(std::begin(kSkippedProperties), std::end(kSkippedProperties), name) !=
         std::end(kSkippedProperties);
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Splits "param;param" outside quotes.
std::vector<std::string_view> SplitParams(std::string_view text) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ';' && !quoted)) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Parses one logical line. False with *why when it is no property line.
bool ParseProperty(std::string_view line, int line_number, VcardProperty* property,
                   std::string* why) {
  size_t colon = NameEnd(line);
  if (colon == std::string_view::npos) {
    *why = "line " + std::to_string(line_number) + " is not a property (it has no \":\")";
    return false;
  }
  std::vector<std::string_view> parts = SplitParams(line.substr(0, colon));
  std::string_view name = TrimBlanks(parts[0]);
  size_t dot = name.rfind('.');
  property->group = dot == std::string_view::npos ? "" : std::string(name.substr(0, dot));
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameCharacter)) {
    *why = "line " + std::to_string(line_number) + " has no valid property name";
    return false;
  }
  property->name = AsciiUpperText(name);
  property->params.clear();
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view param = TrimBlanks(parts[i]);
    if (param.empty()) continue;
    size_t equals = param.find('=');
    VcardParam p;
    if (equals == std::string_view::npos) {
      // 2.1: a bare value stands for its parameter ("HOME" is a TYPE).
      std::string value = AsciiUpperText(param);
      p.name = value == "QUOTED-PRINTABLE" || value == "BASE64" || value == "8BIT" ||
                       value == "7BIT"
                   ? "ENCODING"
                   : "TYPE";
      p.value = std::string(param);
    } else {
      p.name = AsciiUpperText(TrimBlanks(param.substr(0, equals)));
      std::string_view value = TrimBlanks(param.substr(equals + 1));
      std::string unquoted;
      for (char c : value) {
        if (c != '"') unquoted += c;
      }
      p.value = unquoted;
    }
    property->params.push_back(std::move(p));
  }
  property->value = std::string(line.substr(colon + 1));
  property->line = line_number;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiUpper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns a decoded value into UTF-8: the card's CHARSET, else UTF-8 when valid, else the Windows
// set older programs write without saying so.
std::string ToUtf8(const std::string& value, const std::string& charset) {
  std::string canonical = charset.empty() ? "" : CanonicalCharset(charset);
  if (canonical == kUtf8Charset || (canonical.empty() && IsValidUtf8(value))) return value;
  std::string out;
  if (!ConvertToUtf8(value, canonical.empty() ? "windows-1252" : canonical, &out)) {
    ConvertToUtf8(value, "windows-1252", &out);
  }
  return out;
}

}  // namespace

bool VcardProperty::HasType(std::string_view type) const {
  for (const VcardParam& p : params) {
    if (p.name == "PREF" && EqualsIgnoringCase(type, "PREF")) return true;
    if (p.name != "TYPE") continue;
    std::string_view rest = p.value;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      if (EqualsIgnoringCase(TrimBlanks(rest.substr(0, comma)), type)) return true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return false;
}

std::string VcardProperty::Param(std::string_view name) const {
  for (const VcardParam& p : params) {
    if (p.name == name) return p.value;
  }
  return "";
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
      // A soft line break that was kept in the value.
      while (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) ++i;
    } else if (i + 1 == text.size()) {
      // A soft break at the very end.
    } else {
      out += '=';
    }
  }
  return out;
}

VcardReader::~VcardReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool VcardReader::Open(const std::string& path, std::string* problem) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    *problem = path + " cannot be read" + (fd < 0 ? std::string(": ") + std::strerror(err)
                                                  : std::string(": not a regular file"));
    return false;
  }
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) {
    ::close(fd);
    *problem = path + " cannot be read";
    return false;
  }
  // The first line that is not blank must open a card.
  std::string line;
  while (NextPhysical(&line)) {
    std::string_view start = TrimBlanks(line);
    if (start.empty()) continue;
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);  // a byte-order mark
    if (!EqualsIgnoringCase(start, "BEGIN:VCARD")) break;
    pending_ = "BEGIN:VCARD";
    pending_line_ = line_number_;
    has_pending_ = true;
    return true;
  }
  *problem = path + " is not a vCard file (it does not start with BEGIN:VCARD)";
  return false;
}

void VcardReader::OpenText(std::string text) {
  text_ = std::move(text);
  text_at_ = 0;
  from_text_ = true;
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_at_ = 3;
}

bool VcardReader::NextPhysical(std::string* line) {
  line->clear();
  bool any = false;
  if (from_text_) {
    if (text_at_ >= text_.size()) return false;
    size_t end = text_.find('\n', text_at_);
    size_t stop = end == std::string::npos ? text_.size() : end;
    size_t length = std::min(stop - text_at_, kMaxVcardLineBytes + 1);
    line->assign(text_, text_at_, length);
    text_at_ = end == std::string::npos ? text_.size() : end + 1;
    any = true;
  } else {
    if (file_ == nullptr) return false;
    // The file is read ahead in large blocks and each line cut out of the block.
    constexpr size_t kBlock = 1 << 16;
    for (;;) {
      if (buffer_at_ >= buffer_.size()) {
        buffer_.resize(kBlock);
        const size_t got = std::fread(buffer_.data(), 1, kBlock, file_);
        buffer_.resize(got);
        buffer_at_ = 0;
        if (got == 0) break;
      }
      any = true;
      const char* start = buffer_.data() + buffer_at_;
      const size_t left = buffer_.size() - buffer_at_;
      const void* found = std::memchr(start, '\n', left);
      const size_t piece = found == nullptr ? left : static_cast<const char*>(found) - start;
      // Past the limit the rest of the line is read and dropped, never held.
      const size_t room = kMaxVcardLineBytes + 1 - std::min(line->size(), kMaxVcardLineBytes + 1);
      line->append(start, std::min(piece, room));
      buffer_at_ += piece + (found == nullptr ? 0 : 1);
      if (found != nullptr) break;
    }
  }
  if (!any) return false;
  ++line_number_;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

bool VcardReader::NextLogical(std::string* line, int* line_number, bool* too_long) {
  std::string physical;
  if (has_pending_) {
    *line = std::move(pending_);
    *too_long = pending_too_long_;
    *line_number = pending_line_;
    has_pending_ = false;
  } else {
    if (!NextPhysical(line)) return false;
    *line_number = line_number_;
    *too_long = line->size() > kMaxVcardLineBytes;
  }
  const bool skipped = IsSkipped(PropertyNameOf(*line));
  const size_t name_end = NameEnd(*line);
  const bool quoted_printable =
      name_end != std::string::npos &&
      AsciiUpperText(std::string_view(*line).substr(0, name_end)).find("QUOTED-PRINTABLE") !=
          std::string::npos;
  if (skipped && name_end != std::string::npos) line->resize(name_end + 1);
  while (NextPhysical(&physical)) {
    bool soft_break = quoted_printable && !line->empty() && line->back() == '=';
    bool folded = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    if (!soft_break && !folded) {
      pending_ = std::move(physical);
      pending_line_ = line_number_;
      pending_too_long_ = pending_.size() > kMaxVcardLineBytes;
      has_pending_ = true;
      return true;
    }
    if (skipped) continue;  // a picture's lines are read past, never kept
    if (soft_break) {
      line->pop_back();
      line->append(physical, folded ? 1 : 0, std::string::npos);
    } else {
      line->append(physical, 1, std::string::npos);
    }
    if (line->size() > kMaxVcardLineBytes) {
      *too_long = true;
      line->resize(kMaxVcardLineBytes);
    }
  }
  return true;
}

VcardReader::Next VcardReader::Read(VcardCard* card, VcardRefusal* refusal) {
  std::string line;
  int number = 0;
  bool too_long = false;
  // To the next card's BEGIN; other lines between cards are not part of any card.
  for (;;) {
    if (!NextLogical(&line, &number, &too_long)) return Next::kEnd;
    if (EqualsIgnoringCase(TrimBlanks(line), "BEGIN:VCARD")) break;
  }
  *card = VcardCard();
  card->number = ++cards_;
  card->first_line = number;
  std::string fault;
  int fault_line = 0;
  int depth = 0;  // cards nested inside this one (2.1 AGENT), skipped whole
  for (;;) {
    if (!NextLogical(&line, &number, &too_long)) {
      refusal->number = card->number;
      refusal->line = card->first_line;
      refusal->reason = "card " + std::to_string(card->number) + " (line " +
                        std::to_string(card->first_line) + ") has no END:VCARD";
      return Next::kRefused;
    }
    std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty()) continue;
    if (EqualsIgnoringCase(trimmed, "END:VCARD")) {
      if (depth > 0) {
        --depth;
        continue;
      }
      break;
    }
    if (EqualsIgnoringCase(trimmed, "BEGIN:VCARD") || EqualsIgnoringCase(trimmed, "AGENT:BEGIN:VCARD")) {
      ++depth;
      continue;
    }
    if (depth > 0 || !fault.empty()) continue;
    if (too_long) {
      fault = "line " + std::to_string(number) + " is longer than 1 MB";
      fault_line = number;
      continue;
    }
    VcardProperty property;
    if (!ParseProperty(line, number, &property, &fault)) {
      fault_line = number;
      continue;
    }
    if (IsSkipped(property.name)) {
      card->skipped.push_back(property.name);
      continue;
    }
    if (property.name == "VERSION") {
      card->version = std::string(TrimBlanks(property.value));
      continue;
    }
    std::string encoding = AsciiUpperText(property.Param("ENCODING"));
    if (encoding == "QUOTED-PRINTABLE") property.value = DecodeQuotedPrintable(property.value);
    property.value = ToUtf8(property.value, property.Param("CHARSET"));
    card->properties.push_back(std::move(property));
  }
  if (!fault.empty()) {
    refusal->number = card->number;
    refusal->line = fault_line;
    refusal->reason = "card " + std::to_string(card->number) + ": " + fault;
    return Next::kRefused;
  }
  return Next::kCard;
}

}  // namespace rostelle
