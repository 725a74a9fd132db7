// The grid without its window: which column a click selects, which columns are visible and how
// they scroll, the colours of the cells, the cell texts, and the rows read around the current
// record in the table's order and selection.
#include "tableview/grid.h"

#include <gtest/gtest.h>

#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle::grid {
namespace {

// Checks the grid in two halves. The layout and cell tests build columns by hand or from a literal
// field list and need no table, while GridRows creates a real table of ten records in a temporary
// directory and compares the record numbers ReadRows returns. Col sets only the natural width, so
// the expected positions follow directly from the widths given in each test.
Column Col(const std::string& name, int width, FieldType type = FieldType::kCharacter) {
  Column c;
  c.field = name;
  c.natural = width;
  c.type = type;
  return c;
}

// Widths 5, 3, 4 in 40 cells: used 5+3+4+2*3 = 18, margin 11. Column 1 is 11-15, its separator
// 16-18 with the line at 17; column 2 is 19-21, line at 23; column 3 is 25-28.
Layout ThreeColumns() {
  Layout l;
  l.SetArea(10, 40);
  l.fields() = {Col("A", 5), Col("B", 3), Col("C", 4)};
  l.SetCurrent(2);
  return l;
}

TEST(GridLayout, ClickFindsTheColumnByTheSeparatorRule) {
  // The cases cover the area left of the margin, both edges of the columns, and each of the three
  // cells of both separators.
  Layout l = ThreeColumns();
  ASSERT_EQ(l.LeftMargin(), 11);
  struct Case {
    int x, column;
  } cases[] = {{0, 1},  {11, 1}, {15, 1}, {16, 1}, {17, 2 /* on the line: current stays */},
               {18, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 3}, {28, 3}, {39, 3}};
  for (const Case& c : cases) EXPECT_EQ(l.ColumnAt(c.x), c.column) << "x=" << c.x;
  // Column 2 was current before, so the same click at 23 could not show whether the answer came
  // from the column or from the line rule.
  l.SetCurrent(1);
  EXPECT_EQ(l.ColumnAt(23), 1) << "a click on a line keeps whichever column is current";
}

TEST(GridLayout, ColumnsScrollToKeepTheCurrentOneVisible) {
  Layout l;
  l.SetArea(10, 12);  // room for two columns of 4 and a separator, not three
  l.fields() = {Col("A", 4), Col("B", 4), Col("C", 4), Col("D", 4)};
  l.SetCurrent(1);
  EXPECT_EQ(l.first_visible(), 1);
  EXPECT_EQ(l.last_visible(), 2);
  EXPECT_FALSE(l.ScrollLeft()) << "the first column is visible";
  // Columns 3 and 4 need 4 + 3 + 4 = 11 of the 12 cells, so the view has to move two columns to
  // the right.
  l.SetCurrent(4);
  EXPECT_EQ(l.first_visible(), 3);
  EXPECT_EQ(l.last_visible(), 4);
  EXPECT_FALSE(l.ScrollRight()) << "the last column is visible";
  // The view goes from columns 3-4 to 2-3, which leaves column 4 outside and pulls the current one
  // back to 3.
  EXPECT_TRUE(l.ScrollLeft());
  EXPECT_EQ(l.first_visible(), 2);
  EXPECT_EQ(l.current(), 3) << "the current column stays among the visible ones";
  // The current column 3 and the first visible column 2 both point past the single column left
  // until Clamp runs.
  l.fields().resize(1);
  l.Clamp();
  EXPECT_EQ(l.current(), 1);
  l.fields().clear();
  l.Clamp();
  EXPECT_EQ(l.current(), 0);
  EXPECT_EQ(l.ColumnAt(5), 0);
  EXPECT_TRUE(l.HeadingLine().empty());
}

TEST(GridLayout, LinesCarryTheSeparatorsAndTheColourPairs) {
  Layout l;
  l.SetArea(5, 11);  // exactly 4 + 3 + 4: no margin
  l.fields() = {Col("NAME", 4), Col("SUM", 4, FieldType::kNumeric)};
  l.SetCurrent(2);
  std::vector<Span> heading = l.HeadingLine();
  // Column, separator, column: index 2 is therefore the second column in the data lines below as
  // well.
  ASSERT_EQ(heading.size(), 3u);
  EXPECT_EQ(heading[1].text, " \xB3 ");
  EXPECT_EQ(heading[2].text, "SUM ");
  std::vector<Span> rule = l.SeparatorLine();
  ASSERT_EQ(rule.size(), 1u);
  EXPECT_EQ(rule[0].text, "\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4");

  // Record 7 with its two texts and, in the same order, the flags saying which are negative.
  Row row{7, {"Ann", "  -2"}, {false, true}};
  std::vector<Span> current = l.DataLine(row, true);
  EXPECT_EQ(current[0].colour, CellColour::kPlain);
  EXPECT_EQ(current[2].colour, CellColour::kCurrentNegative);
  std::vector<Span> other = l.DataLine(row, false);
  EXPECT_EQ(other[2].colour, CellColour::kNegative);
  l.SetCurrent(1);
  EXPECT_EQ(l.DataLine(row, true)[0].colour, CellColour::kCurrent);
  // An explicit width takes the place of the natural one, here 2 instead of 4.
  l.fields()[0].explicit_width = 2;
  EXPECT_EQ(l.DataLine(row, false)[0].text, "An") << "a narrowed column cuts its text";
}

TEST(GridCells, TextsByFieldType) {
  const FieldList fields = {{"NAME", FieldType::kCharacter, 6, 0},
                            {"WHEN", FieldType::kDate, 8, 0},
                            {"OK", FieldType::kLogical, 1, 0},
                            {"NOTE", FieldType::kMemo, 10, 0}};
  Column name, when, ok, note;
  ASSERT_TRUE(MakeColumn(fields, "NAME", DateFormat::kAmerican, &name));
  ASSERT_TRUE(MakeColumn(fields, "WHEN", DateFormat::kAmerican, &when));
  ASSERT_TRUE(MakeColumn(fields, "OK", DateFormat::kAmerican, &ok));
  ASSERT_TRUE(MakeColumn(fields, "NOTE", DateFormat::kAmerican, &note));
  // The failed call reuses `name`, and the next check shows that it kept the width found before.
  EXPECT_FALSE(MakeColumn(fields, "MISSING", DateFormat::kAmerican, &name));
  EXPECT_EQ(name.natural, 6);
  EXPECT_EQ(ok.natural, 2) << "the heading is wider than T or F";
  EXPECT_EQ(note.natural, kMemoWidth);
  const std::string memo = "  <Memo>  ";
  // Character fields keep their trailing blanks; cutting and padding are left to the drawing of
  // the line.
  EXPECT_EQ(CellText(name, "Ann   ", DateFormat::kAmerican, memo), "Ann   ");
  EXPECT_EQ(CellText(when, "20240229", DateFormat::kAmerican, memo), "02/29/24");
  EXPECT_EQ(CellText(when, "        ", DateFormat::kAmerican, memo), "  /  /  ");
  EXPECT_EQ(CellText(ok, "T", DateFormat::kAmerican, memo), "T");
  // Whatever is not T or Y in either case shows as F, so an undecided value does too.
  EXPECT_EQ(CellText(ok, "?", DateFormat::kAmerican, memo), "F");
  EXPECT_EQ(CellText(note, "         1", DateFormat::kAmerican, memo), memo);
}

// Ten records named R1 to R10, so a record number also tells the name, under a layout of one
// column.
class GridRows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = dir_.File("rows.dbf");
    ASSERT_TRUE(Table::Create(path, {{"NAME", FieldType::kCharacter, 4, 0}}));
    ASSERT_TRUE(table_.Open(path, OpenMode::kShared, Access::kReadWrite));
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(table_.AppendBlank());
      ASSERT_TRUE(table_.PutText(1, "R" + std::to_string(i)));
    }
    // Seven rows less the two for the headings leave five.
    layout_.SetArea(7, 20);  // five data rows
    Column c;
    ASSERT_TRUE(MakeColumn(table_.Structure(), "NAME", DateFormat::kAmerican, &c));
    layout_.fields() = {c};
    layout_.SetCurrent(1);
  }
  // Places the table on `current`, asks for it on data row `row`, and returns the record numbers
  // read, with the row it really got in *at. The table must not have moved afterwards.
  std::vector<uint32_t> Read(uint32_t current, int row, int* at) {
    table_.GoTo(current);
    std::vector<Row> rows;
    *at = ReadRows(table_, layout_, layout_.data_rows(), row, DateFormat::kAmerican, "", &rows);
    EXPECT_EQ(table_.RecordNumber(), current) << "the table stays on its record";
    std::vector<uint32_t> out;
    for (const Row& r : rows) out.push_back(r.recno);
    return out;
  }
  testing::TempDir dir_;
  Table table_;
  Layout layout_;
};

TEST_F(GridRows, TheCurrentRecordStandsOnItsRowUnlessTheTableEnds) {
  int at = 0;
  EXPECT_EQ(Read(5, 2, &at), (std::vector<uint32_t>{3, 4, 5, 6, 7}));
  EXPECT_EQ(at, 2);
  // Row 3 would need three records above, but record 2 has one, so it stands on row 1 and the rest
  // is filled from below.
  EXPECT_EQ(Read(2, 3, &at), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(at, 1) << "only one record above the second";
  EXPECT_EQ(Read(10, 1, &at), (std::vector<uint32_t>{6, 7, 8, 9, 10}))
      << "the end of the table: the screen fills from above";
  EXPECT_EQ(at, 4);
  // Only record 10 lies below, so three rows are added above and the current record slides from
  // row 0 to row 3.
  EXPECT_EQ(Read(9, 0, &at), (std::vector<uint32_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(at, 3);
  EXPECT_EQ(Read(5, 99, &at), (std::vector<uint32_t>{1, 2, 3, 4, 5})) << "row limited to the screen";
}

TEST_F(GridRows, HiddenRecordsAreNoRows) {
  // The name starts at the second byte of the record, hence the offset of 1. Two characters are
  // enough to single out R4.
  table_.SetFilter([](std::string_view record) { return record.substr(1, 2) != "R4"; });
  int at = 0;
  // Two rows above record 5 are now 3 and 2, because the walk passes over 4 without spending a row
  // on it.
  EXPECT_EQ(Read(5, 2, &at), (std::vector<uint32_t>{2, 3, 5, 6, 7}));
  table_.SetFilter(nullptr);
}

}  // namespace
}  // namespace rostelle::grid
