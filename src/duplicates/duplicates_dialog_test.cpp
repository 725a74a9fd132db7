// The Find Duplicates dialog and Undo Merge driven as the user would, inside the dialog's own
// loop, over a real table in slot 1: a value chosen by a click, Merge, Undo Merge putting every
// record back byte for byte, Not Duplicates remembered, and the refusal when another program
// holds a record.
#include "duplicates/duplicates_dialog.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "duplicates/duplicates_templates.h"
#include "duplicates/duplicates_test_table.h"
#include "duplicates/merge_journal.h"
#include "platform/qt/test_support.h"
#include "shell/state/shell_state.h"
#include "tables/table_layer.h"

namespace rostelle::testing {
namespace {

using win::HWND;
namespace wt = win::testing;

constexpr win::UINT kStep = win::WM_USER + 91;
HWND driver = nullptr;
std::map<win::LPARAM, std::function<void()>> steps;
win::LPARAM next_step = 1;

win::LRESULT DriverProc(HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (message != kStep) return win::DefWindowProc(window, message, wParam, lParam);
  auto it = steps.find(lParam);
  if (it != steps.end()) {
    std::function<void()> step = std::move(it->second);
    steps.erase(it);
    step();
  }
  return 0;
}

// Runs `step` inside the next modal loop.
void Later(std::function<void()> step) {
  win::LPARAM id = next_step++;
  steps[id] = std::move(step);
  win::PostMessage(driver, kStep, 0, id);
}


std::string ListLine(HWND dialog, int id, int row) {
  char text[256] = {};
  win::SendDlgItemMessage(dialog, id, win::LB_GETTEXT, static_cast<win::WPARAM>(row),
                          reinterpret_cast<win::LPARAM>(text));
  return text;
}

// A mouse click on a row of a list, as the user makes it.
void ClickRow(HWND dialog, int id, int row) {
  auto* list = qobject_cast<QListWidget*>(wt::WidgetOf(win::GetDlgItem(dialog, id)));
  ASSERT_NE(list, nullptr);
  QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  wt::Pump();
}

class DuplicatesDialogTest : public wt::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    static const bool registered = [] {
      win::WNDCLASS wc;
      wc.lpfnWndProc = DriverProc;
      wc.lpszClassName = "DuplicatesDriver";
      return win::RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    owner_ = win::CreateWindow("DuplicatesDriver", "Owner", win::WS_OVERLAPPEDWINDOW, 0, 0, 300,
                               200, nullptr, nullptr, nullptr, nullptr);
    driver = win::CreateWindow("DuplicatesDriver", "Driver", win::WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    DateFormatCode = "1";
    path_ = (dir_ / "contacts.dbf").string();
    MakeContactTable(path_, {{{"FIRST", "Mary"}, {"LAST", "Jones"}, {"ADDRESS1", "3 Mill Rd"}},
                             {{"FIRST", "Robert"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High St"},
                              {"POSTCODE", "LS1 4AB"}, {"MEMO", "Met at the fair."}},
                             {{"FIRST", "Bob"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High Street"},
                              {"POSTCODE", "LS1 4AB"}, {"PHONE_HOME", "0113 475 1230"}}});
    original_ = RecordBytes(path_);
    Tables().Select("1");
    ASSERT_TRUE(Tables().Open(path_, OpenMode::kShared, Access::kReadWrite));
    Answer({});
  }
  void TearDown() override {
    win::ScriptStop();
    steps.clear();
    Tables().CloseAll();
    win::DestroyWindow(driver);
    win::DestroyWindow(owner_);
    PlatformTest::TearDown();
  }
  void Answer(const std::vector<std::string>& answers) {
    win::ScriptStop();
    log_ = (dir_ / ("boxes" + std::to_string(++logs_) + ".log")).string();
    win::ScriptStart(answers, log_.c_str());
  }
  // DOFINDDUPS with `dialog_steps` run on the dialog once it is up.
  void Find(std::function<void(HWND)> dialog_steps) {
    Later([dialog_steps] {
      HWND dialog = win::FindWindow(nullptr, "Find Duplicates");
      EXPECT_NE(dialog, nullptr);
      if (dialog) dialog_steps(dialog);
    });
    DOFINDDUPS(owner_);
    wt::Pump();
  }
  std::string Field(uint32_t recno, const char* name) {
    Table& t = Tables().slot(1);
    t.GoTo(recno);
    std::string text(t.FieldText(t.FieldPosition(name)));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  HWND owner_ = nullptr;
  std::string path_;
  std::string original_;
  std::string log_;
  int logs_ = 0;
};

TEST_F(DuplicatesDialogTest, MergeTakesTheClickedValuesAndUndoMergePutsEverythingBack) {
  constexpr int kAddress1Row = 8;
  Find([](HWND dialog) {
    EXPECT_EQ(wt::Text(dialog, dup::kGroupText), "Group 1 of 1 (score 73)");
    EXPECT_NE(wt::Text(dialog, dup::kReasonText).find("2 and 3: same last name, robert = bob"),
              std::string::npos);
    // Both are as full; the first is kept.
    EXPECT_EQ(wt::Text(dialog, dup::kKeepRadio1), "Keep record 2");
    EXPECT_EQ(win::IsDlgButtonChecked(dialog, dup::kKeepRadio1), win::BST_CHECKED);
    // The fuller address is proposed; a click takes record 2's instead.
    EXPECT_EQ(ListLine(dialog, dup::kMergedList, kAddress1Row), "12 High Street");
    ClickRow(dialog, dup::kRecordList1, kAddress1Row);
    EXPECT_EQ(ListLine(dialog, dup::kMergedList, kAddress1Row), "12 High St");
    EXPECT_EQ(ListLine(dialog, dup::kRecordList1, kAddress1Row), "\xC2\xBB 12 High St");
    wt::Click(dialog, dup::kMergeButton);  // the last group: the dialog ends
  });
  EXPECT_EQ(win::FindWindow(nullptr, "Find Duplicates"), nullptr);
  EXPECT_EQ(Field(2, "FIRST"), "Robert");
  EXPECT_EQ(Field(2, "ADDRESS1"), "12 High St");
  EXPECT_EQ(Field(2, "PHONE_HOME"), "0113 475 1230");
  Tables().slot(1).GoTo(3);
  EXPECT_TRUE(Tables().slot(1).Deleted());
  EXPECT_EQ(Tables().slot(1).RecordCount(), 3u);

  Answer({"IDOK"});
  DOUNDOMERG(owner_);
  EXPECT_EQ(RecordBytes(path_), original_);
  std::vector<std::string> boxes = wt::LoggedBoxes(log_);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Undo Merge: Undo the merge of record 3 into record 2? Every record goes back as it "
            "was before the merge.");
  Answer({});
  DOUNDOMERG(owner_);
  EXPECT_EQ(wt::LoggedBoxes(log_), std::vector<std::string>{"Undo Merge: There is no merge to undo."});
}

TEST_F(DuplicatesDialogTest, IsLaidOutWholeWithItsOwnMnemonics) {
  Find([](HWND dialog) {
    wt::ExpectSoundLayout(dialog, "Find Duplicates");
    wt::Click(dialog, win::IDCANCEL);
  });
}

TEST_F(DuplicatesDialogTest, NotDuplicatesIsRememberedAndSkipChangesNothing) {
  Find([](HWND dialog) { wt::Click(dialog, dup::kSkipButton); });
  EXPECT_EQ(RecordBytes(path_), original_);
  Find([](HWND dialog) { wt::Click(dialog, dup::kNotDuplicatesButton); });
  EXPECT_EQ(RecordBytes(path_), original_);
  DOFINDDUPS(owner_);
  EXPECT_EQ(wt::LoggedBoxes(log_),
            std::vector<std::string>{
                "Find Duplicates: No probable duplicates were found among the selected records."});
}

TEST_F(DuplicatesDialogTest, ARecordAnotherProgramHoldsIsRefusedAndNothingIsWritten) {
  Table other;
  ASSERT_TRUE(other.Open(path_, OpenMode::kShared, Access::kReadWrite));
  other.GoTo(2);
  ASSERT_TRUE(other.LockRecord());
  Find([](HWND dialog) {
    wt::Click(dialog, dup::kMergeButton);
    EXPECT_NE(win::FindWindow(nullptr, "Find Duplicates"), nullptr) << "the group stays";
    wt::Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(RecordBytes(path_), original_);
  EXPECT_EQ(wt::LoggedBoxes(log_),
            std::vector<std::string>{
                "Find Duplicates: Can't write record when someone else is using it (record 2)"});
  EXPECT_FALSE(std::filesystem::exists(MergeJournalPath(path_)));
}

}  // namespace
}  // namespace rostelle::testing
