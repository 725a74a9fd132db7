// Find and Find Next in the real program: the Find dialog typed into and pressed as the user
// does, the record view's status bar showing which record became current, and the messages the
// program showed (answered and logged by the automation seam).
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"

namespace rostelle::e2e {
namespace {

enum class Place { kNone, kAnywhere, kAtBeginning };  // kNone: the radios are not touched
enum class Case { kIgnore, kExact };

// One filling-in of the Find dialog. An empty {} leaves both pointers null, so such a value must
// not be passed to FindLines, which builds strings from them.
struct FindInput {
  const char* field;  // an entry of the field list
  const char* text;   // typed as key presses
  Place place;
  Case match_case;
};

// The lines of one Find up to pressing its Find button (the dialog is open after the first).
std::vector<std::string> FindLines(const FindInput& in) {
  // The wait lets the dialog open before the lines that address the active window. The field name
  // is put in quotes because an entry such as "< All Fields >" holds blanks, and Match Case is set
  // either way rather than left as found.
  std::vector<std::string> lines = {
      "choose view 4107", "wait window caption=Find found=1 5000",
      std::string("select active 6001 \"") + in.field + "\"",
      "type active 5801 " + Quoted(in.text),
      std::string("check active 8201 ") + (in.match_case == Case::kExact ? "1" : "0")};
  // The cases below leave the radios alone for date, flag and all-fields searches, and choose one
  // for the text fields.
  if (in.place == Place::kAnywhere) lines.push_back("click active 8202");
  if (in.place == Place::kAtBeginning) lines.push_back("click active 8203");
  // The button press has to stay the last line: a cancelled Find is made by overwriting it.
  lines.push_back("click active 1");
  return lines;
}

constexpr const char* kNoMore = "No more records found";

// Five Address Book records; record 1 is current at start-up.
class Find : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    table_ = (home_ / "velradd.dbf").string();
    Make();
  }
  // The table anew, without the order files an earlier run built.
  void Make() {
    // The table lies in this directory, so the directory is created again before MakeTable writes
    // to it. Whatever else a test needs there has to be written after Make.
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    // The searches depend on these values. "smith" is inside LAST in records 2, 3 and 5 and at its
    // beginning in 3 and 5; record 4 has it in TOWN alone, in capitals. COMPANY is blank in 3 and
    // 5, and record 2 alone is dated 4 July 1993.
    MakeTable(table_, kAddressBook,
              {{{"FIRST", "Ann"}, {"LAST", "Adams"}, {"COMPANY", "Acme"}, {"TOWN", "Leeds"},
                {"LIST1", "T"}, {"DATE", "19930101"}},
               {{"LAST", "Goldsmith"}, {"COMPANY", "Gold Co"}, {"TOWN", "York"},
                {"DATE", "19930704"}},
               {{"LAST", "Smithers"}, {"TOWN", "Hull"}, {"DATE", "19930101"}},
               {{"LAST", "Brown"}, {"COMPANY", "Big"}, {"TOWN", "SMITH"}, {"DATE", "19930101"}},
               {{"LAST", "Smith"}, {"TOWN", "Bath"}, {"DATE", "19930101"}}});
  }
  void Settings(const std::string& more) {
    // Further [ZUD] keys have to come first in the extra text, because a section header in it, as
    // for List1Name, takes the keys that follow out of [ZUD].
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n" + more);
  }
  std::string table_;
};

TEST_F(Find, OneFindMakesTheFirstMatchingRecordCurrentOrSaysNothingMatched) {
  struct Row {
    const char* what;
    FindInput in;
    // A failed Find leaves record 1 current, but 1 can also be a match, since Find starts at the
    // first record even when that is the current one: "ann adams" gives 1 without a message,
    // "Friends" gives 1 with one.
    int shown;              // the record current afterwards
    const char* box;        // the message shown, "" for none
    // The $ asks whether the left text occurs in the right one, while = compares from the
    // beginning, so LAST="smith" also accepts Smithers. Ignoring case puts upper() around both
    // sides. A double quote inside typed text is doubled, which keeps .OR. part of the literal; a
    // lone one becomes chr(34), and two alone ask for an empty field.
    const char* condition;  // the field search's condition ("" for all fields: none is built)
  } rows[] = {
      {"anywhere finds the name inside", {"LAST", "smith", Place::kAnywhere, Case::kIgnore}, 2, "", R"(upper("smith")$upper(LAST))"},
      {"at beginning skips it", {"LAST", "smith", Place::kAtBeginning, Case::kIgnore}, 3, "", R"(upper(LAST)=upper("smith"))"},
      {"two quotes find a blank company", {"COMPANY", "\"\"", Place::kAnywhere, Case::kIgnore},
       3, "", "empty(COMPANY)"},
      {"Match Case on, anywhere", {"TOWN", "Smith", Place::kAnywhere, Case::kExact}, 1,
       "Find: No more records found", R"("Smith"$TOWN)"},
      {"Match Case on, at beginning", {"TOWN", "Smith", Place::kAtBeginning, Case::kExact}, 1,
       "Find: No more records found", R"(TOWN="Smith")"},
      {"Match Case off, anywhere", {"TOWN", "Smith", Place::kAnywhere, Case::kIgnore}, 4, "",
       R"(upper("Smith")$upper(TOWN))"},
      {"Match Case off, at beginning", {"TOWN", "Smith", Place::kAtBeginning, Case::kIgnore}, 4,
       "", R"(upper(TOWN)=upper("Smith"))"},
      {"a British date", {"DATE", "04/07/93", Place::kNone, Case::kIgnore}, 2, "",
       R"(DATE=ctod("04/07/93"))"},
      {"a British date no record has", {"DATE", "07/04/93", Place::kNone, Case::kIgnore}, 1,
       "Find: No more records found", R"(DATE=ctod("07/04/93"))"},
      {"all fields with Match Case", {"< All Fields >", "mith", Place::kNone, Case::kExact},
       2, "", ""},
      {"all fields: first and last name joined by one blank",
       {"< All Fields >", "ann adams", Place::kNone, Case::kIgnore}, 1, "", ""},
      {"all fields: a sublist's name is not in the record text",
       {"< All Fields >", "Friends", Place::kNone, Case::kIgnore}, 1,
       "Find: No more records found", ""},
      {"a flag field", {"LIST1", "t", Place::kNone, Case::kIgnore}, 1, "", "LIST1=.t."},
      {"typed condition syntax is only text",
       {"LAST", "\") .OR. .T. .OR. (\"", Place::kAnywhere, Case::kIgnore}, 1,
       "Find: No more records found", R"(upper(""") .OR. .T. .OR. (""")$upper(LAST))"},
      {"one double quote", {"COMPANY", "\"", Place::kAnywhere, Case::kIgnore}, 1,
       "Find: No more records found", "chr(34)$COMPANY"},
  };
  // The rows share the table made in SetUp, as a Find changes no record; the settings are written
  // again for each run.
  for (const Row& row : rows) {
    // Format 2 puts the day first: 04/07/93 is 4 July, which record 2 has, and 07/04/93 is 7
    // April, which no record has.
    Settings("Date Format=2\n[ZUD LIST NAMES VELRADD]\nList1Name=Friends\n");
    std::vector<std::string> commands = FindLines(row.in);
    // The wait keeps the commands that read the record view back until the Find dialog has closed.
    commands.insert(commands.end(),
                    {"wait window caption=Find found=0 5000", "status", "popup view 1",
                     "menu view 4108", "state view 8120", "selection",
                     "text view 8204"});
    RunResult r = Run(commands);
    EXPECT_EQ(r.status, 0) << row.what;
    EXPECT_EQ(RecordsShown(r), std::vector<int>{row.shown}) << row.what;
    std::vector<std::string> boxes = MessageBoxes(r);
    // Whole lists are compared, so a message that was not expected, or a second one, fails the row
    // as well.
    EXPECT_EQ(boxes, std::string(row.box).empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{row.box})
        << row.what;
    std::vector<std::string> menu = Lines(r.log, "menu");
    ASSERT_EQ(menu.size(), 1u) << row.what;
    EXPECT_EQ(Field(menu[0], "grayed"), std::string(row.box).empty() ? "0" : "1")
        << row.what << ": Find Next is enabled only after a Find that found a record";
    ASSERT_EQ(Lines(r.log, "state").size(), 1u) << row.what;
    EXPECT_EQ(Field(Lines(r.log, "state")[0], "enabled"), std::string(row.box).empty() ? "1" : "0")
        << row.what << ": so is the Find Next button";
    ASSERT_EQ(Lines(r.log, "selection").size(), 1u) << row.what;
    // The condition is checked for failed searches too: it stays as built even when no record met
    // it.
    EXPECT_EQ(Field(Lines(r.log, "selection")[0], "condition"), row.condition) << row.what;
    // The name is on the screen in each row, so the "Friends" row fails to find it because the
    // search covers the record's text and not the labels.
    EXPECT_EQ(Field(Lines(r.log, "text")[0], "value"), "Friends") << "the sublist's name";
  }
}

TEST_F(Find, AnInvalidBritishDateKeepsTheDialogOpenWithItsMessage) {
  Settings("Date Format=2\n");
  // Day first, this is 31 February, a day that does not exist. The lines include the press of
  // Find, so the message comes up before the commands added below.
  std::vector<std::string> commands = FindLines({"DATE", "31/02/93", Place::kNone, Case::kIgnore});
  // The first two commands run with the dialog still open, which is how its presence and its text
  // can be read; button 2 then closes it so that the record view can be checked.
  commands.insert(commands.end(), {"window caption=Find", "text active 5801", "click active 2",
                                   "wait window caption=Find found=0 5000", "status",
                                   "popup view 1", "menu view 4108"});
  RunResult r = Run(commands);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(Lines(r.log, "MessageBox").size(), 1u);
  // The logged line is taken whole because the icon is checked along with the caption and text.
  const std::string box = Lines(r.log, "MessageBox")[0];
  EXPECT_EQ(Field(box, "caption"), "Error: Find");
  EXPECT_EQ(Field(box, "text"), "You must enter a date");
  EXPECT_EQ(Field(box, "icon"), "information");
  ASSERT_EQ(Lines(r.log, "window").size(), 1u);
  EXPECT_EQ(Field(Lines(r.log, "window")[0], "found"), "1") << "the dialog stays open";
  EXPECT_EQ(Field(Lines(r.log, "text")[0], "value"), "31/02/93") << "with the text as typed";
  EXPECT_EQ(RecordsShown(r), std::vector<int>{1}) << "nothing was searched";
  // A search that did not run leaves Find Next as it was at the start, disabled.
  EXPECT_EQ(Field(Lines(r.log, "menu")[0], "grayed"), "1");
}

// A walk of Finds and Find Nexts; the record current after each step, and the messages shown.
TEST_F(Find, FindNextContinuesAndNeverShowsHiddenRecords) {
  enum class Step { kFind, kNext, kCancelledFind };
  struct Move {
    Step step;
    FindInput in;  // for kFind and kCancelledFind
  };
  // The three searches match different records: 2, 3 and 5 here, 3 and 5 at the beginning, and 2
  // to 5 over all fields, where record 4 comes in through its town.
  const FindInput smith_anywhere{"LAST", "smith", Place::kAnywhere, Case::kIgnore};
  const FindInput smith_beginning{"LAST", "smith", Place::kAtBeginning, Case::kIgnore};
  const FindInput all_fields{"< All Fields >", "Smith", Place::kNone, Case::kIgnore};
  const std::vector<std::string> hide_deleted = {"choose view 4204"};
  // Select the records whose company is blank: 3 and 5.
  const std::vector<std::string> blank_company = {
      "choose view 4202", "wait state active 8011 visible=1 5000", "select active 6002 COMPANY",
      "type active 5802 " + Quoted("\"\""), "click active 1",
      "wait window \"caption=Select Records\" found=0 5000"};
  struct Scenario {
    const char* what;
    // Numbers of the records marked as deleted in the file before the program starts.
    std::vector<int> marked;
    std::vector<std::string> before;
    std::vector<Move> moves;
    // A move that finds nothing repeats the number before it. With 2 and 5 marked and hidden,
    // "smith" anywhere leaves record 3 alone, so Find and Find Next give 3, 3.
    std::vector<int> shown;  // after each move
    std::vector<std::string> boxes;
    // Running out of matches in Find Next keeps the search alive, whereas a Find without a match
    // ends it; hence the "0" in the last scenario, where York is in hidden record 2.
    const char* find_active = "1";  // afterwards: Find Next stays enabled after Find Next
  } scenarios[] = {
      {"to the last match, then stays put",
       {},
       {},
       {{Step::kFind, smith_beginning}, {Step::kNext, {}}, {Step::kNext, {}}},
       {3, 5, 5},
       {"Find Next: No more records found"}},
      {"all fields, to the end and no wrap-around",
       {},
       {},
       {{Step::kFind, all_fields}, {Step::kNext, {}}, {Step::kNext, {}}, {Step::kNext, {}},
        {Step::kNext, {}}},
       {2, 3, 4, 5, 5},
       {"Find Next: No more records found"}},
      {"after a cancelled Find the previous search goes on",
       {},
       {},
       {{Step::kFind, smith_anywhere},
        {Step::kCancelledFind, {"TOWN", "Leeds", Place::kAnywhere, Case::kExact}},
        {Step::kNext, {}}},
       {2, 2, 3},
       {}},
      {"Hide Deleted hides a marked match from Find and Find Next",
       {2, 5},
       hide_deleted,
       {{Step::kFind, smith_anywhere}, {Step::kNext, {}}},
       {3, 3},
       {"Find Next: No more records found"}},
      {"marked records are found while they are shown",
       {2, 5},
       {},
       {{Step::kFind, smith_anywhere}, {Step::kNext, {}}, {Step::kNext, {}}},
       {2, 3, 5},
       {}},
      {"a selection hides the records outside it",
       {},
       blank_company,
       {{Step::kFind, smith_anywhere}, {Step::kNext, {}}, {Step::kNext, {}}},
       {3, 5, 5},
       {"Find Next: No more records found"}},
      {"a Find that matches only hidden records finds nothing",
       {},
       blank_company,
       {{Step::kFind, {"TOWN", "york", Place::kAnywhere, Case::kIgnore}}},
       {3},
       {"Find: No more records found"},
       "0"},
  };
  for (const Scenario& s : scenarios) {
    // Make empties the directory, so it goes before the settings and the marks; MarkDeleted also
    // needs the new table to be there.
    Make();
    Settings("");
    MarkDeleted(table_, s.marked);
    std::vector<std::string> commands = s.before;
    for (const Move& m : s.moves) {
      // Find Next opens no dialog and its input is empty, so it must not go through FindLines.
      if (m.step == Step::kNext) {
        commands.push_back("choose view 4108");
      } else {
        std::vector<std::string> lines = FindLines(m.in);
        // The dialog is filled in completely and then cancelled. Had its Leeds search been kept,
        // the next Find Next could not reach record 3, whose town is Hull.
        if (m.step == Step::kCancelledFind) lines.back() = "click active 2";
        commands.insert(commands.end(), lines.begin(), lines.end());
        commands.push_back("wait window caption=Find found=0 5000");
      }
      // One status line after each move gives RecordsShown one number per move, to be compared
      // with shown in order.
      commands.push_back("status");
    }
    commands.push_back("selection");
    RunResult r = Run(commands);
    EXPECT_EQ(r.status, 0) << s.what;
    EXPECT_EQ(RecordsShown(r), s.shown) << s.what;
    EXPECT_EQ(MessageBoxes(r), s.boxes) << s.what;
    ASSERT_EQ(Lines(r.log, "selection").size(), 1u) << s.what;
    EXPECT_EQ(Field(Lines(r.log, "selection")[0], "find"), s.find_active) << s.what;
  }
}

}  // namespace
}  // namespace rostelle::e2e
