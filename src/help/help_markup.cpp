// Checks and renders the body markup of help topics. Blocks are gathered line by line and
// rendered when they end, so every error names the line where its block or item starts.
#include "help/help_markup.h"

#include <cctype>
#include <cstddef>
#include <utility>

namespace rostelle::help {
namespace {

constexpr std::size_t kMaxTopicIdLength = 64;

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool IsAsciiPunct(char c) { return c > 0x20 && c < 0x7f && std::ispunct(static_cast<unsigned char>(c)); }

// The length of a "12. " prefix, or 0 when the line does not start a numbered item.
std::size_t NumberedPrefix(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == 0 || i + 1 >= s.size() || s[i] != '.' || s[i + 1] != ' ') return 0;
  return i + 2;
}

// Splits "|a|b [[x|y]]|`c|d`|" into its cells: '|' inside links and code, or escaped, does not
// separate. A final '|' closes the row and adds no empty cell.
std::vector<std::string> SplitCells(std::string_view row) {
  std::vector<std::string> cells;
  std::string cell;
  bool in_code = false;
  bool in_link = false;
  for (std::size_t i = 1; i < row.size(); ++i) {
    char c = row[i];
    if (!in_code && !in_link && c == '\\' && i + 1 < row.size()) {
      cell += c;
      cell += row[++i];
      continue;
    }
    if (!in_link && c == '`') in_code = !in_code;
    if (!in_code && !in_link && c == '[' && i + 1 < row.size() && row[i + 1] == '[') in_link = true;
    if (in_link && c == ']' && i + 1 < row.size() && row[i + 1] == ']') {
      cell += "]]";
      ++i;
      in_link = false;
      continue;
    }
    if (!in_code && !in_link && c == '|') {
      cells.emplace_back(Trim(cell));
      cell.clear();
      continue;
    }
    cell += c;
  }
  if (!Trim(cell).empty() || cells.empty()) cells.emplace_back(Trim(cell));
  return cells;
}

enum class Kind { kNone, kParagraph, kBullets, kNumbered, kTable };

class BodyRenderer {
 public:
  BodyRenderer(const TitleLookup& lookup, std::string* html, std::vector<std::string>* links,
               MarkupError* error)
      : lookup_(lookup), html_(html), links_(links), error_(error) {}

  bool Run(const std::vector<std::string_view>& lines, int first_line);

 private:
  bool Fail(int line, std::string message) {
    if (error_ != nullptr) *error_ = MarkupError{line, std::move(message)};
    return false;
  }
  void Emit(std::string_view s) {
    if (html_ != nullptr) html_->append(s);
  }
  void Start(Kind kind, std::string text, int line) {
    kind_ = kind;
    items_.clear();
    item_lines_.clear();
    items_.push_back(std::move(text));
    item_lines_.push_back(line);
  }
  bool AddRow(std::string_view row, int line);
  bool Flush();
  bool Inline(std::string_view text, int line, std::string* out);

  const TitleLookup& lookup_;
  std::string* html_;
  std::vector<std::string>* links_;
  MarkupError* error_;
  Kind kind_ = Kind::kNone;
  std::vector<std::string> items_;
  std::vector<int> item_lines_;
  std::vector<std::vector<std::string>> rows_;
};

bool BodyRenderer::Run(const std::vector<std::string_view>& lines, int first_line) {
  int pre_line = 0;  // line of the open ``` fence, 0 outside a preformatted block
  std::string pre;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int line = first_line + static_cast<int>(n);
    std::string_view raw = lines[n];
    std::string_view text = TrimRight(raw);
    if (pre_line != 0) {
      if (Trim(text) == "```") {
        Emit("<pre>");
        std::string escaped;
        AppendEscaped(pre, &escaped);
        Emit(escaped);
        Emit("</pre>\n");
        pre.clear();
        pre_line = 0;
      } else {
        if (line > pre_line + 1) pre.push_back('\n');
        pre.append(raw);
      }
      continue;
    }
    if (Trim(text).empty()) {
      if (!Flush()) return false;
      continue;
    }
    if (Trim(text) == "```") {
      if (!Flush()) return false;
      pre_line = line;
      continue;
    }
    const bool indented = raw.size() >= 2 && raw[0] == ' ' && raw[1] == ' ';
    if (indented && (kind_ == Kind::kParagraph || kind_ == Kind::kBullets ||
                     kind_ == Kind::kNumbered)) {
      items_.back() += ' ';
      items_.back() += Trim(text);
      continue;
    }
    text = Trim(text);
    if (text.substr(0, 4) == "=== " || text.substr(0, 3) == "== ") {
      if (!Flush()) return false;
      const bool sub = text[2] == '=';
      std::string inner;
      if (!Inline(Trim(text.substr(sub ? 4 : 3)), line, &inner)) return false;
      Emit(sub ? "<h3>" : "<h2>");
      Emit(inner);
      Emit(sub ? "</h3>\n" : "</h2>\n");
      continue;
    }
    if (text.substr(0, 2) == "- ") {
      if (kind_ == Kind::kBullets) {
        items_.emplace_back(Trim(text.substr(2)));
        item_lines_.push_back(line);
      } else {
        if (!Flush()) return false;
        Start(Kind::kBullets, std::string(Trim(text.substr(2))), line);
      }
      continue;
    }
    if (std::size_t prefix = NumberedPrefix(text); prefix != 0) {
      if (kind_ == Kind::kNumbered) {
        items_.emplace_back(Trim(text.substr(prefix)));
        item_lines_.push_back(line);
      } else {
        if (!Flush()) return false;
        Start(Kind::kNumbered, std::string(Trim(text.substr(prefix))), line);
      }
      continue;
    }
    if (text.front() == '|') {
      if (kind_ != Kind::kTable) {
        if (!Flush()) return false;
        kind_ = Kind::kTable;
        rows_.clear();
        item_lines_.clear();
      }
      if (!AddRow(text, line)) return false;
      continue;
    }
    if (kind_ == Kind::kParagraph) {
      items_.back() += ' ';
      items_.back() += text;
      continue;
    }
    if (!Flush()) return false;
    Start(Kind::kParagraph, std::string(text), line);
  }
  if (pre_line != 0) return Fail(pre_line, "the preformatted block opened here is not closed");
  return Flush();
}

bool BodyRenderer::AddRow(std::string_view row, int line) {
  std::vector<std::string> cells = SplitCells(row);
  if (!rows_.empty() && cells.size() != rows_.front().size()) {
    return Fail(line, "this table row has " + std::to_string(cells.size()) +
                          " cells, the first row of the table has " +
                          std::to_string(rows_.front().size()));
  }
  rows_.push_back(std::move(cells));
  item_lines_.push_back(line);
  return true;
}

bool BodyRenderer::Flush() {
  const Kind kind = kind_;
  kind_ = Kind::kNone;
  std::string inner;
  switch (kind) {
    case Kind::kNone:
      return true;
    case Kind::kParagraph:
      if (!Inline(items_.front(), item_lines_.front(), &inner)) return false;
      Emit("<p>");
      Emit(inner);
      Emit("</p>\n");
      return true;
    case Kind::kBullets:
    case Kind::kNumbered:
      Emit(kind == Kind::kBullets ? "<ul>\n" : "<ol>\n");
      for (std::size_t i = 0; i < items_.size(); ++i) {
        inner.clear();
        if (!Inline(items_[i], item_lines_[i], &inner)) return false;
        Emit("<li>");
        Emit(inner);
        Emit("</li>\n");
      }
      Emit(kind == Kind::kBullets ? "</ul>\n" : "</ol>\n");
      return true;
    case Kind::kTable:
      Emit("<table>\n");
      for (std::size_t r = 0; r < rows_.size(); ++r) {
        const char* open = r == 0 ? "<th>" : "<td>";
        const char* close = r == 0 ? "</th>" : "</td>";
        Emit("<tr>");
        for (const std::string& cell : rows_[r]) {
          inner.clear();
          if (!Inline(cell, item_lines_[r], &inner)) return false;
          Emit(open);
          Emit(inner);
          Emit(close);
        }
        Emit("</tr>\n");
      }
      Emit("</table>\n");
      return true;
  }
  return true;
}

bool BodyRenderer::Inline(std::string_view text, int line, std::string* out) {
  bool bold = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\\' && IsAsciiPunct(next)) {
      AppendEscaped(text.substr(i + 1, 1), out);
      i += 2;
    } else if (c == '*' && next == '*') {
      out->append(bold ? "</b>" : "<b>");
      bold = !bold;
      i += 2;
    } else if (c == '`') {
      const std::size_t end = text.find('`', i + 1);
      if (end == std::string_view::npos) return Fail(line, "code text opened with ` is not closed");
      out->append("<code>");
      AppendEscaped(text.substr(i + 1, end - i - 1), out);
      out->append("</code>");
      i = end + 1;
    } else if (c == '[' && next == '[') {
      const std::size_t end = text.find("]]", i + 2);
      if (end == std::string_view::npos) return Fail(line, "link opened with [[ is not closed");
      std::string_view inner = text.substr(i + 2, end - i - 2);
      const std::size_t bar = inner.find('|');
      std::string_view target = Trim(inner.substr(0, bar));
      std::string_view label =
          bar == std::string_view::npos ? std::string_view() : Trim(inner.substr(bar + 1));
      if (!IsValidTopicId(target)) {
        return Fail(line, "link target '" + std::string(target) + "' is not a valid topic id");
      }
      if (links_ != nullptr) links_->emplace_back(target);
      std::optional<std::string> title;
      if (lookup_) title = lookup_(target);
      std::string shown(label.empty() ? (title ? std::string_view(*title) : target) : label);
      if (lookup_ && !title) {
        AppendEscaped(shown, out);
      } else {
        out->append("<a href=\"topic:");
        AppendEscaped(target, out);
        out->append("\">");
        AppendEscaped(shown, out);
        out->append("</a>");
      }
      i = end + 2;
    } else {
      AppendEscaped(text.substr(i, 1), out);
      ++i;
    }
  }
  if (bold) return Fail(line, "bold text opened with ** is not closed");
  return true;
}

}  // namespace

bool IsValidTopicId(std::string_view id) {
  if (id.empty() || id.size() > kMaxTopicIdLength || id.front() == '-') return false;
  for (char c : id) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

void AppendEscaped(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&': out->append("&amp;"); break;
      case '<': out->append("&lt;"); break;
      case '>': out->append("&gt;"); break;
      case '"': out->append("&quot;"); break;
      case '\'': out->append("&#39;"); break;
      default: out->push_back(c);
    }
  }
}

bool RenderBody(const std::vector<std::string_view>& lines, int first_line,
                const TitleLookup& lookup, std::string* html, std::vector<std::string>* links,
                MarkupError* error) {
  BodyRenderer renderer(lookup, html, links, error);
  return renderer.Run(lines, first_line);
}

}  // namespace rostelle::help
