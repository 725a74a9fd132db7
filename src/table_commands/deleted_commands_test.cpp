// The deletion-mark commands over a table in slot 1: Count, Delete and Restore Selected
// Records with a record held by another program, and Remove Deleted Records with its rebuild and
// its refusal while another program has the table open. Message boxes are answered by script.
#include "table_commands/deleted_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "expr/filter.h"
#include "expr/table_filter.h"
#include "orders/sort_orders.h"
#include "orders/table_index.h"
#include "platform/qt/test_support.h"
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"

namespace rostelle {

// The shell routines the commands call, watched through their stand-ins: the status bar, and
// attaching the sort orders as the shell does.
std::vector<std::string> status_texts;
std::vector<bool> attach_rebuilds;
void WatchShell() {
  stand_ins::xmessage.Set(
      [](win::HWND, const std::string& text) { status_texts.push_back(text); });
  stand_ins::dousendx.Set([](int kind, win::HWND, bool rebuild, const std::string& table_path) {
    attach_rebuilds.push_back(rebuild);
    return AttachSortOrders(kind, rebuild ? Rebuild::kAll : Rebuild::kMissingOnly, table_path,
                            Tables().slot(1), IndexesOfSlot(1), 0);
  });
}

namespace {

class DeletedCommandsTest : public win::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    status_texts.clear();
    attach_rebuilds.clear();
    WatchShell();
    HideDeleted = false;
    SetHidingDeleted(false);
    path_ = (dir_ / "people.dbf").string();
    log_ = (dir_ / "script.log").string();
    ASSERT_TRUE(Table::Create(path_, AddressBookLayout()));
    Tables().Select("1");
    ASSERT_TRUE(Tables().Open(path_, OpenMode::kShared, Access::kReadWrite));
    Main().SetFilter(nullptr);
    for (const char* last : {"Adams", "Baker", "Clark", "Dixon", "Evans"}) {
      ASSERT_TRUE(Main().AppendBlank());
      ASSERT_TRUE(Main().PutText(4, last));
    }
    ASSERT_FALSE(DOUSENDX(kAddressBook, nullptr, false, path_));
    attach_rebuilds.clear();
    Answers({});
  }
  void TearDown() override {
    win::ScriptStop();
    Tables().CloseAll();
    SetHidingDeleted(false);
    stand_ins::ClearServiceStandIns();
    PlatformTest::TearDown();
  }

  static Table& Main() { return Tables().slot(1); }
  void Answers(const std::vector<std::string>& answers) {
    win::ScriptStop();
    win::ScriptStart(answers, log_.c_str());
  }
  void Mark(std::initializer_list<uint32_t> records) {
    for (uint32_t r : records) {
      Main().GoTo(r);
      ASSERT_TRUE(Main().LockRecord());
      ASSERT_TRUE(Main().Delete());
    }
    Main().UnlockRecord();
  }
  void Select(const std::string& condition) {
    auto compiled = expr::Compile(condition, Main().format(), DateFormat::kAmerican);
    ASSERT_TRUE(compiled.ok());
    Main().SetFilter(expr::MakeRecordFilter(*compiled.filter, Main().file()));
  }
  // The marked records, read by a table of its own, as "2 4".
  std::string Marked() {
    Table other;
    EXPECT_TRUE(other.Open(path_, OpenMode::kShared, Access::kReadOnly));
    std::string out;
    for (uint32_t r = 1; r <= other.RecordCount(); ++r) {
      other.GoTo(r);
      if (other.Deleted()) out += (out.empty() ? "" : " ") + std::to_string(r);
    }
    return out;
  }
  std::vector<std::string> Boxes() const { return win::testing::LoggedBoxes(log_); }

  std::string path_, log_;
};

using BoxList = std::vector<std::string>;

TEST_F(DeletedCommandsTest, CountWithAndWithoutSelectionAndHideDeleted) {
  Mark({2, 4});
  Main().GoTo(3);
  DOCOUNT(nullptr, false);  // every record, marked ones included
  DODELON();
  EXPECT_EQ(Main().RecordNumber(), 1u) << "the first visible record";
  Main().GoTo(3);
  DOCOUNT(nullptr, true);
  EXPECT_EQ(Main().RecordNumber(), 3u) << "the current record stays current";
  DODELOFF();
  Select("LAST<>\"Clark\"");
  DOCOUNT(nullptr, false);
  EXPECT_EQ(Boxes(), (BoxList{"Count: 5 Records Counted", "Count: 3 Records Counted",
                              "Count: 4 Records Counted"}));
  EXPECT_EQ(status_texts.front(), "Counting");
}

TEST_F(DeletedCommandsTest, DeleteSelectedAsksOnlyWithoutASelection) {
  Answers({"IDCANCEL"});
  DOMDELETE();
  EXPECT_EQ(Marked(), "") << "Cancel marks nothing";
  Select("LAST>=\"C\"");
  DOMDELETE();
  EXPECT_EQ(Marked(), "3 4 5");
  EXPECT_EQ(Main().RecordNumber(), 3u) << "the first of them is current";
  EXPECT_EQ(Boxes(), (BoxList{"Delete Selected Records: Are you sure you want to mark for "
                              "deletion every record in the database?"}));
  DOMRECALL();
  EXPECT_EQ(Marked(), "");
  Main().SetFilter(nullptr);
  DODELON();
  Mark({1});
  DOMRECALL();
  EXPECT_EQ(Marked(), "1") << "hidden records are not restored";
}

TEST_F(DeletedCommandsTest, ARecordHeldByAnotherProgramIsReportedAndLeftAlone) {
  Table other;
  ASSERT_TRUE(other.Open(path_, OpenMode::kShared, Access::kReadWrite));
  other.GoTo(2);
  ASSERT_TRUE(other.LockRecord());
  Answers({"IDOK"});
  DOMDELETE();
  EXPECT_EQ(Marked(), "1 3 4 5");
  other.GoTo(4);
  ASSERT_TRUE(other.LockRecord());  // releases 2
  DOMRECALL();
  EXPECT_EQ(Marked(), "4");
  EXPECT_EQ(Boxes(),
            (BoxList{"Delete Selected Records: Are you sure you want to mark for deletion every "
                     "record in the database?",
                     "Error: Delete Selected Records: Record cannot be marked for deletion when "
                     "someone is using it",
                     "Error: Restore Selected Records: Record cannot be restored from deletion "
                     "when someone is using it"}));
}

TEST_F(DeletedCommandsTest, RemoveDeletedKeepsTheOthersInOrderAndRebuildsEveryOrder) {
  Mark({2, 4});
  Answers({"IDOK"});
  DOPACK(kAddressBook, nullptr, path_);
  ASSERT_TRUE(Main().is_open());
  EXPECT_TRUE(Main().shared()) << "open shared again";
  EXPECT_EQ(Main().RecordCount(), 3u);
  std::vector<std::string> lasts;
  for (Main().GoTop(); !Main().eof(); Main().Skip()) {
    lasts.emplace_back(Main().FieldText(4).substr(0, 5));
  }
  EXPECT_EQ(lasts, (std::vector<std::string>{"Adams", "Clark", "Evans"}));
  EXPECT_EQ(attach_rebuilds, (std::vector<bool>{true, false}));
  // Every order holds the three records by their new numbers: the files were built anew.
  for (int order = 1; order <= 6; ++order) {
    ASSERT_TRUE(IndexesOfSlot(1).SetOrder(order)) << order;
    std::set<uint32_t> seen;
    for (Main().GoTop(); !Main().eof(); Main().Skip()) seen.insert(Main().RecordNumber());
    EXPECT_EQ(seen, (std::set<uint32_t>{1, 2, 3})) << "order " << order;
  }
  EXPECT_EQ(Marked(), "");
}

TEST_F(DeletedCommandsTest, RemoveDeletedRefusedWhileAnotherProgramHasTheTableOpen) {
  Mark({2});
  Table other;
  ASSERT_TRUE(other.Open(path_, OpenMode::kShared, Access::kReadOnly));
  Answers({"IDOK", "IDOK"});
  // As the program's handler does: an open refused by another program's use defaults quietly.
  std::vector<int> raised;
  ScopedErrorHandler handler([&](const ErrorRecord& error) {
    raised.push_back(error.gen_code);
    return ErrorAction::kDefault;
  });
  DOPACK(kAddressBook, nullptr, path_);
  EXPECT_EQ(raised, (std::vector<int>{kEgOpen}));
  EXPECT_EQ(Boxes(), (BoxList{"Remove Selected Records: Are you sure you want to remove all "
                              "records marked for deletion?",
                              "Error: Remove Selected Records: Selected Records cannot be "
                              "Removed when someone else is using the database"}));
  ASSERT_TRUE(Main().is_open());
  EXPECT_EQ(Main().RecordCount(), 5u) << "nothing removed";
  EXPECT_EQ(Marked(), "2");
  // Still usable: a record can be changed and read back.
  Main().GoTo(3);
  ASSERT_TRUE(Main().LockRecord());
  ASSERT_TRUE(Main().PutText(4, "Carter"));
  other.GoTo(3);
  EXPECT_EQ(other.FieldText(4).substr(0, 6), "Carter");
}

TEST_F(DeletedCommandsTest, RemoveDeletedAnsweredCancelRemovesNothing) {
  Mark({2});
  Answers({"IDCANCEL"});
  DOPACK(kAddressBook, nullptr, path_);
  EXPECT_EQ(Main().RecordCount(), 5u);
  EXPECT_TRUE(attach_rebuilds.empty());
}

}  // namespace
}  // namespace rostelle
