// The record editing commands in the real program: New Record from the short view, Delete and
// Restore, Undo Record, Copy to New Record, Copy Field from Last Record, and typing past a
// field's width once the warning has been switched off in VELR.INI.
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/date.h"
#include "tables/layouts.h"

namespace rostelle::e2e {
namespace {

// Lines of a kind are counted on their own from 0, so n follows the order of the commands that log
// that kind: the second "text view" of a run is text 1 whatever stands between. A log that is too
// short gives a marker such as "<no text 2>" instead of an index out of range, and the failed
// comparison then names the line that did not come.
std::string Logged(const RunResult& r, const std::string& kind, std::size_t n,
                   const std::string& key) {
  std::vector<std::string> lines = Lines(r.log, kind);
  return n < lines.size() ? Field(lines[n], key) : "<no " + kind + " " + std::to_string(n) + ">";
}

// SetUp writes only the settings, so a test calls Make itself before it runs the program, and
// calls Settings again when it needs further keys.
class Editing : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The path has to be set before Settings runs, because Settings writes it into LastDbfName.
    table_ = (home_ / "velradd.dbf").string();
    Settings("");
  }
  // The extra text follows directly after LastDbfType, still under [ZUD], so a bare line such as
  // "Max Reached=0" becomes a key of that section. The type is fixed at 0 here while Make builds a
  // kAddressBook table; the two have to agree.
  void Settings(const std::string& more) {
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n" + more);
  }
  void Make(const std::vector<Record>& records) { MakeTable(table_, kAddressBook, records); }
  std::string table_;
};

TEST_F(Editing, NewRecordInTheShortViewOpensTheFullViewBlank) {
  // With this value the program starts in the short view, which the first "view" line confirms
  // with full=0.
  Settings("LastWinSize=         0\n");
  Make({{{"LAST", "Adams"}}});
  // The wait stands between the menu command and the second "view", so that the status and the two
  // boxes are read once the full view is up.
  RunResult r =
      Run({"view", "choose view 4105", "wait view full=1 5000", "view", "status", "text view 5010", "text view 5023"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Logged(r, "view", 0, "full"), "0");
  EXPECT_EQ(Logged(r, "view", 1, "full"), "1");
  // The status bar counts the blank record already, 2 of 2, although the file still holds one.
  EXPECT_EQ(Logged(r, "status", 0, "text"), "Record         2 of         2  is a new record");
  EXPECT_EQ(Logged(r, "text", 0, "value"), "");
  // No "Date Format" is written by this test, so the date box shows today in the American form.
  EXPECT_EQ(Logged(r, "text", 1, "value"), FormatDate(Today(), DateFormat::kAmerican));
  // The new record had today's date filled in, and that alone does not make it worth storing.
  EXPECT_EQ(RecordCount(table_), 1) << "an empty new record is not appended";
  // Settings is not called between the runs, so this start reads what the first run left behind.
  RunResult next = Run({"view"});
  EXPECT_EQ(Logged(next, "view", 0, "full"), "1") << "the next start opens the full view";
}

TEST_F(Editing, DeleteMarksAndRestoreUnmarksTheRecordInTheFile) {
  struct Case {
    const char* name;
    int presses;
    const char* flag;     // "_deleted" afterwards
    const char* caption;  // the button's caption afterwards
  } cases[] = {{"Delete", 1, "*", "Restore"}, {"Delete, Restore", 2, " ", "Delete"}};
  for (const Case& c : cases) {
    // The table is made again for each case, so a mark from the case before does not carry over.
    Make({{{"LAST", "Adams"}}, {{"LAST", "Brown"}}});
    // This moves to record 2, so the checks below can tell the current record from the first one.
    std::vector<std::string> commands = {"click view 8114"};
    // Even presses go through the menu and odd ones through the button: with two presses, i=0
    // chooses 4106 to delete and i=1 clicks 8116 to restore.
    for (int i = 0; i < c.presses; ++i) commands.push_back(i % 2 ? "click view 8116" : "choose view 4106");
    commands.push_back("text view 8116");
    commands.push_back("status");
    RunResult r = Run(commands);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(ReadRecord(table_, 2)["_deleted"], c.flag) << c.name;
    EXPECT_EQ(ReadRecord(table_, 1)["_deleted"], " ") << c.name;
    // The caption names what the next press would do, so a marked record shows "Restore".
    EXPECT_EQ(Logged(r, "text", 0, "value"), c.caption) << c.name;
    bool marked =
        Logged(r, "status", 0, "text").find("is marked for deletion") != std::string::npos;
    EXPECT_EQ(marked, c.presses == 1) << c.name;
  }
}

TEST_F(Editing, UndoRecordDiscardsTheEditsAndAnUnsavedNewRecord) {
  struct Case {
    const char* name;
    // The new record case types "Changed" into a second, unsaved record; undoing drops that record
    // and returns to record 1, which is why both cases share the same expectations.
    std::vector<std::string> before;  // commands ahead of the edit
  } cases[] = {{"edited record", {}}, {"new record", {"choose view 4105"}}};
  for (const Case& c : cases) {
    Make({{{"LAST", "Adams"}, {"FIRST", "Ann"}}});
    std::vector<std::string> commands = c.before;
    // Status and text are read straight after the undo. The click on 8119 then asks for a save,
    // and the count and LAST below show that nothing of the edit was left to write.
    for (const char* line :
         {"type view 5010 Changed", "choose view 4110", "status", "text view 5010", "click view 8119"}) {
      commands.push_back(line);
    }
    RunResult r = Run(commands);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(Logged(r, "status", 0, "text"), "Record         1 of         1") << c.name;
    EXPECT_EQ(Logged(r, "text", 0, "value"), "Adams") << c.name;
    EXPECT_EQ(RecordCount(table_), 1) << c.name;
    EXPECT_EQ(ReadRecord(table_, 1)["LAST"], "Adams") << c.name;
  }
}

// With no saved record to go back to, undo empties the form but stays on a new record, and saving
// that blank form adds nothing to the file.
TEST_F(Editing, UndoRecordOnAnEmptyTableKeepsABlankNewRecord) {
  Make({});
  RunResult r = Run({"type view 5010 Typed", "choose view 4110", "status", "text view 5010", "click view 8119"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(Logged(r, "status", 0, "text").find("is a new record"), std::string::npos)
      << Logged(r, "status", 0, "text");
  EXPECT_EQ(Logged(r, "text", 0, "value"), "");
  EXPECT_EQ(RecordCount(table_), 0);
}

TEST_F(Editing, CopyToNewRecordAppendsACopyOnSave) {
  Make({{{"LAST", "Adams"}, {"FIRST", "Ann"}, {"COMPANY", "Acme"}, {"DATE", "19930704"}}});
  // The country is typed but not saved before the copy is asked for; finding it in record 1
  // afterwards shows that the copy command saved the form first.
  RunResult r = Run({"type view 5022 Widgetland", "choose view 4111", "status", "click view 8119"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Logged(r, "status", 0, "text"), "Record         2 of         2  is a new record");
  ASSERT_EQ(RecordCount(table_), 2);
  Record first = ReadRecord(table_, 1);
  Record copy = ReadRecord(table_, 2);
  EXPECT_EQ(first["COUNTRY"], "Widgetland") << "the form is saved first";
  // LIST2 is not given to Make, so the comparison also covers a field left at its default.
  for (const char* field : {"LAST", "FIRST", "COMPANY", "COUNTRY", "LIST2", "DATE"}) {
    EXPECT_EQ(copy[field], first[field]) << field;
  }
  // The loop would also pass if both dates had changed together. The literal rules that out, and
  // shows that a copy keeps its date where a blank new record gets today's.
  EXPECT_EQ(copy["DATE"], "19930704");
}

TEST_F(Editing, CopyFieldFromLastRecordFillsOnlyTheFocusedField) {
  Make({{{"LAST", "Adams"}, {"COMPANY", "First Co"}},
        {{"LAST", "Brown"}, {"COMPANY", "Second Co"}}});
  // Typing an empty text into 5010 puts the focus there without entering anything, and the copy
  // command works on the focused field. The two saved records differ in LAST and COMPANY, so the
  // value shows which one it came from.
  RunResult r = Run({"click view 8111", "choose view 4105", "type view 5010 ", "choose view 4112", "text view 5010",
                     "text view 5006", "click view 8119"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Logged(r, "text", 0, "value"), "Brown") << "from the last record, not the first";
  EXPECT_EQ(Logged(r, "text", 1, "value"), "") << "other fields untouched";
  ASSERT_EQ(RecordCount(table_), 3);
  EXPECT_EQ(ReadRecord(table_, 3)["LAST"], "Brown");
  EXPECT_EQ(ReadRecord(table_, 3)["COMPANY"], "");
}

TEST_F(Editing, TypingPastTheWidthWithTheWarningOffShowsNoBox) {
  Settings("Max Reached=0\n");
  Make({{{"LAST", "Adams"}}});
  // The 13 letters fill the box exactly, so the single X is the first key over the limit.
  RunResult r = Run({"type view 5008 ABCDEFGHIJKLM", "key view 5008 X", "text view 5008"});
  EXPECT_EQ(r.status, 0) << "no dialog waits for an answer";
  EXPECT_EQ(Logged(r, "text", 0, "value"), "ABCDEFGHIJKLM") << "the 14th character is refused";
  EXPECT_EQ(Setting("ZUD", "Max Reached"), "0");
}

// The mailing name of a new record follows the name boxes as each is left, replacing what was
// typed into it by hand; a saved record's mailing name is never composed again.
TEST_F(Editing, TheMailingNameOfANewRecordIsComposedAsTheNameBoxesAreLeft) {
  // This mailing name could not come from the record's name boxes, which hold no title or first
  // name, so composing it again would show.
  Make({{{"LAST", "Adams"}, {"MAIL_NAME", "Dr A Adams"}, {"DATE", "19930704"}}});
  // Typing replaces what a box holds, so entering Smith a second time changes no name; what
  // composes the mailing name is the move from 5010 to 5011. The same move is then repeated on
  // record 1, after the new record has been saved.
  RunResult r = Run({"click view 8115", "type view 5007 Mr", "type view 5008 John",
                     "type view 5009 Q", "type view 5010 Smith", "type view 5011 Jr",
                     "type view 5012 Hand typed", "text view 5012", "type view 5010 Smith",
                     "setfocus view 5011", "text view 5012", "type view 5013 Acme",
                     "click view 8119", "click view 8111", "type view 5010 Adamson",
                     "setfocus view 5011", "text view 5012", "click view 8119"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Logged(r, "text", 0, "value"), "Hand typed");
  EXPECT_EQ(Logged(r, "text", 1, "value"), "Mr John Q Smith Jr") << "leaving Last composes it";
  EXPECT_EQ(Logged(r, "text", 2, "value"), "Dr A Adams") << "a saved record keeps its name";
  ASSERT_EQ(RecordCount(table_), 2);
  EXPECT_EQ(ReadRecord(table_, 2)["MAIL_NAME"], "Mr John Q Smith Jr");
  EXPECT_EQ(ReadRecord(table_, 1)["MAIL_NAME"], "Dr A Adams");
  // The changed last name is stored, so the mailing name stayed as it was despite a real edit.
  EXPECT_EQ(ReadRecord(table_, 1)["LAST"], "Adamson");
}

// Copy through the system clipboard: a selection goes as it is, without a dialog or a save; no
// selection saves the form and offers the record text, all of it selected; Cancel leaves the
// clipboard as it was.
TEST_F(Editing, CopyTakesTheSelectionOrOffersTheRecordText) {
  Make({{{"MR_MS", "Mr."}, {"FIRST", "John"}, {"LAST", "Smith"}, {"ADDRESS1", "1 High Street"},
         {"TOWN", "Leeds"}, {"POSTCODE", "LS1"}, {"DATE", "19930704"}}});
  // Positions 0 to 3 of "Smith" select "Smi", the end not included, and 1 to 1 selects nothing.
  // After a copy command without a selection, the lines that follow act on the open dialog until
  // button 2 or 1 closes it.
  RunResult r = Run({"selecttext view 5010 0 3", "choose view 4103", "clipboard",
                     "window caption=\"Copy to Clipboard\"",
                     // Nothing selected: the dialog, then Cancel.
                     "type view 5022 Albion", "selecttext view 5010 1 1", "choose view 4103",
                     "text active 5910", "click active 2", "clipboard",
                     // Again, and Copy.
                     "selecttext view 5010 1 1", "choose view 4103", "click active 1",
                     "clipboard"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> clip = Lines(r.log, "clipboard");
  ASSERT_EQ(clip.size(), 3u);
  EXPECT_EQ(Field(clip[0], "text"), "Smi") << "the selection alone";
  EXPECT_EQ(Logged(r, "window", 0, "found"), "0") << "no dialog for a selection";
  std::string shown = Logged(r, "text", 0, "value");
  EXPECT_NE(shown.find("Mr. John Smith"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Albion"), std::string::npos) << "the form is saved first: " << shown;
  EXPECT_EQ(Field(clip[1], "text"), "Smi") << "Cancel leaves the clipboard alone";
  std::string copied = Field(clip[2], "text");
  // Town and postcode share a line in the record text, two blanks apart.
  EXPECT_NE(copied.find("Leeds  LS1"), std::string::npos) << copied;
  EXPECT_NE(copied.find("Albion"), std::string::npos) << copied;
  // Save is not clicked in this run, so the copy command itself wrote the country to the file.
  EXPECT_EQ(ReadRecord(table_, 1)["COUNTRY"], "Albion");
}

}  // namespace
}  // namespace rostelle::e2e
