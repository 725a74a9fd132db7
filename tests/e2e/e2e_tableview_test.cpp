// The table view through the real program: the columns it shows and keeps in VELR.INI, the keys
// that change them, the mouse with its separator and double-click rules, the vertical thumb, the
// window's placement across openings, and the record form following the grid.
#include <sstream>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"

namespace rostelle::e2e {
namespace {

// Drives the grid with keys, mouse, scroll bar and menu commands, and compares the state it logs
// with the records and settings prepared beforehand. A test makes its table with MakeRecords,
// writes the settings with Start, then calls WithView, which opens the grid, runs the commands and
// logs the final state. Columns and widths arrive as comma-separated lists, which the small text
// helpers take apart and put together. Calling WithView again without Start continues from the
// settings the last run saved.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(item);
  return out;
}

// The reverse of Split: LAST and FIRST become "LAST,FIRST", the form in which the log gives
// columns.
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : ",") + i;
  return out;
}

class TableViewTest : public ProgramTest {
 protected:
  // Sets the path alone. A test has to create the table and the settings itself before its first
  // run.
  void SetUp() override {
    ProgramTest::SetUp();
    table_ = (home_ / "velradd.dbf").string();
  }
  // The extra lines land in section ZUD because they follow its last key; each needs its own
  // newline.
  void Start(const std::string& more_settings = "") {
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n" + more_settings);
  }
  // `n` records with LAST L001.. in reverse record order, so that Last Name order differs.
  void MakeRecords(int n) {
    std::vector<Record> records;
    for (int i = 1; i <= n; ++i) {
      char last[8];
      // With n = 3, records 1, 2, 3 get L003, L002, L001. In general the name L followed by k
      // belongs to record n + 1 - k.
      std::snprintf(last, sizeof last, "L%03d", n + 1 - i);
      records.push_back({{"LAST", last}, {"FIRST", "F" + std::to_string(i)},
                         {"DATE", "19930704"}});
    }
    MakeTable(table_, kAddressBook, records);
  }
  // Opens the table view, runs `commands`, then logs the grid.
  RunResult WithView(std::vector<std::string> commands, const std::vector<std::string>& answers = {},
                     const std::vector<std::string>& before = {}) {
    commands.insert(commands.begin(), {"choose view 4201", "wait grid open=1 5000"});
    // Inserted second and so placed first: `before` runs ahead of the command that opens the grid.
    // The wait behind that command keeps the test's own commands from starting until the grid is
    // open.
    commands.insert(commands.begin(), before.begin(), before.end());
    // Adds one "grid" and one "status" line to those a test asks for, so two "grid" commands give
    // three lines.
    commands.push_back("grid");
    commands.push_back("status");
    return Run(commands, answers);
  }
  static std::string Last(const RunResult& r, const std::string& kind, const std::string& key) {
    std::vector<std::string> lines = Lines(r.log, kind);
    // A kind that was never logged gives a marker such as "<no grid>" instead of reading an empty
    // list.
    return lines.empty() ? "<no " + kind + ">" : Field(lines.back(), key);
  }
  std::string table_;
};

// Built from the layout, so the expected columns follow a change to it.
std::string AllFields() {
  std::vector<std::string> names;
  for (const FieldDescriptor& f : AddressBookLayout()) names.push_back(f.name);
  return Join(names);
}

TEST_F(TableViewTest, WithoutSavedColumnsEveryFieldIsAColumnAndNothingIsWritten) {
  MakeRecords(3);
  // No setting, zero, a word and a negative number must all be treated alike, as no saved columns.
  for (const char* saved : {"", "Table Columns=0\n", "Table Columns=abc\n", "Table Columns=-3\n"}) {
    Start(saved);
    RunResult r = WithView({"caption tableview"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Last(r, "grid", "columns"), AllFields()) << saved;
    EXPECT_EQ(Last(r, "grid", "rows"), "1,2,3");
    EXPECT_EQ(Last(r, "caption", "value"), "Table View of Velradd");
    EXPECT_EQ(Setting("ZUD", "Table Column 1"), "<missing>") << "opening writes no columns";
  }
}

// Two steps right from the first column make the third current, and the new field goes in before
// it.
TEST_F(TableViewTest, InsertBeforeTheCurrentColumnAndSaveTheList) {
  MakeRecords(3);
  Start();
  RunResult r = WithView({"key tableview 0 Right", "key tableview 0 Right",
                          "key tableview 0 Insert", "wait window caption=\"Available Fields\" found=1 5000",
                          "select active 6007 TOWN", "click active 1"});
  std::vector<std::string> columns = Split(Last(r, "grid", "columns"));
  ASSERT_GE(columns.size(), 4u);
  // Split counts from 0, so index 2 is the third column, saved as "Table Column 3".
  EXPECT_EQ(columns[2], "TOWN");
  EXPECT_EQ(columns[3], "MI") << "the old third column moves to the fourth";
  EXPECT_EQ(Last(r, "grid", "current"), "3") << "the new column is current";
  // The full list plus the inserted field. The last column, DATE, must have moved up to number 27
  // as well.
  EXPECT_EQ(Setting("ZUD", "Table Columns"), "27");
  EXPECT_EQ(Setting("ZUD", "Table Column 3"), "TOWN");
  EXPECT_EQ(Setting("ZUD", "Table Column 4"), "MI");
  EXPECT_EQ(Setting("ZUD", "Table Column 27"), "DATE");
}

TEST_F(TableViewTest, CancelAndOkWithoutAChoiceInsertNothing) {
  MakeRecords(2);
  Start("Table Columns=2\nTable Column 1=LAST\nTable Column 2=FIRST\n");
  // Two rounds with the field list: the first is cancelled, the second confirmed with nothing
  // selected.
  RunResult r = WithView({"key tableview 0 Insert", "click active 2", "key tableview 0 Insert",
                          "click active 1"});
  EXPECT_EQ(Last(r, "grid", "columns"), "LAST,FIRST");
  EXPECT_EQ(Setting("ZUD", "Table Columns"), "2");
}

TEST_F(TableViewTest, DeletingColumnsDownToNoneLeavesTheNextOpeningWithAllFields) {
  MakeRecords(2);
  // A saved name the table lacks is left out.
  Start("Table Columns=3\nTable Column 1=LAST\nTable Column 2=NOSUCH\nTable Column 3=FIRST\n");
  RunResult r = WithView({"grid", "key tableview 0 Ctrl+End", "key tableview 0 Delete", "grid",
                          "key tableview 0 Delete"});
  std::vector<std::string> grids = Lines(r.log, "grid");
  // Two lines asked for here and the closing one from WithView, which shows the grid after the
  // second Delete.
  ASSERT_EQ(grids.size(), 3u);
  EXPECT_EQ(Field(grids[0], "columns"), "LAST,FIRST");
  EXPECT_EQ(Field(grids[1], "columns"), "LAST") << "Del removes the current (last) column";
  EXPECT_EQ(Field(grids[2], "columns"), "");
  EXPECT_EQ(Setting("ZUD", "Table Columns"), "0");
  // Start is not called again: this run must read the count of 0 that the first one saved.
  RunResult again = WithView({});
  EXPECT_EQ(Last(again, "grid", "columns"), AllFields());
}

TEST_F(TableViewTest, ThePaintAfterDelReadsTheRowsAgain) {
  MakeRecords(3);
  // The record is only marked, so it remains among the rows until hiding is switched on.
  MarkDeleted(table_, {2});
  Start("Table Columns=2\nTable Column 1=LAST\nTable Column 2=FIRST\n");
  // Hide Deleted Records repaints the grid, which keeps the focus: that paint shows the change.
  RunResult r = WithView({"grid", "key tableview 0 Delete", "grid", "choose view 4204",
                          "focus"});
  std::vector<std::string> grids = Lines(r.log, "grid");
  // In order: the grid as opened, after Delete, and after the menu command.
  ASSERT_EQ(grids.size(), 3u);
  EXPECT_EQ(Field(grids[0], "rows"), "1,2,3");
  EXPECT_EQ(Field(grids[1], "columns"), "FIRST") << "Del removes the current (first) column";
  EXPECT_EQ(Field(grids[2], "rows"), "1,3") << "the deleted record is hidden at once";
  EXPECT_EQ(Last(r, "focus", "window"), "tableview");
}

// Works out click positions from the geometry the grid reports, so the test does not depend on a
// font. The first run only measures; the next two differ in the double-click time.
TEST_F(TableViewTest, ClicksFollowTheSeparatorRuleAndTellDoubleClicksByTime) {
  MakeRecords(4);
  Start("Table Columns=2\nTable Column 1=LAST\nTable Column 2=FIRST\n");
  // Learn the geometry first: cell size, margin and the first column's width.
  RunResult probe = WithView({});
  std::string cell = Last(probe, "grid", "cell");
  // The cell is given as width x height: "8x16" yields cw = 8 and ch = 16.
  int cw = std::stoi(cell.substr(0, cell.find('x')));
  int ch = std::stoi(cell.substr(cell.find('x') + 1));
  int margin = std::stoi(Last(probe, "grid", "margin"));
  int width1 = std::stoi(Split(Last(probe, "grid", "widths"))[0]);
  // Aims at the middle of a character cell, away from rounding at its edges. With 8x16 cells,
  // column 2 and row 3 give x = 2*8+4 = 20 and y = 3*16+8 = 56.
  auto at = [&](int column, int row) {
    return "mouse tableview " + std::to_string(column * cw + cw / 2) + " " +
           std::to_string(row * ch + ch / 2);
  };
  int line = margin + width1 + 1;  // the separator's vertical line
  // Column 2 on data row 1 (screen row 3), then the line on data row 3: the column stays.
  // A double-click time of 1 ms: these clicks are apart.
  RunResult r = WithView({at(line + 2, 3), "grid", at(line, 5), "grid", "focus"}, {},
                         {"doubleclicktime 1"});
  std::vector<std::string> grids = Lines(r.log, "grid");
  ASSERT_EQ(grids.size(), 3u);
  EXPECT_EQ(Field(grids[0], "current"), "2");
  EXPECT_EQ(Field(grids[0], "row"), "1");
  EXPECT_EQ(Field(grids[1], "current"), "2") << "a click on the line keeps the column";
  // Data rows count from 0 and start at screen row 2, so screen row 5 is data row 3, which holds
  // record 4.
  EXPECT_EQ(Field(grids[1], "row"), "3");
  EXPECT_EQ(Last(r, "focus", "window"), "tableview") << "clicks further apart only select";
  EXPECT_EQ(Last(r, "status", "text"), "Record         4 of         4");

  // 60000 ms is longer than the time a run may last, so two clicks on one spot count as a double
  // click however slow the machine is.
  RunResult twice = WithView({at(margin, 3), at(margin, 3), "focus"}, {},
                             {"doubleclicktime 60000"});
  EXPECT_EQ(Last(twice, "focus", "window"), "view") << "a double click hands the focus back";
  EXPECT_EQ(Last(twice, "status", "text"), "Record         2 of         4");
}

TEST_F(TableViewTest, TheThumbReleasedHalfWayGoesToTheMiddleOrdinal) {
  // In Last Name order the records run backwards: ordinal 1 is L001, record 200.
  MakeRecords(200);
  Start("LastIndex=         3\n");  // Last Name order
  RunResult r = WithView({"scroll tableview v thumbtrack 80", "status",
                          "scroll tableview v thumbposition 50", "text view 5010"});
  std::vector<std::string> status = Lines(r.log, "status");
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(Field(status[0], "text"), "Record       200 of       200")
      << "dragging the thumb does nothing (L001 is record 200)";
  EXPECT_EQ(Last(r, "text", "value"), "L100") << "ordinal 100 in Last Name order";
  // Half of 200 is ordinal 100, which is L100, and that name was given to record 200 + 1 - 100 =
  // 101.
  EXPECT_EQ(Field(status[1], "text"), "Record       101 of       200");
}

// Reaching either end is silent, while the second run shows that refused keys do beep.
TEST_F(TableViewTest, UpOnTheFirstAndDownOnTheLastStayWithoutABeep) {
  MakeRecords(3);
  Start();
  RunResult r = WithView({"key tableview 0 Up", "status", "key tableview 0 Ctrl+PgDn",
                          "key tableview 0 Down", "status", "key tableview 0 PgUp"});
  std::vector<std::string> status = Lines(r.log, "status");
  // The third status is the one WithView adds, taken after PgUp.
  ASSERT_EQ(status.size(), 3u);
  EXPECT_EQ(Field(status[0], "text"), "Record         1 of         3");
  EXPECT_EQ(Field(status[1], "text"), "Record         3 of         3");
  EXPECT_EQ(Field(status[2], "text"), "Record         1 of         3") << "PgUp stops at the top";
  EXPECT_TRUE(Lines(r.log, "messagebeep").empty());
  RunResult other = WithView({"key tableview 0 Q", "key tableview 0 Ctrl+Left"});
  EXPECT_EQ(Lines(other.log, "messagebeep").size(), 2u) << "an unknown key; Ctrl+Left at the first column";
}

// The grid must stay open and show its rows in the new order without being opened again.
TEST_F(TableViewTest, ASortCommandKeepsTheViewOpenWithTheNewOrder) {
  MakeRecords(3);
  Start();
  RunResult r = WithView({"grid", "choose view 4303", "grid"});
  std::vector<std::string> grids = Lines(r.log, "grid");
  ASSERT_EQ(grids.size(), 3u);
  EXPECT_EQ(Field(grids[0], "rows"), "1,2,3");
  EXPECT_EQ(Field(grids[1], "open"), "1");
  EXPECT_EQ(Field(grids[1], "rows"), "3,2,1") << "Last Name order: L001 is record 3";
}

TEST_F(TableViewTest, AMovedWindowReopensWhereItWasLeft) {
  MakeRecords(2);
  Start();
  // Waiting for open=0 before choosing the command again makes sure the second opening is a new
  // one. The four "grid" lines show the first opening, the moved window, the reopened one and the
  // closing query.
  RunResult r = WithView({"grid", "move tableview 100 120 600 250", "grid",
                          "syscommand tableview close", "wait grid open=0 5000",
                          "choose view 4201", "wait grid open=1 5000", "grid"});
  std::vector<std::string> grids = Lines(r.log, "grid");
  ASSERT_EQ(grids.size(), 4u);
  EXPECT_EQ(Field(grids[0], "placement"), "30,30,525,200") << "the first opening";
  // Without this check, a move that had no effect would let the two comparisons below pass.
  EXPECT_NE(Field(grids[1], "placement"), "30,30,525,200");
  EXPECT_EQ(Field(grids[2], "placement"), Field(grids[1], "placement"));
  EXPECT_EQ(Field(grids[3], "placement"), Field(grids[1], "placement"));
}

}  // namespace
}  // namespace rostelle::e2e
