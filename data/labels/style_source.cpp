// Reads the style source block by block and writes the report definitions. Checks here are the
// ones that would otherwise only show when a user picks the style: an unknown key, a line count
// outside 1..12, a bitmap or return address without the box it is drawn in.
#include "labels/style_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace rostelle::labels {
namespace {

// The shape a definition value must have, tested by ValueFits as soon as its key is taken into a
// block. kAny asks for a value that is not empty, kLength, kPair and kBox for one, two and four
// lengths, kGrid for two counts.
enum class ValueKind { kAny, kLength, kPair, kBox, kGrid };

struct DefinitionKey {
  std::string_view name;
  ValueKind kind;
};

// The report definition keys a block may give; name, data and the placeholders are written by
// DefinitionText itself.
constexpr std::array<DefinitionKey, 30> kDefinitionKeys = {{
    {"kind", ValueKind::kAny},         {"page", ValueKind::kAny},
    {"orientation", ValueKind::kAny},  {"lines", ValueKind::kAny},
    {"font", ValueKind::kAny},         {"align", ValueKind::kAny},
    {"valign", ValueKind::kAny},       {"upper", ValueKind::kAny},
    {"label.size", ValueKind::kPair},  {"label.origin", ValueKind::kPair},
    {"label.pitch", ValueKind::kPair}, {"label.grid", ValueKind::kGrid},
    {"label.radius", ValueKind::kLength}, {"label.padding", ValueKind::kPair},
    {"label.order", ValueKind::kAny},  {"text.box", ValueKind::kBox},
    {"text.shrink", ValueKind::kAny},  {"barcode", ValueKind::kAny},
    {"barcode.data", ValueKind::kAny}, {"barcode.at", ValueKind::kPair},
    {"barcode.height", ValueKind::kLength},
    {"bitmap.box", ValueKind::kBox},   {"return.box", ValueKind::kBox},
    {"return.font", ValueKind::kAny},  {"list.title", ValueKind::kAny},
    {"list.margins", ValueKind::kBox}, {"list.row", ValueKind::kLength},
    {"list.column", ValueKind::kAny},  {"list.rule", ValueKind::kAny},
    {"list.page-numbers", ValueKind::kAny},
}};

// Matched exactly, case included. The longest have 11 characters and fit the 12 wide PAGETYPE
// field of the style table; a longer keyword may need a wider field there.
constexpr std::array<std::string_view, 7> kPageKeywords = {
    "letter", "legal", "a4", "a5", "envelope-10", "envelope-dl", "envelope-c5"};

// Returns a pointer into the static table, or null for an unknown key. A new key needs an entry
// and a higher count in the array type.
const DefinitionKey* FindDefinitionKey(std::string_view key) {
  for (const DefinitionKey& k : kDefinitionKeys) {
    if (k.name == key) return &k;
  }
  return nullptr;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits at runs of blanks and tabs. The words are views into `s`, so the text behind it must
// outlive them.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    // Trailing blanks leave `start` at the end of the text; without this test they would add an
    // empty word and upset the word counts.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// True when the whole text is one integer that fits an int. from_chars stops at the first
// character it cannot use, so "12x" is refused by the end test, with 12 already written to
// `*value`.
bool ParseInt(std::string_view s, int* value) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return ec == std::errc() && end == s.data() + s.size();
}

// A decimal number followed by mm, in or pt, not negative.
bool IsLength(std::string_view s) {
  // The last two characters are the unit: "2.625in" splits into "2.625" and "in". A bare "2.625"
  // ends in "25" and is refused. Shorter text becomes the suffix whole and matches no unit.
  size_t unit = s.size() >= 2 ? s.size() - 2 : 0;
  std::string_view suffix = s.substr(unit);
  if (suffix != "mm" && suffix != "in" && suffix != "pt") return false;
  std::string_view number = s.substr(0, unit);
  if (number.empty()) return false;
  int dots = 0;
  for (char c : number) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // ".5in" and "5.in" pass; "1.2.3in" and ".in" do not.
  return dots <= 1 && number != ".";
}

bool IsLengths(std::string_view value, size_t count) {
  std::vector<std::string_view> words = Words(value);
  return words.size() == count && std::all_of(words.begin(), words.end(), IsLength);
}

bool ValueFits(ValueKind kind, std::string_view value) {
  switch (kind) {
    case ValueKind::kAny:
      return !value.empty();
    case ValueKind::kLength:
      return IsLengths(value, 1);
    case ValueKind::kPair:
      return IsLengths(value, 2);
    case ValueKind::kBox:
      return IsLengths(value, 4);
    case ValueKind::kGrid: {
      std::vector<std::string_view> words = Words(value);
      int n = 0;
      // `n` serves both counts in turn, so the first must be tested before the second overwrites
      // it.
      return words.size() == 2 && ParseInt(words[0], &n) && n >= 1 && ParseInt(words[1], &n) &&
             n >= 1;
    }
  }
  return false;
}

// Parses "A D" (two integers of at least 1).
bool ParseGrid(std::string_view value, int* across, int* down) {
  std::vector<std::string_view> words = Words(value);
  return words.size() == 2 && ParseInt(words[0], across) && ParseInt(words[1], down) &&
         *across >= 1 && *down >= 1;
}

bool ParseYesNo(std::string_view value, bool* result) {
  if (value == "yes") {
    *result = true;
  } else if (value == "no") {
    *result = false;
  } else {
    return false;
  }
  return true;
}

class Parser {
 public:
  Parser(std::vector<LabelStyle>* styles, std::string* error) : styles_(styles), error_(error) {}

  bool Run(std::string_view text) {
    int number = 0;
    size_t pos = 0;
    // `<=` lets an empty text or the empty rest after a final newline pass as one blank line; the
    // break below ends the loop there.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      pos = end + 1;
      ++number;
      if (!Line(number, line)) return false;
      if (end == text.size()) break;
    }
    return Finish();
  }

 private:
  // Returns false so that callers can report and leave in one statement. The make_label_styles
  // step puts the source path in front of the "LINE: " prefix.
  bool Fail(int line, const std::string& what) {
    *error_ = std::to_string(line) + ": " + what;
    return false;
  }

  bool Line(int number, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment needs its '#' in the first column; an indented '#' is continuation text. Blank and
    // comment lines leave the pending key alone, so a continuation may follow them.
    if (Trim(line).empty() || line.front() == '#') return true;
    if (line.front() == ' ' || line.front() == '\t') {
      if (pending_key_.empty()) return Fail(number, "continuation line without a key before it");
      pending_value_ += ' ';
      pending_value_ += Trim(line);
      return true;
    }
    // The new line proves the previous key complete. Taking that key first also reports its fault
    // before one on this later line.
    if (!Flush()) return false;
    // The split is at the first '=', so a value may contain more of them.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail(number, "expected \"key = value\"");
    pending_key_ = std::string(Trim(line.substr(0, equals)));
    pending_value_ = std::string(Trim(line.substr(equals + 1)));
    pending_line_ = number;
    return true;
  }

  // Takes the key read last (with its continuation lines) into the current block.
  bool Flush() {
    if (pending_key_.empty()) return true;
    std::string key = std::move(pending_key_);
    std::string value = std::move(pending_value_);
    pending_key_.clear();
    pending_value_.clear();
    int line = pending_line_;
    if (key == "style") {
      if (!FinishBlock()) return false;
      block_ = LabelStyle{};
      block_.line = line;
      block_.name = value;
      in_block_ = true;
      seen_.clear();
      return true;
    }
    if (!in_block_) return Fail(line, "\"" + key + "\" before the first \"style =\"");
    if (key == "source") {
      block_.sources.push_back(value);
      return true;
    }
    if (key != "list.column" && !seen_.insert(key).second) {
      return Fail(line, "\"" + key + "\" given twice");
    }
    if (key == "product") {
      block_.product = value;
    } else if (key == "glabels") {
      if (value != "checked" && value != "absent") {
        return Fail(line, "glabels must be \"checked\" or \"absent\"");
      }
      block_.glabels = value;
    } else if (key == "glabels-differs") {
      if (block_.glabels != "checked") {
        return Fail(line, "glabels-differs needs \"glabels = checked\" before it");
      }
    } else if (key == "used") {
      block_.used = value;
    } else if (key == "maker") {
      // The maker's own figures, for the template test only.
    } else if (key == "bitmap") {
      if (!ParseYesNo(value, &block_.uses_bitmap)) return Fail(line, "bitmap must be yes or no");
    } else if (key == "return") {
      if (!ParseYesNo(value, &block_.uses_return)) return Fail(line, "return must be yes or no");
    } else if (key == "shown") {
      if (!ParseGrid(value, &block_.across, &block_.down)) {
        return Fail(line, "shown must be two counts: across down");
      }
    } else if (const DefinitionKey* known = FindDefinitionKey(key)) {
      if (!ValueFits(known->kind, value)) {
        return Fail(line, "bad value for \"" + key + "\": " + value);
      }
      block_.definition.emplace_back(key, value);
    } else {
      return Fail(line, "unknown key \"" + key + "\"");
    }
    return true;
  }

  // The pointer leads into block_.definition and holds until that vector changes or Store moves
  // the block away.
  const std::string* Value(std::string_view key) const {
    for (const auto& [k, v] : block_.definition) {
      if (k == key) return &v;
    }
    return nullptr;
  }

  bool Has(std::string_view key) const { return Value(key) != nullptr; }

  bool FinishBlock() {
    // No block is open at the first "style" or in a source without one; Finish reports the latter
    // as "no styles".
    if (!in_block_) return true;
    LabelStyle& s = block_;
    const int at = s.line;
    if (s.name.empty() || static_cast<int>(s.name.size()) > kMaxNameLength) {
      return Fail(at, "style name must have 1 to " + std::to_string(kMaxNameLength) +
                          " characters");
    }
    // The names compared are those of stored blocks; the current one joins them in Store, after
    // its checks.
    for (const LabelStyle& other : *styles_) {
      if (other.name == s.name) return Fail(at, "style \"" + s.name + "\" given twice");
    }
    if (s.sources.size() < 2) return Fail(at, "a style names at least two sources");
    if (s.used.empty()) return Fail(at, "a style says which values it uses (\"used =\")");
    if (s.product.empty() != s.glabels.empty()) {
      return Fail(at, "product and glabels go together");
    }
    // s.lines is set here, before FinishList uses it as the limit for column lines.
    const std::string* lines = Value("lines");
    if (lines == nullptr || !ParseInt(*lines, &s.lines) || s.lines < kMinLines ||
        s.lines > kMaxLines) {
      return Fail(at, "lines must be 1 to 12");
    }
    const std::string* kind = Value("kind");
    if (kind != nullptr && *kind != "labels" && *kind != "list") {
      return Fail(at, "kind must be labels or list");
    }
    s.is_list = kind != nullptr && *kind == "list";
    const std::string* page = Value("page");
    if (page == nullptr) {
      s.page_type = "letter";
    } else if (std::find(kPageKeywords.begin(), kPageKeywords.end(), *page) !=
               kPageKeywords.end()) {
      s.page_type = *page;
    } else if (IsLengths(*page, 2)) {
      // The size itself stays in the definition: "page = 100mm 50mm" gives page_type "custom" and
      // keeps the pair as its "page" value.
      s.page_type = "custom";
    } else {
      return Fail(at, "unknown page \"" + *page + "\"");
    }
    const std::string* orientation = Value("orientation");
    if (orientation != nullptr && *orientation != "portrait" && *orientation != "landscape") {
      return Fail(at, "orientation must be portrait or landscape");
    }
    s.orientation = orientation != nullptr && *orientation == "landscape" ? 'L' : 'P';
    // Both directions fail: a bitmap without a box, and a box without "bitmap = yes".
    if (s.uses_bitmap != Has("bitmap.box")) {
      return Fail(at, "a bitmap and its bitmap.box go together");
    }
    if (s.uses_return != Has("return.box")) {
      return Fail(at, "a return address and its return.box go together");
    }
    if (!s.uses_return && Has("return.font")) return Fail(at, "return.font without return");
    return s.is_list ? FinishList(at) : FinishLabels(at);
  }

  bool FinishLabels(int at) {
    LabelStyle& s = block_;
    if (!Has("label.size") || !Has("label.origin")) {
      return Fail(at, "a label style needs label.size and label.origin");
    }
    for (const auto& [key, value] : s.definition) {
      if (key.starts_with("list.")) return Fail(at, "\"" + key + "\" in a label style");
    }
    if (seen_.count("shown") != 0) return Fail(at, "\"shown\" is for lists");
    s.across = s.down = 1;
    // The result can be ignored because ValueFits refused a bad grid when the key was read. "3 10"
    // gives 3 across and 10 down; without a grid both stay 1.
    if (const std::string* grid = Value("label.grid")) ParseGrid(*grid, &s.across, &s.down);
    return Store();
  }

  bool FinishList(int at) {
    LabelStyle& s = block_;
    // The flag comes from seen_ because across and down default to 1 and cannot show whether the
    // key was given.
    if (seen_.count("shown") == 0) return Fail(at, "a list says what it shows (\"shown =\")");
    int columns = 0;
    for (const auto& [key, value] : s.definition) {
      if (key.starts_with("label.") || key == "text.box") {
        return Fail(at, "\"" + key + "\" in a list style");
      }
      if (key != "list.column") continue;
      ++columns;
      // "Heading" width line: the line number is the last word and must be drawn.
      size_t quote = value.rfind('"');
      std::vector<std::string_view> rest =
          Words(quote == std::string::npos ? std::string_view() : std::string_view(value).substr(quote + 1));
      int line = 0;
      // The order guards the indexing: the word count is tested before rest[0] and rest[1]. `quote
      // == 0` means that the opening quote is the last one. As the last quote ends the heading, it
      // may contain quotes itself. front() is valid because kAny refused empty values.
      if (value.front() != '"' || quote == 0 || rest.size() != 2 || !IsLength(rest[0]) ||
          !ParseInt(rest[1], &line) || line < 1 || line > s.lines) {
        return Fail(at, "list.column must be \"Heading\" width line, line 1.." +
                            std::to_string(s.lines) + ": " + value);
      }
    }
    if (columns == 0) return Fail(at, "a list needs list.column");
    return Store();
  }

  bool Store() {
    styles_->push_back(std::move(block_));
    // block_ is moved from here; clearing the flag keeps it out of use until the next "style"
    // resets it.
    in_block_ = false;
    return true;
  }

  bool Finish() {
    // The last key has no following line to flush it, and the last block no following "style" to
    // finish it, so both happen here in that order.
    if (!Flush() || !FinishBlock()) return false;
    if (styles_->empty()) return Fail(1, "no styles");
    return true;
  }

  std::vector<LabelStyle>* styles_;
  std::string* error_;
  LabelStyle block_;
  bool in_block_ = false;
  std::set<std::string> seen_;
  std::string pending_key_;
  std::string pending_value_;
  int pending_line_ = 0;
};

}  // namespace

bool ParseLabelStyles(std::string_view text, std::vector<LabelStyle>* styles, std::string* error) {
  // Lets a caller reuse one vector; old entries would otherwise count as duplicate names.
  styles->clear();
  return Parser(styles, error).Run(text);
}

std::string DefinitionText(const LabelStyle& style) {
  std::string text(kDefinitionMagic);
  text += "\n";
  text += "name = \"" + style.name + "\"\n";
  text += "data = \"";
  text += kDataPlaceholder;
  text += "\"\n";
  // Values are copied as read, with continuation lines already joined into one line. "name",
  // "data", "bitmap" and "return" are not in the key table, so this loop cannot repeat the lines
  // written around it.
  for (const auto& [key, value] : style.definition) text += key + " = " + value + "\n";
  if (style.uses_bitmap) {
    text += "bitmap = \"";
    text += kBitmapPlaceholder;
    text += "\"\n";
  }
  if (style.uses_return) {
    for (int n = 1; n <= kReturnLines; ++n) {
      text += "return." + std::to_string(n) + " = \"";
      text += kReturnPlaceholder;
      text += std::to_string(n) + "\"\n";
    }
  }
  return text;
}

}  // namespace rostelle::labels
