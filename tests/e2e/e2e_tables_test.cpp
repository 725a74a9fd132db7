// The File menu's table commands in the real program: New and Open of both kinds, driven by
// queued file dialog answers, checked by what they leave in VELR.INI, in the table files and
// in the seam's log (the dialogs asked for, the messages shown, the record view afterwards).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/profile.h"
#include "e2e/e2e_support.h"
#include "tables/layouts.h"

namespace rostelle::e2e {
namespace {

namespace fs = std::filesystem;

// Drives the table commands by menu id and checks both the running view and the files left on
// disk. The fixture puts a two-record Address Book in the home directory and names it in VELR.INI,
// so a test starts with that table open. A test then passes Run a command list and the file dialog
// answers, and reads the dialogs, message boxes, views and texts back from the log by their order.
// Settings and tables are examined after the program has ended. Since the directories last for the
// whole test, a second run sees what the first one wrote.
constexpr int kNewAddressBook = 4001;
constexpr int kOpenAddressBook = 4002;
constexpr int kOpenGeneric = 4003;
constexpr int kNewGeneric = 4004;

std::string Command(int id) { return "choose view " + std::to_string(id); }

// Leaves out a box whose line contains "KNX3D" anywhere, so that tests can demand an exact number
// of the remaining ones.
std::vector<std::string> OtherBoxes(const RunResult& r) {
  std::vector<std::string> out;
  for (const std::string& box : Lines(r.log, "MessageBox")) {
    if (box.find("KNX3D") == std::string::npos) out.push_back(box);
  }
  return out;
}

// Counts the "text" lines of a run from 0, in the order the queries were given. A missing line
// yields a marker such as "<no text 1>", which makes the comparison fail readably instead of
// reading past the end.
std::string TextOf(const RunResult& r, std::size_t n) {
  std::vector<std::string> lines = Lines(r.log, "text");
  return n < lines.size() ? Field(lines[n], "value") : "<no text " + std::to_string(n) + ">";
}

// The same for "status" lines, with a count of their own: a "text" query in between does not shift
// n.
std::string StatusOf(const RunResult& r, std::size_t n) {
  std::vector<std::string> lines = Lines(r.log, "status");
  return n < lines.size() ? Field(lines[n], "text") : "<no status " + std::to_string(n) + ">";
}

// Records carry a date, so that saving the form has nothing to correct.
constexpr const char* kDate = "19930704";

// Extensions of the order files expected beside an Address Book table once the program has had it
// open.
const char* const kAddressBookIndexes[] = {".x01", ".x02", ".x03", ".x04", ".x05", ".x06"};

// The program starts on an Address Book table in the home directory that VELR.INI names.
class TableCommands : public ProgramTest {
 protected:
  // The base SetUp must come first, since it sets home_ and windir_. The type is written as nine
  // blanks and a digit, the ten-character form the tests expect from the program itself.
  void SetUp() override {
    ProgramTest::SetUp();
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n");
    MakeTable(table_, kAddressBook,
              {{{"LAST", "Adams"}, {"DATE", kDate}}, {{"LAST", "Brown"}, {"DATE", kDate}}});
  }

  // A table of `kind` at root_/`relative`, its directory made first.
  std::string Place(const std::string& relative, int kind, const std::vector<Record>& records) {
    fs::path path = root_ / relative;
    // Tables of one file name can be placed side by side in different directories, but the
    // directory has to exist before MakeTable creates the file.
    fs::create_directories(path.parent_path());
    MakeTable(path.string(), kind, records);
    return path.string();
  }

  // The settings file as written, blanks and all.
  std::string SettingsText() {
    // Used where padding or the file as a whole matters; Setting looks up a single value instead.
    std::ifstream in(windir_ / "VELR.INI");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The record view still shows the start table: caption and kind.
  void ExpectStartTableKept(const RunResult& r, const std::string& what) {
    std::vector<std::string> views = Lines(r.log, "view");
    ASSERT_FALSE(views.empty()) << what;
    EXPECT_EQ(Field(views.back(), "caption"), "Rostelle (Address Book) - " + table_) << what;
    EXPECT_EQ(Field(views.back(), "kind"), "0") << what;
    EXPECT_EQ(Setting("ZUD", "LastDbfName"), table_) << what << ": not remembered";
    EXPECT_EQ(RecordCount(table_), 2) << what;
  }

  std::string table_;
};

TEST_F(TableCommands, NewOverTheOpenTablesOwnFileReplacesItAndRebuildsItsOrders) {
  // A first run builds the order files of the start table.
  Run({"view"});
  std::map<std::string, fs::file_time_type> built;
  for (const char* ext : kAddressBookIndexes) {
    fs::path index = home_ / (std::string("velradd") + ext);
    ASSERT_TRUE(fs::exists(index)) << index;
    built[ext] = fs::last_write_time(index);
  }
  std::string before = SettingsText();
  RunResult r = Run({Command(kNewAddressBook), "view", "status"}, {table_});
  EXPECT_EQ(r.status, 0);

  std::vector<std::string> asked = Lines(r.log, "GetSaveFileName");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(Field(asked[0], "title"), "New Address Book");
  EXPECT_EQ(Field(asked[0], "filter"), "Address Books (*.dbf)");
  EXPECT_EQ(Field(asked[0], "file"), "*.dbf");
  EXPECT_EQ(Field(asked[0], "ext"), "dbf");
  EXPECT_EQ(Field(asked[0], "dir"), home_.string()) << "the open table's directory";
  EXPECT_EQ(Field(asked[0], "flags"), "OVERWRITEPROMPT,HIDEREADONLY,NOCHANGEDIR");
  EXPECT_EQ(Field(asked[0], "overwrite"), "confirmed");

  EXPECT_EQ(RecordCount(table_), 0) << "replaced by an empty table";
  EXPECT_TRUE(fs::exists(home_ / "velradd.dbt"));
  for (const char* ext : kAddressBookIndexes) {
    fs::path index = home_ / (std::string("velradd") + ext);
    ASSERT_TRUE(fs::exists(index)) << index;
    EXPECT_GT(fs::last_write_time(index), built[ext]) << index << " is built anew";
  }
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "caption"), "Rostelle (Address Book) - " + table_);
  EXPECT_EQ(Field(views[0], "full"), "1");
  EXPECT_EQ(StatusOf(r, 0), "Record         1 of         1  is a new record");
  EXPECT_TRUE(OtherBoxes(r).empty());
  EXPECT_EQ(SettingsText(), before) << "a new table is not remembered";
}

TEST_F(TableCommands, NewTableTakesTheViewOfItsKind) {
  struct Case {
    const char* what;
    int command;
    const char* settings_extra;  // appended to section ZUD
    const char* name;            // the answer, in the home directory; "" cancels
    const char* caption;         // of the view afterwards
    const char* kind;
    const char* full;
  };
  const Case cases[] = {
      {"New Generic from an Address Book", kNewGeneric, "", "notes.dbf", "Rostelle (Generic) - ",
       "1", "1"},
      {"New Address Book from the short view", kNewAddressBook, "LastWinSize=         0\n",
       "fresh.dbf", "Rostelle (Address Book) - ", "0", "1"},
      {"cancelled", kNewGeneric, "", "", "Rostelle (Address Book) - ", "0", "1"},
  };
  for (const Case& c : cases) {
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n" + c.settings_extra);
    std::string made = (home_ / c.name).string();
    bool cancel = std::string(c.name).empty();
    RunResult r = Run({Command(c.command), "view", "status"}, {cancel ? "CANCEL" : made});
    EXPECT_EQ(r.status, 0) << c.what;
    std::vector<std::string> views = Lines(r.log, "view");
    ASSERT_EQ(views.size(), 1u) << c.what;
    EXPECT_EQ(Field(views[0], "caption"), c.caption + (cancel ? table_ : made)) << c.what;
    EXPECT_EQ(Field(views[0], "kind"), c.kind) << c.what;
    EXPECT_EQ(Field(views[0], "full"), c.full) << c.what;
    EXPECT_TRUE(OtherBoxes(r).empty()) << c.what;
    EXPECT_EQ(Setting("ZUD", "LastDbfName"), table_) << c.what << ": a new table is not remembered";
    if (cancel) {
      EXPECT_EQ(StatusOf(r, 0), "Record         1 of         2") << c.what;
      continue;
    }
    EXPECT_EQ(RecordCount(made), 0) << c.what;
    EXPECT_EQ(StatusOf(r, 0), "Record         1 of         1  is a new record") << c.what;
    std::string first_order = c.command == kNewGeneric ? ".g01" : ".x01";
    fs::path order = made.substr(0, made.size() - 4) + first_order;
    EXPECT_TRUE(fs::exists(order)) << c.what << ": " << order;
  }
}

TEST_F(TableCommands, OpeningTheOpenTableAgainKeepsTheViewAndRemembersIt) {
  // Nothing remembered yet: start-up finds the table in the home directory by its default name.
  WriteSettings("");
  RunResult r = Run({"click view 8114", Command(kOpenAddressBook), "view", "text view 5010", "status",
                     "menu view 4203", "menu view 4300"},
                    {table_});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(OtherBoxes(r).empty());
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Field(views[0], "caption"), "Rostelle (Address Book) - " + table_);
  EXPECT_EQ(TextOf(r, 0), "Adams") << "back on the first record";
  EXPECT_EQ(StatusOf(r, 0), "Record         1 of         2");
  std::vector<std::string> menu = Lines(r.log, "menu");
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(Field(menu[0], "checked"), "1") << "Show All Records ticked";
  EXPECT_EQ(Field(menu[1], "checked"), "1") << "the active order ticked again";
  EXPECT_EQ(Setting("ZUD", "LastDbfName"), table_);
  EXPECT_NE(SettingsText().find("LastDbfType=         0\n"), std::string::npos) << SettingsText();
}

TEST_F(TableCommands, OpenOfATableWithoutItsMemoFileKeepsTheCurrentTable) {
  std::string other =
      Place("books/clients.dbf", kAddressBook, {{{"LAST", "Young"}, {"DATE", kDate}}});
  fs::remove(root_ / "books" / "clients.dbt");
  RunResult r = Run({Command(kOpenAddressBook), "view", "text view 5010"}, {other});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> boxes = OtherBoxes(r);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Field(boxes[0], "text"),
            "Missing memo file " + (root_ / "books" / "clients.dbt").string());
  EXPECT_EQ(Field(boxes[0], "caption"), "Error: Open Address Book");
  EXPECT_EQ(Field(boxes[0], "icon"), "information");
  ExpectStartTableKept(r, "missing memo");
  EXPECT_EQ(TextOf(r, 0), "Adams") << "the current record is shown again";
}

// Tries both directions: a Generic given to the Address Book command and an Address Book given to
// the Generic one. The kind on disk is thus always the opposite of the command's.
TEST_F(TableCommands, OpenOfTheWrongKindSaysSoAndKeepsTheCurrentTable) {
  struct Case {
    int command;
    int kind_on_disk;
    const char* title;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {kOpenAddressBook, kGeneric, "Open an Address Book", "is not an Address Book",
       "Error: Open Address Book"},
      {kOpenGeneric, kAddressBook, "Open Generic", "is not a Generic", "Error: Open Generic"},
  };
  for (const Case& c : cases) {
    // The command id keeps the directories of the cases apart, as in wrong4002 and wrong4003. The
    // record's first field depends on the kind, since MakeTable stops at a name the layout lacks.
    std::string other =
        Place("wrong" + std::to_string(c.command) + "/other.dbf", c.kind_on_disk,
              {{{c.kind_on_disk == kGeneric ? "LINE1" : "LAST", "Zed"}, {"DATE", kDate}}});
    RunResult r = Run({Command(c.command), "view"}, {other});
    EXPECT_EQ(r.status, 0) << c.text;
    std::vector<std::string> asked = Lines(r.log, "GetOpenFileName");
    // Exactly one dialog: after the refusal the user is not asked again.
    ASSERT_EQ(asked.size(), 1u) << c.text;
    EXPECT_EQ(Field(asked[0], "title"), c.title);
    EXPECT_EQ(Field(asked[0], "flags"), "HIDEREADONLY,NOCHANGEDIR") << c.text;
    std::vector<std::string> boxes = OtherBoxes(r);
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    // The message is the chosen path followed by the case's text, for example ".../other.dbf is
    // not a Generic".
    EXPECT_EQ(Field(boxes[0], "text"), other + " " + c.text);
    EXPECT_EQ(Field(boxes[0], "caption"), c.caption) << c.text;
    EXPECT_EQ(Field(boxes[0], "icon"), "information") << c.text;
    ExpectStartTableKept(r, c.text);
    EXPECT_EQ(RecordCount(other), 1) << c.text << ": the rejected table is left alone";
  }
}

// Each case makes the chosen table impossible to open in a different way, and all must end in the
// same message with the start table still in view.
TEST_F(TableCommands, OpenThatFailsIsTrappedAndKeepsTheCurrentTable) {
  struct Case {
    const char* what;
    // Damages the place or the file before the run; null marks the case that holds a lock during
    // the run instead.
    void (*spoil)(const fs::path& dir, const fs::path& table);
  };
  const Case cases[] = {
      {"read-only directory",
       [](const fs::path& dir, const fs::path& table) {
         fs::permissions(table, fs::perms::owner_read | fs::perms::group_read);
         // Read and search rights stay, so the table can still be found, but nothing can be
         // created beside it.
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"held for exclusive use by another program", nullptr},
      {"damaged header",
       [](const fs::path&, const fs::path& table) {
         // Opening for both input and output keeps the rest of the file; output alone would empty
         // it. Bytes 8 to 11 are overwritten, which makes each of the two 16-bit lengths 65535.
         std::fstream file(table, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(8);
         file.write("\xFF\xFF\xFF\xFF", 4);  // header and record lengths far past the file
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A directory for each case (place1, place2, place3), so that changed rights or a damaged
    // table stay out of the next one.
    fs::path dir = root_ / ("place" + std::to_string(++n));
    std::string other = Place(dir.filename().string() + "/clients.dbf", kAddressBook,
                              {{{"LAST", "Young"}, {"DATE", kDate}}});
    int holder = -1;  // another program's exclusive use of the table, for the run
    if (c.spoil != nullptr) {
      c.spoil(dir, other);
    } else {
      holder = ::open(other.c_str(), O_RDWR);
      ASSERT_GE(holder, 0) << c.what;
      // LOCK_NB makes a lock that cannot be had fail at once rather than hang the test. The lock
      // lasts as long as the descriptor, which is therefore kept open until Run has returned.
      ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0) << c.what;
    }
    if (std::string(c.what) == "read-only directory" && ::access(other.c_str(), W_OK) == 0) {
      // Whoever may write anywhere cannot be shown a read-only place.
      fs::permissions(dir, fs::perms::owner_all);
      continue;
    }
    RunResult r = Run({Command(kOpenAddressBook), "view", "text view 5010"}, {other});
    if (holder >= 0) ::close(holder);
    // The owner's rights come back before the checks, because an ASSERT may end the test there and
    // TearDown could not empty a read-only directory.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(r.status, 0) << c.what;
    std::vector<std::string> boxes = OtherBoxes(r);
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(Field(boxes[0], "text"), "An error occurred trying to open " + other) << c.what;
    EXPECT_EQ(Field(boxes[0], "caption"), "Error: Open Address Book") << c.what;
    EXPECT_EQ(Field(boxes[0], "icon"), "information") << c.what;
    EXPECT_TRUE(Lines(r.log, "Alert").empty()) << c.what << ": the default handler stays out";
    ExpectStartTableKept(r, c.what);
    EXPECT_EQ(TextOf(r, 0), "Adams") << c.what;
  }
}

TEST_F(TableCommands, TablesOfOneNameShareTheirDisplayNames) {
  std::string first =
      Place("east/clients.dbf", kAddressBook, {{{"LAST", "East"}, {"DATE", kDate}}});
  std::string second =
      Place("west/clients.dbf", kAddressBook, {{{"LAST", "West"}, {"DATE", kDate}}});
  WriteSettings("[ZUD]\nLastDbfName=" + table_ +
                "\nLastDbfType=         0\n"
                "[ZUD USER NAMES CLIENTS]\nUser1Name=Birthday\n"
                "[ZUD LIST NAMES CLIENTS]\nList2Name=Friends\n");
  const char* shown[] = {"text view 5010", "text view 7008", "text view 7009", "text view 8205"};
  // The same four queries follow each Open, which gives eight "text" lines in all. The answers are
  // used in order, the first Open taking `first` and the second `second`.
  std::vector<std::string> commands = {Command(kOpenAddressBook)};
  commands.insert(commands.end(), std::begin(shown), std::end(shown));
  commands.push_back(Command(kOpenAddressBook));
  commands.insert(commands.end(), std::begin(shown), std::end(shown));
  RunResult r = Run(commands, {first, second});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(OtherBoxes(r).empty());
  struct Expected {
    const char* last;
    std::string path;
  };
  const Expected tables[] = {{"East", first}, {"West", second}};
  for (int t = 0; t < 2; ++t) {
    // Four texts belong to a table: 0 to 3 are the first one's, 4 to 7 the second one's.
    std::size_t base = static_cast<std::size_t>(t) * 4;
    EXPECT_EQ(TextOf(r, base), tables[t].last) << tables[t].path;
    EXPECT_EQ(TextOf(r, base + 1), "Birthday") << tables[t].path;
    EXPECT_EQ(TextOf(r, base + 2), "USER2") << tables[t].path << ": a name not set keeps its own";
    EXPECT_EQ(TextOf(r, base + 3), "Friends") << tables[t].path;
  }
  EXPECT_EQ(Setting("ZUD", "LastDbfName"), second) << "the last table opened is remembered";
  // Compared as a number, so the padding before the digit plays no part here.
  EXPECT_EQ(ProfileNumber(Setting("ZUD", "LastDbfType")), kAddressBook);
}

TEST_F(TableCommands, OpenGenericFromAnAddressBookSwitchesToTheGenericView) {
  // Only the table is named, so the kind is written afresh.
  WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\n");
  std::string notes =
      Place("lists/notes.dbf", kGeneric,
            {{{"LINE1", "Alpha"}, {"DATE", kDate}}, {{"LINE1", "Beta"}, {"DATE", kDate}}});
  RunResult r =
      Run({"view", Command(kOpenGeneric), "view", "text view 5201", "status", "menu view 4203"}, {notes});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> asked = Lines(r.log, "GetOpenFileName");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(Field(asked[0], "title"), "Open Generic");
  EXPECT_EQ(Field(asked[0], "filter"), "Generic (*.dbf)");
  EXPECT_EQ(Field(asked[0], "dir"), home_.string());
  std::vector<std::string> views = Lines(r.log, "view");
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(Field(views[0], "kind"), "0");
  EXPECT_EQ(Field(views[1], "kind"), "1");
  EXPECT_EQ(Field(views[1], "caption"), "Rostelle (Generic) - " + notes);
  EXPECT_EQ(TextOf(r, 0), "Alpha") << "the first record";
  EXPECT_EQ(StatusOf(r, 0), "Record         1 of         2");
  std::vector<std::string> menu = Lines(r.log, "menu");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(Field(menu[0], "checked"), "1") << "Show All Records ticked";
  EXPECT_TRUE(fs::exists(root_ / "lists" / "notes.g01")) << "its sort order was attached";
  EXPECT_TRUE(OtherBoxes(r).empty());
  EXPECT_EQ(Setting("ZUD", "LastDbfName"), notes);
  EXPECT_NE(SettingsText().find("\nLastDbfType=         1\n"), std::string::npos)
      << "the kind right-aligned in ten characters:\n"
      << SettingsText();
}

}  // namespace
}  // namespace rostelle::e2e
