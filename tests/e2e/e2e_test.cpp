// The real program, headless, driven through the automation seam (answers and commands):
// which table it chooses at start-up and what it says when it must recover, what the record
// view shows in its status bar, what its commands write to the table and to VELR.INI, and how
// it ends.
#include <QImage>
#include <filesystem>
#include <fstream>

#include "base/profile.h"
#include "e2e/e2e_support.h"
#include "tables/date.h"
#include "tables/layouts.h"

namespace rostelle::e2e {
namespace {

namespace fs = std::filesystem;

// Counts the logged status lines from 0 in the order the commands ran. An index past the end
// yields a placeholder text, so a missing line shows up as a readable failed comparison and not as
// a read outside the vector.
std::string Status(const RunResult& r, std::size_t n) {
  std::vector<std::string> lines = Lines(r.log, "status");
  return n < lines.size() ? Field(lines[n], "text") : "<no status " + std::to_string(n) + ">";
}

std::vector<std::string> Boxes(const RunResult& r) { return Lines(r.log, "MessageBox"); }

// The message boxes other than the one about the optional 3D library.
std::vector<std::string> OtherBoxes(const RunResult& r) {
  // The search covers the whole log line, so caption and text both count. The remaining boxes keep
  // their order, and an index such as boxes[0] means the first box that matters, whether or not
  // the library is installed.
  std::vector<std::string> out;
  for (const std::string& box : Boxes(r)) {
    if (box.find("KNX3D") == std::string::npos) out.push_back(box);
  }
  return out;
}

// Adds no set-up of its own: each test decides which settings, tables and environment the program
// finds before it calls Run.
class StartUp : public ProgramTest {};

TEST_F(StartUp, FirstStartCreatesTheDefaultTableInTheHomeDirectory) {
  RunResult r = Run({"view", "status", "focus"});
  EXPECT_EQ(r.status, 0);
  fs::path table = home_ / "velradd.dbf";
  EXPECT_TRUE(fs::exists(table));
  EXPECT_TRUE(fs::exists(home_ / "velradd.dbt"));
  EXPECT_FALSE(fs::exists(windir_ / "velradd.dbf"));
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "caption"), "Rostelle (Address Book) - " + table.string());
  EXPECT_EQ(Field(views[0], "full"), "1") << "the full Address Book view";
  EXPECT_EQ(Status(r, 0), "Record         1 of         1  is a new record");
  EXPECT_TRUE(OtherBoxes(r).empty()) << "no recovery message";
  EXPECT_EQ(Setting("ZUD", "LastDbfName"), "<missing>") << "start-up remembers nothing";
  std::vector<std::string> focus = Lines(r.log, "focus");
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(Field(focus[0], "id"), "5007") << "typing at once goes into Mr./Ms.";
}

TEST_F(StartUp, HomeThatCannotBeWrittenPutsTheTableInTheWindowsDirectory) {
  // A home that is a plain file cannot hold a table, whoever runs the test.
  fs::path home_file = root_ / "home-file";
  std::ofstream(home_file) << "not a directory";
  RunResult r = Run({"view"}, {}, {{"HOME", home_file.string()}});
  EXPECT_EQ(r.status, 0);
  fs::path table = windir_ / "velradd.dbf";
  EXPECT_TRUE(fs::exists(table));
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "caption"), "Rostelle (Address Book) - " + table.string());
  EXPECT_TRUE(OtherBoxes(r).empty());
}

TEST_F(StartUp, NowhereToPutATableEndsWithAMessage) {
  fs::path blocked = root_ / "blocked";
  std::ofstream(blocked) << "a file where directories are expected";
  // Both places are blocked, so the default table cannot be made and neither can the recovery
  // table. That gives two boxes, first the announcement of the recovery and then the stop message,
  // and the exit status is 1.
  RunResult r =
      Run({"view"}, {}, {{"HOME", blocked.string()}, {"ROSTELLE_WINDIR", blocked.string()}});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> boxes = OtherBoxes(r);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Field(boxes[0], "caption"), "Error: Open Address Book");
  // Just the fixed middle of the message is searched for, which leaves the two paths around it out
  // of the check.
  EXPECT_NE(Field(boxes[0], "text").find("recoverring with new address book"), std::string::npos);
  EXPECT_EQ(Field(boxes[1], "caption"), "Error: Open Address Book");
  EXPECT_EQ(Field(boxes[1], "icon"), "stop");
  EXPECT_TRUE(Lines(r.log, "view").empty()) << "no record view was made";
}

TEST_F(StartUp, GenericTableOpensInTheGenericViewWithItsLineNames) {
  fs::path table = root_ / "lists" / "notes.dbf";
  fs::create_directories(table.parent_path());
  MakeTable(table.string(), kGeneric, {{{"LINE1", "Alpha"}}, {{"LINE1", "Beta"}}});
  WriteSettings("[ZUD]\nLastDbfName=" + table.string() +
                "\nLastDbfType=         1\n"
                "[GEN LIST NAMES NOTES]\nLine1Name=Street\nLine4Name=Phone\n");
  RunResult r = Run({"view", "text view 7001", "text view 7004", "text view 7002", "text view 5201", "status"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "caption"), "Rostelle (Generic) - " + table.string());
  EXPECT_EQ(Field(views[0], "kind"), "1");
  std::vector<std::string> texts = Lines(r.log, "text");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(Field(texts[0], "value"), "Street");
  EXPECT_EQ(Field(texts[1], "value"), "Phone");
  EXPECT_EQ(Field(texts[2], "value"), "LINE2") << "a name not set keeps its default";
  EXPECT_EQ(Field(texts[3], "value"), "Alpha");
  EXPECT_EQ(Status(r, 0), "Record         1 of         2");
  EXPECT_TRUE(OtherBoxes(r).empty());
}

TEST_F(StartUp, StructureMismatchRecoversWithANewTableAndSaysSo) {
  fs::path table = root_ / "notes.dbf";
  MakeTable(table.string(), kGeneric, {{{"LINE1", "Alpha"}}});
  WriteSettings("[ZUD]\nLastDbfName=" + table.string() + "\nLastDbfType=         0\n");
  RunResult r = Run({"view", "status"});
  EXPECT_EQ(r.status, 0);
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(windir_)) {
    std::string name = entry.path().filename().string();
    if (name.size() == 12 && name.rfind("T$", 0) == 0 && name.ends_with(".dbf")) {
      made.push_back(entry.path());
    }
  }
  ASSERT_EQ(made.size(), 1u) << "one recovery table T$hhmmss.dbf in the Windows directory";
  std::vector<std::string> boxes = OtherBoxes(r);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Field(boxes[0], "text"), "An error occurred trying to open " + table.string() +
                                         " recoverring with new address book " + made[0].string());
  EXPECT_EQ(Field(boxes[0], "caption"), "Error: Open Address Book");
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "caption"), "Rostelle (Address Book) - " + made[0].string());
  EXPECT_EQ(Status(r, 0), "Record         1 of         1  is a new record");
  EXPECT_EQ(RecordCount(table.string()), 1) << "the Generic table is left alone";
}

TEST_F(StartUp, MissingMemoFileFallsBackToTheDefaultNameBesideIt) {
  fs::path dir = root_ / "books";
  fs::create_directories(dir);
  fs::path table = dir / "clients.dbf";
  MakeTable(table.string(), kAddressBook, {{{"LAST", "Smith"}}});
  fs::remove(dir / "clients.dbt");
  std::string settings = "[ZUD]\nLastDbfName=" + table.string() + "\nLastDbfType=         0\n";
  WriteSettings(settings);
  RunResult r = Run({"view"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(dir / "velradd.dbf"));
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "caption"),
            "Rostelle (Address Book) - " + (dir / "velradd.dbf").string());
  EXPECT_EQ(Setting("ZUD", "LastDbfName"), table.string()) << "the settings keep the old name";
  EXPECT_TRUE(OtherBoxes(r).empty());
}

TEST_F(StartUp, FallbackChainBesideATableWithoutMemoFile) {
  // Each case: which default names already exist beside clients.dbf (whose memo file is gone)
  // and whether they have their memo files; then the table the program opens, if any.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> present;  // name, has its memo file
    const char* opened;                                 // nullptr: recovery
  } cases[] = {
      {"velradd.dbf usable", {{"velradd.dbf", true}}, "velradd.dbf"},
      {"velradd.dbf without memo", {{"velradd.dbf", false}}, "velradd1.dbf"},
      {"first two without memo, third missing",
       {{"velradd.dbf", false}, {"velradd1.dbf", false}},
       "velradd2.dbf"},
      {"first two without memo, third taken",
       {{"velradd.dbf", false}, {"velradd1.dbf", false}, {"velradd2.dbf", true}},
       nullptr},
  };
  for (const Case& c : cases) {
    fs::path dir = root_ / "books";
    fs::remove_all(dir);
    fs::remove_all(windir_);
    fs::create_directories(dir);
    fs::create_directories(windir_);
    fs::path last = dir / "clients.dbf";
    MakeTable(last.string(), kAddressBook, {{{"LAST", "Smith"}}});
    fs::remove(dir / "clients.dbt");
    for (const auto& [name, memo] : c.present) {
      fs::path path = dir / name;
      MakeTable(path.string(), kAddressBook, {{{"LAST", name}}});
      if (!memo) fs::remove(fs::path(path).replace_extension(".dbt"));
    }
    WriteSettings("[ZUD]\nLastDbfName=" + last.string() + "\nLastDbfType=         0\n");
    RunResult r = Run({"view"});
    EXPECT_EQ(r.status, 0) << c.what;
    std::vector<std::string> views = Lines(r.log, "view");
    ASSERT_EQ(views.size(), 1u) << c.what;
    std::vector<std::string> boxes = OtherBoxes(r);
    if (c.opened) {
      EXPECT_EQ(Field(views[0], "caption"),
                "Rostelle (Address Book) - " + (dir / c.opened).string())
          << c.what;
      EXPECT_TRUE(boxes.empty()) << c.what;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.what;
      EXPECT_EQ(
          Field(boxes[0], "text")
              .rfind("An error occurred trying to open " + (dir / "velradd2.dbf").string() + " ",
                     0),
          0u)
          << c.what;
      EXPECT_NE(Field(views[0], "caption").find("/T$"), std::string::npos) << c.what;
    }
  }
}

TEST_F(StartUp, ShortViewWhenLastWinSizeIsZero) {
  // The settings name no table, so the program uses its default name, velradd.dbf.
  WriteSettings("[ZUD]\nLastWinSize=         0\n");
  // Smith marks this table: a new one made in the home directory would show an empty field, so the
  // value read below also tells which file was opened.
  MakeTable((cwd_ / "velradd.dbf").string(), kAddressBook, {{{"LAST", "Smith"}}});
  RunResult r = Run({"view", "text view 5010"});
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "full"), "0");
  ASSERT_EQ(Lines(r.log, "text").size(), 1u);
  EXPECT_EQ(Field(Lines(r.log, "text")[0], "value"), "Smith")
      << "a name without a directory is looked for in the working directory first";
}

// A table in the working directory named by the settings, with records to work on.
class Commands : public ProgramTest {
 protected:
  // The base SetUp has to run first, because home_ is used right after it. The settings then name
  // a table that does not exist yet, so a test must call Make before Run to avoid the start-up
  // fallbacks tested above.
  void SetUp() override {
    ProgramTest::SetUp();
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n");
  }
  // May be called again within a test to start over with fresh records; the date test does so on
  // each pass.
  void Make(const std::vector<Record>& records) { MakeTable(table_, kAddressBook, records); }
  std::string table_;
};

TEST_F(Commands, SaveWritesOnlyTheChangedFieldAndTheDate) {
  Make({{{"FIRST", "Ann"}, {"LAST", "Smith"}, {"COMPANY", "Acme"}, {"DATE", "19930704"}}});
  // Control 5008 holds FIRST, and 8119 writes the form. The fields that were not typed in are
  // compared as well, because a save must leave them as they were.
  RunResult r = Run({"type view 5008 Anne", "click view 8119", "status"});
  EXPECT_EQ(r.status, 0);
  Record saved = ReadRecord(table_, 1);
  EXPECT_EQ(saved["FIRST"], "Anne");
  EXPECT_EQ(saved["LAST"], "Smith");
  EXPECT_EQ(saved["COMPANY"], "Acme");
  EXPECT_EQ(saved["DATE"], "19930704") << "an unchanged date keeps its century";
  EXPECT_EQ(RecordCount(table_), 1);
  EXPECT_EQ(Status(r, 0), "Record         1 of         1");
}

TEST_F(Commands, DatesAreShownAndReadInTheStoredDateFormat) {
  // Codes 1 and 7 put the month first, the others the day. The typed day is 25, which cannot be a
  // month, so reading the parts in the wrong order would make the date invalid and bring up a
  // message box. The two-digit year 94 is stored as 1994.
  struct Case {
    const char* code;
    const char* shown;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"1", "07/04/93", "12/25/94", "19941225"},
      {"2", "04/07/93", "25/12/94", "19941225"},
      {"3", "04.07.93", "25.12.94", "19941225"},
      {"4", "04-07-93", "25-12-94", "19941225"},
      {"7", "07/04/93", "12/25/94", "19941225"},
  };
  for (const Case& c : cases) {
    // The save at the end of the previous pass left 19941225 in the table, so the record must be
    // made anew for the shown date to be 4 July 1993 again.
    Make({{{"LAST", "Smith"}, {"DATE", "19930704"}}});
    WriteSettings("[ZUD]\nDate Format=" + std::string(c.code) + "\nLastDbfName=" + table_ +
                  "\nLastDbfType=         0\n");
    // The field is read before it is typed over, so one run covers both directions: stored to
    // shown, then typed to stored.
    RunResult r = Run({"text view 5023", "type view 5023 " + std::string(c.typed), "click view 8119"});
    EXPECT_EQ(r.status, 0) << c.code;
    ASSERT_EQ(Lines(r.log, "text").size(), 1u) << c.code;
    EXPECT_EQ(Field(Lines(r.log, "text")[0], "value"), c.shown) << c.code;
    EXPECT_TRUE(OtherBoxes(r).empty()) << c.code << ": the typed date is valid in its format";
    EXPECT_EQ(ReadRecord(table_, 1)["DATE"], c.stored) << c.code;
  }
}

TEST_F(Commands, InvalidDateIsReplacedByTodayWithAMessage) {
  Make({{{"LAST", "Smith"}, {"DATE", "19930704"}}});
  // The settings hold no Date Format here, so the American order applies: month 13 and day 45 are
  // both impossible. Reading the field after the save shows that the form takes over the
  // replacement date as well as the table.
  RunResult r = Run({"type view 5023 13/45/93", "click view 8119", "text view 5023"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> boxes = OtherBoxes(r);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Field(boxes[0], "text"), "Altering Date to system date");
  EXPECT_EQ(Field(boxes[0], "caption"), "Error: Date");
  EXPECT_EQ(ReadRecord(table_, 1)["DATE"], DateToStored(Today()));
  ASSERT_EQ(Lines(r.log, "text").size(), 1u);
  EXPECT_EQ(Field(Lines(r.log, "text")[0], "value"),
            FormatDate(Today(), DateFormat::kAmerican));
}

TEST_F(Commands, EmptyNewRecordIsAbandoned) {
  Make({{{"LAST", "Adams"}}, {{"LAST", "Brown"}}});
  // Nothing is typed between starting the new record and the save, so there is no content to keep.
  RunResult r = Run({"choose view 4105", "status", "click view 8119", "status"});
  EXPECT_EQ(r.status, 0);
  // The unsaved record is already counted: two are stored, and the new one is shown as 3 of 3.
  EXPECT_EQ(Status(r, 0), "Record         3 of         3  is a new record");
  EXPECT_EQ(Status(r, 1), "Record         2 of         2") << "back on the last record";
  EXPECT_EQ(RecordCount(table_), 2);
}

TEST_F(Commands, NewRecordWithContentIsAppended) {
  Make({{{"LAST", "Adams"}}});
  // 8115 starts a new record, and 8113, the step to the next one, writes it before trying to move.
  RunResult r = Run({"click view 8115", "type view 5010 Young", "click view 8113", "status"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(RecordCount(table_), 2);
  EXPECT_EQ(ReadRecord(table_, 2)["LAST"], "Young");
  // No date was typed; a new record gets today's date by itself.
  EXPECT_EQ(ReadRecord(table_, 2)["DATE"], DateToStored(Today()));
  EXPECT_EQ(Status(r, 0), "Record         2 of         2") << "the pointer does not move on";
}

TEST_F(Commands, NextOnTheLastRecordBeepsAndStays) {
  Make({{{"LAST", "Adams"}}, {{"LAST", "Brown"}}});
  // 8114 goes to the last record. The edit before 8113 checks that the form is written even when
  // there is no next record to go to.
  RunResult r = Run({"click view 8114", "status", "type view 5010 Browne", "click view 8113", "status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Status(r, 0), "Record         2 of         2");
  EXPECT_EQ(Status(r, 1), "Record         2 of         2");
  EXPECT_EQ(Lines(r.log, "beep").size(), 1u) << "the error tones, once";
  EXPECT_EQ(ReadRecord(table_, 2)["LAST"], "Browne") << "the record is written first";
}

TEST_F(Commands, ZoomWritesLastWinSizeAndTheNextStartUsesIt) {
  Make({{{"LAST", "Adams"}, {"PHONE_HOME", "555"}}});
  // 4205 replaces the full view with the short one. The final text command therefore reads the new
  // view, which can show Adamson only if the edit survived the switch.
  RunResult r = Run({"view", "type view 5010 Adamson", "choose view 4205", "view", "text view 5010"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(Field(views[0], "full"), "1");
  EXPECT_EQ(Field(views[1], "full"), "0");
  // Compared as a number, because values of this key can carry blanks before the digit, as in the
  // settings the short view test writes.
  EXPECT_EQ(ProfileNumber(Setting("ZUD", "LastWinSize")), 0);
  EXPECT_EQ(ReadRecord(table_, 1)["LAST"], "Adamson") << "the edit was written before the switch";
  ASSERT_EQ(Lines(r.log, "text").size(), 1u);
  EXPECT_EQ(Field(Lines(r.log, "text")[0], "value"), "Adamson") << "the same record";

  // No settings are written between the two runs, so this start finds what the first run left in
  // VELR.INI.
  RunResult again = Run({"view"});
  ASSERT_EQ(Lines(again.log, "view").size(), 1u);
  EXPECT_EQ(Field(Lines(again.log, "view")[0], "full"), "0");
}

TEST_F(Commands, SortCommandWritesLastIndexAndOrdersTheRecords) {
  // Stored as Zed 1, Adams 2, Miller 3, so the order by last name is 2, 3, 1. The status bar shows
  // the stored record number, not the place in the sort order, which is why the first record by
  // name reads 2 of 3.
  Make({{{"LAST", "Zed"}}, {{"LAST", "Adams"}}, {{"LAST", "Miller"}}});
  RunResult r = Run({"choose view 4303", "menu view 4303", "menu view 4300", "click view 8111", "status",
                     "click view 8113", "status", "choose view 4300", "click view 8111", "status"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> menus = Lines(r.log, "menu");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(Field(menus[0], "checked"), "1") << "Last Name ticked";
  EXPECT_EQ(Field(menus[1], "checked"), "0") << "Record Order no longer ticked";
  EXPECT_EQ(Status(r, 0), "Record         2 of         3") << "Adams first by last name";
  EXPECT_EQ(Status(r, 1), "Record         3 of         3") << "then Miller";
  EXPECT_EQ(Status(r, 2), "Record         1 of         3") << "record order again";
  // Record Order was chosen last, so its number 0 has replaced the one written for Last Name.
  EXPECT_EQ(Setting("ZUD", "LastIndex"), "0");
  // Six index files lie beside the table, and they stay there after the return to record order.
  for (const char* ext : {".x01", ".x02", ".x03", ".x04", ".x05", ".x06"}) {
    EXPECT_TRUE(fs::exists(home_ / (std::string("velradd") + ext))) << ext;
  }
}

TEST_F(Commands, ChosenOrderIsRememberedForTheNextStart) {
  Make({{{"LAST", "Zed"}}, {{"LAST", "Adams"}}});
  RunResult r = Run({"choose view 4303"});
  EXPECT_EQ(Setting("ZUD", "LastIndex"), "2");
  // The program starts on the first record of the remembered order. Adams is stored second, hence
  // 2 of 2.
  RunResult again = Run({"status", "menu view 4303"});
  EXPECT_EQ(Status(again, 0), "Record         2 of         2") << "opens on Adams";
  ASSERT_EQ(Lines(again.log, "menu").size(), 1u);
  EXPECT_EQ(Field(Lines(again.log, "menu")[0], "checked"), "1");
}

TEST_F(Commands, KeysOfTheSubclassedControls) {
  Make({{{"LAST", "Adams"}, {"MEMO", "note"}}, {{"LAST", "Brown"}}, {{"LAST", "Clark"}}});
  // The keys go to a memo, an edit field and a button, because each kind of control has to pass
  // the record keys on instead of using them itself. The position runs 1, 2, 3, 2, then 2 with the
  // deletion mark, then 1, and F1 leaves it at 1.
  RunResult r = Run({
      "key view 5207 PgDn", "status",        // PgDn in the memo moves on
      "key view 5010 Ctrl+End", "status",    // Ctrl+End to the last record
      "key view 5010 Ctrl+Comma", "status",  // Ctrl+comma back one
      "key view 8115 Ctrl+D", "status",      // Ctrl+D on the New button marks the record
      "key view 5010 PgUp", "key view 5010 Ctrl+PgUp", "status", "key view 5010 F1",
      "status",  // help: the record stays
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Status(r, 0), "Record         2 of         3");
  EXPECT_EQ(Status(r, 1), "Record         3 of         3");
  EXPECT_EQ(Status(r, 2), "Record         2 of         3");
  EXPECT_EQ(Status(r, 3), "Record         2 of         3  is marked for deletion");
  EXPECT_EQ(Status(r, 4), "Record         1 of         3");
  EXPECT_EQ(Status(r, 5), "Record         1 of         3");
  // An asterisk is the deletion mark of the DBF format and a blank means not deleted. Marking
  // removes nothing, so the count stays at 3.
  EXPECT_EQ(ReadRecord(table_, 2)["_deleted"], "*");
  EXPECT_EQ(ReadRecord(table_, 1)["_deleted"], " ");
  EXPECT_EQ(ReadRecord(table_, 1)["MEMO"], "note") << "PgDn did not reach the memo";
  std::vector<std::string> help = Lines(r.log, "WinHelp");
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(Field(help[0], "command"), "3") << "F1 opens the help contents";
  // The help file is expected in the directory of the program itself, not in the working or home
  // directory.
  EXPECT_EQ(Field(help[0], "file"),
            (fs::path(ROSTELLE_PROGRAM_PATH).parent_path() / "DOZAR.HLP").string());
  EXPECT_EQ(Field(help.back(), "command"), "2") << "the help window is closed at the end";
}

TEST_F(Commands, EmptyTableGreysTheCommandsThatNeedRecords) {
  Make({});
  // The menu commands ask for the state of three items; the choose command then tries one of them,
  // to show that the grey state is enforced and not just drawn.
  RunResult r = Run({"menu view 4201", "menu view 4007", "menu view 4010", "choose view 4201", "status"});
  std::vector<std::string> menus = Lines(r.log, "menu");
  ASSERT_EQ(menus.size(), 3u);
  for (const std::string& m : menus) EXPECT_EQ(Field(m, "grayed"), "1") << m;
  std::vector<std::string> refused = Lines(r.log, "choose");
  ASSERT_EQ(refused.size(), 1u) << "a greyed item cannot be chosen";
  EXPECT_EQ(Field(refused[0], "result"), "refused");
  // With no records stored, the view offers a new one, so the form can still be filled in.
  EXPECT_EQ(Status(r, 0), "Record         1 of         1  is a new record");
}

TEST_F(Commands, ExitSavesTheFormAndEndsWithCodeZero) {
  Make({{{"LAST", "Adams"}}});
  // No save command is given: leaving through 4008 has to write the edit by itself. The status
  // command is there to prove that the queue stops.
  RunResult r = Run({"type view 5010 Adler", "choose view 4008", "status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadRecord(table_, 1)["LAST"], "Adler");
  EXPECT_TRUE(Lines(r.log, "status").empty()) << "nothing runs after Exit";
}

TEST_F(Commands, CloseFromTheSystemMenuSavesAndEnds) {
  Make({{{"LAST", "Adams"}}});
  // Takes the system menu's way out instead of the File menu's, with the same demands: the edit is
  // written and the queued status command never runs.
  RunResult r = Run({"type view 5010 Adler", "syscommand view close", "status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadRecord(table_, 1)["LAST"], "Adler");
  EXPECT_TRUE(Lines(r.log, "status").empty());
}

TEST_F(Commands, StartedMinimisedTheRestoredProgramHasTheFocusInTheRecordView) {
  Make({{{"LAST", "Adams"}}});
  // ROSTELLE_SHOW set to 7 makes the program start as an icon. The focus is asked for after the
  // restore, when the record view should have received it.
  RunResult r = Run({"view", "show main restore", "view", "focus"}, {}, {{"ROSTELLE_SHOW", "7"}});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(Field(views[0], "iconic"), "1") << "shown only as the icon";
  EXPECT_EQ(Field(views[1], "iconic"), "0");
  std::vector<std::string> focus = Lines(r.log, "focus");
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(Field(focus[0], "window"), "view") << focus[0];
}

TEST_F(Commands, CloseOnTheIconDoesNothing) {
  Make({{{"LAST", "Adams"}}});
  RunResult r =
      Run({"syscommand main close", "view", "show main restore", "syscommand main close", "status"}, {}, {{"ROSTELLE_SHOW", "7"}});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u) << "still running after Close on the icon";
  EXPECT_EQ(Field(views[0], "iconic"), "1");
  EXPECT_EQ(Status(r, 0), "Record         1 of         1") << "and after a second one";
}

TEST_F(Commands, TheStatusBarIsPaintedAtTheBottomOfTheView) {
  Make({{{"LAST", "Adams"}}});
  fs::path png = root_ / "view.png";
  // The path is part of the command, and the program writes the picture there, where the test then
  // loads it.
  RunResult r = Run({"grab view " + png.string()});
  ASSERT_EQ(Lines(r.log, "grab").size(), 1u);
  EXPECT_EQ(Field(Lines(r.log, "grab")[0], "result"), "ok");
  QImage image(QString::fromStdString(png.string()));
  ASSERT_FALSE(image.isNull());
  int bottom = image.height() - 1;
  // Four columns in and ten rows up lies inside the bar but away from the text, so the pixel shows
  // the plain fill, a grey of 192 in each channel.
  QRgb fill = image.pixel(4, bottom - 10);
  EXPECT_EQ(qRed(fill), 192);
  EXPECT_EQ(qGreen(fill), 192);
  EXPECT_EQ(qBlue(fill), 192);
  // This is row height minus 26, so the bar is 26 rows high including its line. In an image 400
  // rows high, bottom is 399 and the line is row 374.
  QRgb top_line = image.pixel(4, bottom + 1 - 26);
  // The channels cannot be negative, so a sum of 0 means pure black.
  EXPECT_EQ(qRed(top_line) + qGreen(top_line) + qBlue(top_line), 0) << "the black top line";
  int dark = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = bottom - 20; y < bottom - 4; ++y) dark += qGray(image.pixel(x, y)) < 100;
  EXPECT_GT(dark, 20) << "the record position is written in the panel";
}

}  // namespace
}  // namespace rostelle::e2e
