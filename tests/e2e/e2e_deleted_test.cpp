// The deletion-mark commands in the real program: Count, Delete and Restore Selected Records,
// Hide Deleted Records and Remove Deleted Records, checked by the marks and records left in the
// table file, its order files (rostelle-tool check and dump), and the messages shown. The
// second program that holds a record or the table is this test process, which opens the table
// shared and locks records through the table layer, as every copy of the program does.
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSelectGone = "wait window \"caption=Select Records\" found=0 5000";
constexpr const char* kAskMarkAll =
    "Delete Selected Records: Are you sure you want to mark for deletion every record in the "
    "database?";
constexpr const char* kAskRemove =
    "Remove Selected Records: Are you sure you want to remove all records marked for deletion?";
const char* const kOrderFiles[] = {".x01", ".x02", ".x03", ".x04", ".x05", ".x06"};

// Selects the records whose COMPANY holds "acme": 2, 3 and 5.
const std::vector<std::string> kSelectAcme = {
    "choose view 4202", "wait state active 8011 visible=1 5000", "select active 6002 COMPANY",
    "type active 5802 acme", "click active 1", kSelectGone};
const std::vector<std::string> kHideDeleted = {"choose view 4204"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ToolResult {
  int status = -1;
  std::string out;
};

ToolResult Tool(const std::string& args) {
  ToolResult result;
  std::string command = std::string(ROSTELLE_TOOL_PATH) + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A second program on the table: open shared, optionally holding one record's lock.
class Holder {
 public:
  Holder(const std::string& path, int record) {
    EXPECT_TRUE(table_.Open(path, OpenMode::kShared, Access::kReadWrite)) << path;
    if (record > 0) {
      table_.GoTo(static_cast<uint32_t>(record));
      EXPECT_TRUE(table_.LockRecord()) << record;
    }
  }
  ~Holder() { table_.Close(); }

 private:
  Table table_;
};

// Five dated Address Book records, Adams to Evans; COMPANY Acme on 2, 3 and 5.
class Deleted : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n");
  }
  // The table anew with `marked` marked for deletion, without order files of an earlier run.
  void Make(const std::vector<int>& marked) {
    fs::remove_all(home_);
    fs::create_directories(home_);
    const char* names[] = {"Adams", "Brown", "Clark", "Davis", "Evans"};
    std::vector<Record> records;
    for (int i = 0; i < 5; ++i) {
      Record r = {{"LAST", names[i]}, {"DATE", "19930704"}};
      if (i == 1 || i == 2 || i == 4) r["COMPANY"] = "Acme";
      records.push_back(r);
    }
    MakeTable(table_, kAddressBook, records);
    MarkDeleted(table_, marked);
  }
  std::vector<int> Marked() {
    std::vector<int> out;
    for (int n = 1; n <= RecordCount(table_); ++n) {
      if (ReadRecord(table_, n)["_deleted"] == "*") out.push_back(n);
    }
    return out;
  }
  std::string table_;
};

TEST_F(Deleted, CountShowsTheVisibleRecordsAndKeepsTheCurrentOne) {
  struct Row {
    const char* what;
    std::vector<std::string> before;
    const char* box;
  } rows[] = {
      {"every record, marked ones too", {}, "Count: 5 Records Counted"},
      {"Hide Deleted Records", kHideDeleted, "Count: 3 Records Counted"},
      {"a selection", kSelectAcme, "Count: 3 Records Counted"},
      {"a selection and Hide Deleted Records", Concat(kSelectAcme, kHideDeleted),
       "Count: 2 Records Counted"},
  };
  for (const Row& row : rows) {
    Make({2, 4});
    RunResult r = Run(Concat(row.before, {"click view 8114", "status", "choose view 4501",
                                          "status"}));
    EXPECT_EQ(r.status, 0) << row.what;
    EXPECT_EQ(MessageBoxes(r), std::vector<std::string>{row.box}) << row.what;
    ASSERT_EQ(Lines(r.log, "MessageBox").size(), 1u) << row.what;
    EXPECT_EQ(Field(Lines(r.log, "MessageBox")[0], "icon"), "information") << row.what;
    std::vector<int> shown = RecordsShown(r);
    ASSERT_EQ(shown.size(), 2u) << row.what;
    EXPECT_EQ(shown[1], shown[0]) << row.what << ": the current record stays current";
    EXPECT_EQ(Marked(), (std::vector<int>{2, 4})) << row.what << ": nothing changes";
  }
}

TEST_F(Deleted, DeleteAndRestoreSelectedChangeTheVisibleRecordsAndReportHeldOnes) {
  constexpr int kDelete = 4502;
  constexpr int kRestore = 4503;
  const std::string held_mark =
      "Error: Delete Selected Records: Record cannot be marked for deletion when someone is "
      "using it";
  const std::string held_restore =
      "Error: Restore Selected Records: Record cannot be restored from deletion when someone is "
      "using it";
  struct Row {
    const char* what;
    std::vector<int> marked_before;
    std::vector<std::string> before;
    int command;
    std::vector<std::string> answers;
    int held;  // the record the second program holds, 0 for none
    std::vector<int> marked_after;
    std::vector<std::string> boxes;
    int shown;  // the record current afterwards
  } rows[] = {
      {"Delete without a selection asks; Cancel marks nothing", {2, 4}, {}, kDelete,
       {"IDCANCEL"}, 0, {2, 4}, {kAskMarkAll}, 1},
      {"Delete without a selection, OK marks every record", {}, {}, kDelete, {"IDOK"}, 0,
       {1, 2, 3, 4, 5}, {kAskMarkAll}, 1},
      {"Delete with a selection marks it without asking", {}, kSelectAcme, kDelete, {}, 0,
       {2, 3, 5}, {}, 2},
      {"Restore without a selection, no question", {2, 4}, {}, kRestore, {}, 0, {}, {}, 1},
      {"Restore with a selection restores only it", {2, 3, 4}, kSelectAcme, kRestore, {}, 0, {4},
       {}, 2},
      {"Restore with Hide Deleted Records restores nothing", {2, 4}, kHideDeleted, kRestore, {},
       0, {2, 4}, {}, 1},
      {"Delete skips a record another program holds", {}, {}, kDelete, {"IDOK"}, 3, {1, 2, 4, 5},
       {kAskMarkAll, held_mark}, 1},
      {"Restore skips a record another program holds", {1, 2, 3, 4, 5}, {}, kRestore, {}, 3,
       {3}, {held_restore}, 1},
      {"Delete with a selection skips a held record of it", {}, kSelectAcme, kDelete, {}, 3,
       {2, 5}, {held_mark}, 2},
  };
  for (const Row& row : rows) {
    Make(row.marked_before);
    RunResult r;
    {
      std::unique_ptr<Holder> holder;
      if (row.held > 0) holder = std::make_unique<Holder>(table_, row.held);
      r = Run(Concat(row.before, {"choose view " + std::to_string(row.command), "status"}),
              row.answers);
    }
    EXPECT_EQ(r.status, 0) << row.what;
    EXPECT_EQ(Marked(), row.marked_after) << row.what;
    EXPECT_EQ(MessageBoxes(r), row.boxes) << row.what;
    for (const std::string& box : Lines(r.log, "MessageBox")) {
      EXPECT_EQ(Field(box, "buttons"), "okcancel") << row.what;
      EXPECT_EQ(Field(box, "icon"), "question") << row.what;
    }
    EXPECT_EQ(RecordsShown(r), std::vector<int>{row.shown}) << row.what;
  }
}

TEST_F(Deleted, ACommandThatLeavesNoRecordInSightSaysSoAndShowsAllRecords) {
  constexpr int kDelete = 4502;
  constexpr int kRestore = 4503;
  const std::string none = "Show only records: No records found";
  // Records 2 and 4 are marked; the marked ones of Acme (2, 3, 5) are selected, or all of Acme.
  const std::vector<std::string> select_marked = {
      "choose view 4202",        "wait state active 8011 visible=1 5000",
      "select active 6002 COMPANY", "type active 5802 acme",
      "check active 8215 1",     "click active 1",
      kSelectGone};
  struct Row {
    const char* what;
    std::vector<std::string> before;
    int command;
    std::vector<int> marked_after;
    std::vector<std::string> boxes;
    int shown;
  } rows[] = {
      {"Restore of a selection of marked records", select_marked, kRestore, {4}, {none}, 1},
      {"Delete of a selection with Hide Deleted Records on", Concat(kHideDeleted, kSelectAcme),
       kDelete, {2, 3, 4, 5}, {none}, 1},
  };
  for (const Row& row : rows) {
    Make({2, 4});
    RunResult r = Run(Concat(row.before, {"choose view " + std::to_string(row.command), "status",
                                          "selection", "menu view 4203"}));
    EXPECT_EQ(r.status, 0) << row.what;
    EXPECT_EQ(Marked(), row.marked_after) << row.what;
    EXPECT_EQ(MessageBoxes(r), row.boxes) << row.what;
    EXPECT_EQ(RecordsShown(r), std::vector<int>{row.shown}) << row.what;
    EXPECT_EQ(Field(Lines(r.log, "menu").at(0), "checked"), "1") << row.what << ": Show All";
  }
}

TEST_F(Deleted, RemoveDeletedKeepsTheUnmarkedRecordsInOrderAndRebuildsEveryOrder) {
  struct Row {
    const char* what;
    std::vector<std::string> before;
    const char* hide_tick;  // Hide Deleted Records afterwards
  } cases[] = {{"under a selection", kSelectAcme, "0"},
               {"with Hide Deleted Records on", kHideDeleted, "1"}};
  for (const Row& c : cases) {
    SCOPED_TRACE(c.what);
    Make({2, 4});
    Run({"view"});  // builds the order files of the table as it is
    std::map<std::string, fs::file_time_type> built;
    for (const char* ext : kOrderFiles) {
      fs::path order = home_ / (std::string("velradd") + ext);
      ASSERT_TRUE(fs::exists(order)) << order;
      built[ext] = fs::last_write_time(order);
    }
    RunResult r = Run(Concat(c.before, {"choose view 4504", "status", "selection",
                                        "menu view 4203", "menu view 4204"}),
                      {"IDOK"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(MessageBoxes(r), std::vector<std::string>{kAskRemove});

    ASSERT_EQ(RecordCount(table_), 3);
    const char* kept[] = {"Adams", "Clark", "Evans"};
    for (int n = 1; n <= 3; ++n) {
      Record record = ReadRecord(table_, n);
      EXPECT_EQ(record["LAST"], kept[n - 1]) << n;
      EXPECT_EQ(record["_deleted"], " ") << n;
      EXPECT_EQ(record["DATE"], "19930704") << n;
    }
    for (const char* ext : kOrderFiles) {
      fs::path order = home_ / (std::string("velradd") + ext);
      ASSERT_TRUE(fs::exists(order)) << order;
      EXPECT_GT(fs::last_write_time(order), built[ext]) << order << " is built anew";
    }
    ToolResult check = Tool("check " + table_);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "ok\n");
    // Record order and each of the six orders list the three records, each once.
    for (int order = 0; order <= 6; ++order) {
      ToolResult dump = Tool("dump " + table_ + " --order " + std::to_string(order));
      EXPECT_EQ(dump.status, 0) << order << ": " << dump.out;
      std::vector<std::string> rows;
      std::istringstream lines(dump.out);
      for (std::string line; std::getline(lines, line);) rows.push_back(line);
      ASSERT_EQ(rows.size(), 4u) << order << ": " << dump.out;
      std::vector<int> listed;
      for (std::size_t i = 1; i < rows.size(); ++i) {
        int n = std::atoi(rows[i].c_str());
        ASSERT_TRUE(n >= 1 && n <= 3) << rows[i];
        listed.push_back(n);
        EXPECT_NE(rows[i].find(std::string("\t \t\t\t\t") + kept[n - 1] + "\t"),
                  std::string::npos)
            << order << ": " << rows[i];
      }
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, (std::vector<int>{1, 2, 3})) << order;
    }

    EXPECT_EQ(RecordsShown(r), std::vector<int>{1});
    EXPECT_NE(Field(Lines(r.log, "status")[0], "text").find("of         3"), std::string::npos)
        << Field(Lines(r.log, "status")[0], "text");
    ASSERT_EQ(Lines(r.log, "selection").size(), 1u);
    EXPECT_EQ(Field(Lines(r.log, "selection")[0], "active"), "0") << "the selection is removed";
    ASSERT_EQ(Lines(r.log, "menu").size(), 2u);
    EXPECT_EQ(Field(Lines(r.log, "menu")[0], "checked"), "1") << "Show All Records ticked";
    EXPECT_EQ(Field(Lines(r.log, "menu")[1], "checked"), c.hide_tick);
  }
}

TEST_F(Deleted, RemoveDeletedCancelledOrRefusedRemovesNothingAndTheTableStaysUsable) {
  const std::string refused =
      "Error: Remove Selected Records: Selected Records cannot be Removed when someone else is "
      "using the database";
  struct Row {
    const char* what;
    const char* answer;
    bool held;  // a second program has the table open
    std::vector<std::string> boxes;
    int shown;  // the record current afterwards
  } rows[] = {
      {"Cancel", "IDCANCEL", false, {kAskRemove}, 2},
      {"another program has the table open", "IDOK", true, {kAskRemove, refused}, 1},
  };
  for (const Row& row : rows) {
    Make({2, 4});
    RunResult r;
    {
      std::unique_ptr<Holder> holder;
      if (row.held) holder = std::make_unique<Holder>(table_, 0);
      r = Run(Concat(kSelectAcme,
                     {"choose view 4504", "status", "selection", "menu view 4203",
                      // Still usable: walk, edit and save, count.
                      "click view 8114", "status", "click view 8111", "type view 5010 Changed",
                      "click view 8119", "choose view 4501"}),
              {row.answer});
    }
    EXPECT_EQ(r.status, 0) << row.what;
    std::vector<std::string> boxes = row.boxes;
    boxes.push_back("Count: 5 Records Counted");
    EXPECT_EQ(MessageBoxes(r), boxes) << row.what;
    ASSERT_EQ(RecordCount(table_), 5) << row.what;
    EXPECT_EQ(Marked(), (std::vector<int>{2, 4})) << row.what;
    EXPECT_EQ(ReadRecord(table_, 1)["LAST"], "Changed") << row.what << ": the edit was saved";
    EXPECT_EQ(ReadRecord(table_, 5)["LAST"], "Evans") << row.what;
    EXPECT_EQ(RecordsShown(r), (std::vector<int>{row.shown, 5})) << row.what;
    ASSERT_EQ(Lines(r.log, "selection").size(), 1u) << row.what;
    EXPECT_EQ(Field(Lines(r.log, "selection")[0], "active"), "0")
        << row.what << ": the selection is removed";
    EXPECT_EQ(Field(Lines(r.log, "menu")[0], "checked"), "1") << row.what;
    ToolResult check = Tool("check " + table_);
    EXPECT_EQ(check.out, "ok\n") << row.what;
  }
}

}  // namespace
}  // namespace rostelle::e2e
