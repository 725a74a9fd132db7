// The character-cell grid of the table view, without any window: its columns and their widths,
// which columns are visible and where they stand, the column under a mouse cell, the text of
// each screen line, and the records of the data rows around the current one. The window code
// (table_view.cpp) draws what this computes and feeds it key and mouse requests.
#ifndef ROSTELLE_TABLEVIEW_GRID_H_
#define ROSTELLE_TABLEVIEW_GRID_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/date.h"
#include "tables/field.h"

namespace rostelle {

class Table;

namespace grid {

inline constexpr int kMaxRow = 80;      // the drawing area ends at row 80 and column 120
inline constexpr int kMaxColumn = 120;
inline constexpr int kHeadingRows = 2;  // the headings and their separator line
inline constexpr char kHorizontal = '\xC4';
inline constexpr char kBranch = '\xC2';
inline constexpr char kVertical = '\xB3';
inline constexpr int kSeparatorWidth = 3;  // blank, vertical line, blank
inline constexpr int kMemoWidth = 10;

// The colour pairs of the cells.
enum class CellColour { kPlain = 1, kCurrent = 2, kNegative = 3, kCurrentNegative = 4 };

struct Column {
  std::string field;  // the heading: the field name as listed
  int position = 0;   // the field's position in the table
  FieldType type = FieldType::kCharacter;
  int natural = 0;    // the larger of the heading's and the shown value's length
  int explicit_width = 0;  // set by + and -; 0 while none
  int width() const { return explicit_width > 0 ? explicit_width : natural; }
  bool memo() const { return type == FieldType::kMemo; }
  bool numeric() const { return type == FieldType::kNumeric || type == FieldType::kFloat; }
};

// A column for field `name` of a table with `fields`; false (and no column) when the table has
// no such field.
bool MakeColumn(const FieldList& fields, std::string_view name, DateFormat format, Column* out);

// The text a cell shows for the stored field bytes: character and numeric fields as stored,
// dates in `format`, logicals T or F, memo fields the constant memo text.
std::string CellText(const Column& column, std::string_view bytes, DateFormat format,
                     const std::string& memo_text);

// One data row: its record and the texts of its cells, one per column.
struct Row {
  uint32_t recno = 0;
  std::vector<std::string> cells;
  std::vector<bool> negative;
};

// A piece of a screen line drawn in one colour.
struct Span {
  int column = 0;  // character column
  std::string text;
  CellColour colour = CellColour::kPlain;
};

class Layout {
 public:
  // The drawing area from the window's character rows and columns (at most 81 x 121).
  void SetArea(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int data_rows() const { return rows_ > kHeadingRows ? rows_ - kHeadingRows : 0; }

  std::vector<Column>& fields() { return columns_list_; }
  const std::vector<Column>& fields() const { return columns_list_; }
  int count() const { return static_cast<int>(columns_list_.size()); }

  // The current column (1-based; 0 when there are no columns) and the leftmost visible one.
  int current() const { return current_; }
  int first_visible() const { return first_; }
  int last_visible() const;
  bool IsVisible(int column) const { return column >= first_ && column <= last_visible(); }
  // Makes `column` current, scrolling the columns so that it is visible.
  void SetCurrent(int column);
  // Scrolls the columns one to the left / right; false when the first / last is visible.
  bool ScrollLeft();
  bool ScrollRight();
  // After columns were added or removed: the current column stays within them.
  void Clamp();

  int LeftMargin() const;
  // The column a click at character column `x` selects, by the separator rule: a click on a
  // separator's line keeps the current column; the result is at most the rightmost visible.
  int ColumnAt(int x) const;

  // The screen lines: the headings, their separator, and a data row (the current row with the
  // current cell highlighted).
  std::vector<Span> HeadingLine() const;
  std::vector<Span> SeparatorLine() const;
  std::vector<Span> DataLine(const Row& row, bool current_row) const;

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<Column> columns_list_;
  int current_ = 0;
  int first_ = 1;
};

// The records of the data rows: `rows` records around the table's current record, which stands
// on row `current_row` (0-based) unless the table runs out above it; when it runs out below,
// records above fill the screen. Walks the table in its order and selection, reads each row's
// cells, and leaves the table on the record it was on.
// Returns the row the current record stands on; `out` is empty for an empty table.
int ReadRows(Table& table, const Layout& layout, int rows, int current_row, DateFormat format,
             const std::string& memo_text, std::vector<Row>* out);

}  // namespace grid
}  // namespace rostelle

#endif  // ROSTELLE_TABLEVIEW_GRID_H_
