// Moving through the table with the navigation buttons, the error tones at either end, a new
// record saved in place by ">>", and Zoom between the Address Book views.
#include "form/form_support.h"
#include "form/form_test_support.h"
#include "form/record_views.h"
#include "form/view_controls.h"
#include "resources/command_ids.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle::testing {
namespace {

// The tests open a table through the fixture, open a record view on it, type into controls by
// number, call DONAVIGATE or DOZOOM directly, and compare the table position, the stored text and
// the counters in Calls(). The code under test works on shared globals such as RecordView,
// NewRecord and ViewRequest. Each pass of a case loop therefore clears the counters once its view
// is open, and destroys the view and closes the tables before the next pass.
class RecordNavigateTest : public FormTest {
 protected:
  // Only field 4 is filled, with A, B and C in records 1, 2 and 3, so the text in control 5010
  // tells which record is shown.
  void OpenThree() { OpenTable(kAddressBook, {{{4, "A"}}, {{4, "B"}}, {{4, "C"}}}); }
};

TEST_F(RecordNavigateTest, EachButtonMovesAndBeepsOnlyPastAnEnd) {
  struct Case {
    uint32_t from;
    int command;
    uint32_t to;
    int beeps;
    int table_view_closes;
  } cases[] = {
      {2, ids::kFirstRecord, 1, 0, 1}, {2, ids::kPreviousRecord, 1, 0, 0},
      {2, ids::kNextRecord, 3, 0, 0},  {2, ids::kLastRecord, 3, 0, 1},
      {2, ids::kSaveButton, 2, 0, 0},  {1, ids::kPreviousRecord, 1, 1, 0},
      {3, ids::kNextRecord, 3, 1, 0},  {1, ids::kFirstRecord, 1, 0, 1},
  };
  for (const Case& c : cases) {
    OpenThree();
    FormTable().GoTo(c.from);
    ASSERT_NE(OPEN3MODEL(), nullptr);
    Calls() = ShellCalls();
    DONAVIGATE(c.command);
    EXPECT_EQ(FormTable().RecordNumber(), c.to) << c.command << " from " << c.from;
    EXPECT_EQ(Calls().beeps, c.beeps) << c.command << " from " << c.from;
    EXPECT_EQ(Calls().table_view_closes, c.table_view_closes) << c.command << " from " << c.from;
    EXPECT_EQ(Text(ids::kLast), std::string(1, static_cast<char>('A' + c.to - 1))) << c.command;
    EXPECT_EQ(Calls().status, 1) << c.command << ": shown once";
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordNavigateTest, NextOnTheLastRecordSavesBeepsAndStays) {
  OpenThree();
  FormTable().GoBottom();
  ASSERT_NE(OPEN3MODEL(), nullptr);
  Type(ids::kLast, "Changed");
  DONAVIGATE(ids::kNextRecord);
  EXPECT_EQ(Calls().beeps, 1);
  EXPECT_EQ(FormTable().RecordNumber(), 3u);
  EXPECT_EQ(TrimRight(Stored(3, 4)), "Changed");
  EXPECT_EQ(Text(ids::kLast), "Changed");
}

TEST_F(RecordNavigateTest, NextOnANewRecordShowsItWithoutMoving) {
  struct Case {
    const char* name;
    const char* last;  // typed into the new record
    uint32_t count;    // records afterwards
    uint32_t shown;    // record shown
  } cases[] = {{"with content", "New", 4, 4}, {"blank", "", 3, 3}};
  for (const Case& c : cases) {
    OpenThree();
    FormTable().GoTop();
    NewRecord = true;
    ASSERT_NE(OPEN3MODEL(), nullptr);
    Type(ids::kLast, c.last);
    Calls() = ShellCalls();
    DONAVIGATE(ids::kNextRecord);
    EXPECT_FALSE(NewRecord) << c.name;
    EXPECT_EQ(StoredCount(), c.count) << c.name;
    EXPECT_EQ(FormTable().RecordNumber(), c.shown) << c.name;
    EXPECT_EQ(Calls().beeps, 0) << c.name;
    Tables().CloseAll();
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
  }
}

TEST_F(RecordNavigateTest, HiddenDeletedRecordsAreSteppedOver) {
  OpenThree();
  FormTable().GoTo(2);
  ASSERT_TRUE(FormTable().LockRecord());
  ASSERT_TRUE(FormTable().Delete());
  SetHidingDeleted(true);
  FormTable().GoTop();
  ASSERT_NE(OPEN3MODEL(), nullptr);
  DONAVIGATE(ids::kNextRecord);
  SetHidingDeleted(false);
  EXPECT_EQ(FormTable().RecordNumber(), 3u);
  EXPECT_EQ(Calls().beeps, 0);
}

TEST_F(RecordNavigateTest, ZoomSavesAndAsksForTheOtherView) {
  struct Case {
    const char* name;
    int kind;
    win::HWND (*open)();
    int request;
    bool destroyed;
  } cases[] = {{"full", kAddressBook, OPEN3MODEL, 1, true},
               {"short", kAddressBook, OPEN1MODEL, 2, true},
               {"generic", kGeneric, OPEN2MODEL, 0, false}};
  for (const Case& c : cases) {
    OpenTable(c.kind, {{{1, "first"}}});
    win::HWND view = c.open();
    ASSERT_NE(view, nullptr) << c.name;
    Type(c.kind == kGeneric ? ids::kLine1 : ids::kMrMs, "Dr.");
    ViewRequest = 0;
    Calls() = ShellCalls();
    DOZOOM();
    EXPECT_EQ(ViewRequest, c.request) << c.name;
    EXPECT_EQ(win::IsWindow(view) == 0, c.destroyed) << c.name;
    EXPECT_EQ(Calls().table_view_closes, 1) << c.name;
    EXPECT_EQ(TrimRight(Stored(1, 1)), c.destroyed ? "Dr." : "first") << c.name;
    if (win::IsWindow(view)) win::DestroyWindow(view);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

}  // namespace
}  // namespace rostelle::testing
