// The table view's grid without its window: columns, visibility, click rule, screen lines and
// the records of the data rows.
#include "tableview/grid.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/ascii.h"
#include "tables/table.h"

namespace rostelle::grid {

namespace {

// Turns a table's fields and records into lines of character cells. MakeColumn fixes a column's
// natural width; Layout then holds the column list, the current column and the leftmost visible
// one, and works out the rightmost visible column and the margin afresh at each call, so a changed
// width leaves no cached value behind. ReadRows walks the table and keeps texts and negative flags
// in Row objects indexed like the column list, and DataLine later colours and fits them without
// touching the table. Whoever changes the list through fields() has to call Clamp or SetCurrent
// afterwards, since both positions are plain indexes into it.
int ShownValueWidth(const FieldDescriptor& field, DateFormat format) {
  switch (field.type) {
    case FieldType::kDate: return static_cast<int>(EmptyDateText(format).size());
    case FieldType::kLogical: return 1;
    case FieldType::kMemo: return kMemoWidth;
    default: return field.width;
  }
}

// Cuts or pads to exactly `width` characters: "Ann" becomes "Ann  " at 5 and "An" at 2. A negative
// width counts as 0, because the cast to size_t would turn it into a huge length.
std::string Fit(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<size_t>(std::max(0, width))));
  out.resize(static_cast<size_t>(std::max(0, width)), ' ');
  return out;
}

// Both tests must hold: the first non-blank is a minus and the number is below zero. So "  -2" is
// negative while "-0.00" is not. The copy into a string gives strtod the terminating null that a
// view lacks.
bool IsNegative(std::string_view bytes) {
  size_t at = bytes.find_first_not_of(' ');
  return at != std::string_view::npos && bytes[at] == '-' &&
         std::strtod(std::string(bytes.substr(at)).c_str(), nullptr) < 0;
}

}  // namespace

// Names match whatever their case, but the heading keeps the caller's spelling. On false, *out is
// left exactly as it was.
bool MakeColumn(const FieldList& fields, std::string_view name, DateFormat format, Column* out) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDescriptor& f = fields[i];
    if (!EqualsIgnoringCase(f.name, name)) continue;
    out->field = std::string(name);
    out->position = static_cast<int>(i) + 1;
    out->type = f.type;
    out->natural = std::max(static_cast<int>(name.size()), ShownValueWidth(f, format));
    out->explicit_width = 0;
    return true;
  }
  return false;
}

std::string CellText(const Column& column, std::string_view bytes, DateFormat format,
                     const std::string& memo_text) {
  switch (column.type) {
    case FieldType::kMemo: return memo_text;
    case FieldType::kDate: return FormatDate(DateFromStored(bytes), format);
    case FieldType::kLogical: {
      char c = bytes.empty() ? ' ' : bytes[0];
      return (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? "T" : "F";
    }
    default: return std::string(bytes);
  }
}

void Layout::SetArea(int rows, int columns) {
  rows_ = std::clamp(rows, 0, kMaxRow + 1);
  columns_ = std::clamp(columns, 0, kMaxColumn + 1);
}

// The first visible column counts even when it is wider than the area, so a non-empty grid shows
// something. With widths 4, 4, 4 in 12 cells, two columns take 4 + 3 + 4 = 11 and a third would
// need 18, so the answer is 2.
int Layout::last_visible() const {
  if (columns_list_.empty()) return 0;
  int used = 0;
  int last = first_;
  for (int c = first_; c <= count(); ++c) {
    int add = columns_list_[c - 1].width() + (c > first_ ? kSeparatorWidth : 0);
    if (c > first_ && used + add > columns_) break;
    used += add;
    last = c;
  }
  return last;
}

// Out-of-range requests are clamped, so callers may pass current() - 1 or + 1 unchecked. A column
// left of the view becomes its first; for one on the right, first_ moves up a step at a time until
// it fits, stopping at the column itself so that one wider than the area still ends the loop.
void Layout::SetCurrent(int column) {
  if (columns_list_.empty()) {
    current_ = 0;
    first_ = 1;
    return;
  }
  current_ = std::clamp(column, 1, count());
  if (current_ < first_) first_ = current_;
  while (current_ > last_visible() && first_ < current_) ++first_;
}

bool Layout::ScrollLeft() {
  if (first_ <= 1) return false;
  --first_;
  // The move may push the current column off the right edge; it then falls back to the rightmost
  // one still shown.
  if (current_ > last_visible()) current_ = last_visible();
  return true;
}

bool Layout::ScrollRight() {
  if (columns_list_.empty() || last_visible() >= count()) return false;
  ++first_;
  if (current_ < first_) current_ = first_;
  return true;
}

void Layout::Clamp() {
  if (columns_list_.empty()) {
    current_ = 0;
    first_ = 1;
    return;
  }
  first_ = std::clamp(first_, 1, count());
  // current_ is 0 after the list was empty, so it is raised to 1 once there are columns again.
  SetCurrent(std::max(current_, 1));
}

int Layout::LeftMargin() const {
  if (columns_list_.empty()) return 0;
  int used = 0;
  for (int c = first_; c <= last_visible(); ++c) {
    used += columns_list_[c - 1].width() + (c > first_ ? kSeparatorWidth : 0);
  }
  // Half of the free cells, rounded down: 18 used of 40 leaves 22, so the margin is 11. A first
  // column wider than the area gives 0.
  return used < columns_ ? (columns_ - used) / 2 : 0;
}

int Layout::ColumnAt(int x) const {
  if (columns_list_.empty()) return 0;
  int last = last_visible();
  int pos = LeftMargin();
  for (int c = first_; c <= last; ++c) {
    // Of the three separator cells the first blank belongs to the column on its left and the last
    // to the one on its right. A column of width 5 at 11 has its line at 17: 16 selects it, 17
    // keeps the current column, 18 goes to the next. Anything left of the margin selects the first
    // visible column.
    int separator_end = pos + columns_list_[c - 1].width() + 2;
    int line = separator_end - 1;
    if (x == line) return current_;
    if (x < line) return c;
    pos = separator_end + 1;
  }
  return last;
}

namespace {

using Cell = std::pair<std::string_view, CellColour>;

// A screen line of the visible columns from the left margin: each column's cell fitted to its
// width, after a separator from the column before. `cell(c, column)` gives column c's cell.
template <typename CellOf>
std::vector<Span> CellLine(const Layout& layout, CellOf cell) {
  std::vector<Span> out;
  if (layout.fields().empty()) return out;
  int x = layout.LeftMargin();
  int first = layout.first_visible();
  for (int c = first; c <= layout.last_visible(); ++c) {
    const Column& col = layout.fields()[c - 1];
    if (c > first) {
      out.push_back({x, std::string(" ") + kVertical + " ", CellColour::kPlain});
      x += kSeparatorWidth;
    }
    auto [text, colour] = cell(c, col);
    out.push_back({x, Fit(text, col.width()), colour});
    x += col.width();
  }
  return out;
}

}  // namespace

std::vector<Span> Layout::HeadingLine() const {
  return CellLine(*this, [](int, const Column& col) {
    return Cell{col.field, CellColour::kPlain};
  });
}

std::vector<Span> Layout::SeparatorLine() const {
  std::vector<Span> out;
  if (columns_list_.empty()) return out;
  int x = LeftMargin();
  std::string line;
  for (int c = first_; c <= last_visible(); ++c) {
    // Three characters, as wide as the separator in the other lines, so that the branch stands
    // right under the vertical line.
    if (c > first_) line += std::string{kHorizontal, kBranch, kHorizontal};
    line.append(static_cast<size_t>(columns_list_[c - 1].width()), kHorizontal);
  }
  out.push_back({x, line, CellColour::kPlain});
  return out;
}

std::vector<Span> Layout::DataLine(const Row& row, bool current_row) const {
  return CellLine(*this, [&](int c, const Column& col) {
    // A row read before a column was added can have fewer cells than there are columns; the
    // missing ones are drawn blank and not negative.
    size_t i = static_cast<size_t>(c - 1);
    std::string_view text = i < row.cells.size() ? std::string_view(row.cells[i]) : "";
    bool negative = col.numeric() && i < row.negative.size() && row.negative[i];
    bool current = current_row && c == current_;
    CellColour colour = current ? (negative ? CellColour::kCurrentNegative : CellColour::kCurrent)
                                : (negative ? CellColour::kNegative : CellColour::kPlain);
    return Cell{text, colour};
  });
}

namespace {

Row ReadRow(Table& table, const Layout& layout, DateFormat format, const std::string& memo) {
  Row row;
  row.recno = table.RecordNumber();
  // Columns scrolled out of view are read too, so a sideways scroll can redraw from the same rows.
  for (const Column& col : layout.fields()) {
    std::string_view bytes = table.FieldBytes(col.position);
    row.cells.push_back(CellText(col, bytes, format, memo));
    row.negative.push_back(col.numeric() && IsNegative(bytes));
  }
  return row;
}

}  // namespace

int ReadRows(Table& table, const Layout& layout, int rows, int current_row, DateFormat format,
             const std::string& memo_text, std::vector<Row>* out) {
  out->clear();
  if (rows <= 0 || !table.is_open() || table.at_end() || table.eof()) return 0;
  uint32_t current = table.RecordNumber();
  // A row beyond the screen is brought onto it: 99 with five rows becomes 4.
  current_row = std::clamp(current_row, 0, rows - 1);

  std::vector<Row> above;
  bool reached_top = false;
  // Skip passes over hidden records, so this collects up to current_row visible ones, nearest
  // first; they are reversed when copied to `out`.
  for (int i = 0; i < current_row; ++i) {
    table.Skip(-1);
    if (table.bof()) {
      reached_top = true;
      break;
    }
    above.push_back(ReadRow(table, layout, format, memo_text));
  }
  // The walk up left the table on another record or before the first, and the walk down has to
  // start at the current one.
  table.GoTo(current);
  out->assign(above.rbegin(), above.rend());
  int at = static_cast<int>(out->size());
  out->push_back(ReadRow(table, layout, format, memo_text));
  while (static_cast<int>(out->size()) < rows) {
    table.Skip(1);
    if (table.eof()) break;
    out->push_back(ReadRow(table, layout, format, memo_text));
  }
  // The table ended below: the screen fills from above instead, as far as records go.
  if (static_cast<int>(out->size()) < rows && !reached_top) {
    // Goes on upward from the topmost row already read. For record 10 of 10 on row 1 of five,
    // `out` holds 9 and 10; 8, 7 and 6 are put in front and the current record moves from row 1 to
    // row 4.
    table.GoTo(out->front().recno);
    std::vector<Row> more;
    while (static_cast<int>(out->size() + more.size()) < rows) {
      table.Skip(-1);
      if (table.bof()) break;
      more.push_back(ReadRow(table, layout, format, memo_text));
    }
    out->insert(out->begin(), more.rbegin(), more.rend());
    at += static_cast<int>(more.size());
  }
  table.GoTo(current);
  return at;
}

}  // namespace rostelle::grid
