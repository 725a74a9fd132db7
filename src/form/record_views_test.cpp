// The record views as created: each view's controls and their limits, the subclassed controls,
// the caption, the menu marks, and what the display shows (names, Delete/Restore, enabling).
#include <cstdlib>
#include <map>
#include <set>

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

struct ViewCase {
  const char* name;
  int kind;
  win::HWND (*open)();
  std::map<int, int> limits;     // every edit control with its limit
  std::vector<int> absent;       // controls the view must not have
  std::vector<int> subclassed;   // in order
};

const std::vector<ViewCase>& ViewCases() {
  static const std::vector<ViewCase> cases = {
      {"full",
       kAddressBook,
       OPEN3MODEL,
       {{ids::kMrMs, 10},     {ids::kFirst, 13},    {ids::kMi, 2},         {ids::kLast, 18},
        {ids::kHonors, 12},   {ids::kMailName, 36}, {ids::kTitle, 36},     {ids::kCompany, 36},
        {ids::kAddress1, 36}, {ids::kAddress2, 36}, {ids::kTown, 21},      {ids::kCounty, 15},
        {ids::kPostCode, 10}, {ids::kCountry, 36},  {ids::kPhoneHome, 36}, {ids::kPhoneWork, 36},
        {ids::kPhoneFax, 36}, {ids::kPhoneCar, 36}, {ids::kUser1, 36},     {ids::kUser2, 36},
        {ids::kUser3, 36},    {ids::kMemo, 5120},   {ids::kDate, 8}},
       {ids::kLine1},
       {ids::kMrMs,           ids::kFirst,        ids::kMi,
        ids::kLast,           ids::kHonors,       ids::kTitle,
        ids::kCompany,        ids::kPhoneWork,    ids::kPhoneHome,
        ids::kPhoneFax,       ids::kPhoneCar,     ids::kFirstRecord,
        ids::kPreviousRecord, ids::kNextRecord,   ids::kLastRecord,
        ids::kNewButton,      ids::kDeleteButton, ids::kFindButton,
        ids::kFindNextButton, ids::kZoomButton,   ids::kMailName,
        ids::kAddress1,       ids::kAddress2,     ids::kTown,
        ids::kCounty,         ids::kPostCode,     ids::kCountry,
        ids::kUser1,          ids::kUser2,        ids::kUser3,
        ids::kList1,          ids::kList2,        ids::kList3,
        ids::kMemo,           ids::kDate}},
      {"short",
       kAddressBook,
       OPEN1MODEL,
       {{ids::kMrMs, 10},
        {ids::kFirst, 13},
        {ids::kMi, 2},
        {ids::kLast, 18},
        {ids::kHonors, 12},
        {ids::kTitle, 36},
        {ids::kCompany, 36},
        {ids::kPhoneHome, 36},
        {ids::kPhoneFax, 36},
        {ids::kPhoneWork, 36},
        {ids::kPhoneCar, 36}},
       {ids::kMailName, ids::kAddress1, ids::kUser1, ids::kMemo, ids::kDate, ids::kList1},
       {ids::kMrMs,           ids::kFirst,        ids::kMi,
        ids::kLast,           ids::kHonors,       ids::kTitle,
        ids::kCompany,        ids::kPhoneWork,    ids::kPhoneHome,
        ids::kPhoneFax,       ids::kPhoneCar,     ids::kFirstRecord,
        ids::kPreviousRecord, ids::kNextRecord,   ids::kLastRecord,
        ids::kNewButton,      ids::kDeleteButton, ids::kFindButton,
        ids::kFindNextButton, ids::kZoomButton}},
      {"generic",
       kGeneric,
       OPEN2MODEL,
       {{ids::kLine1, 36},
        {ids::kLine1 + 1, 36},
        {ids::kLine1 + 2, 36},
        {ids::kLine1 + 3, 36},
        {ids::kLine1 + 4, 36},
        {ids::kLine1 + 5, 36},
        {ids::kMemo, 5120},
        {ids::kDate, 8}},
       {ids::kMrMs, ids::kZoomButton, ids::kList1},
       {ids::kLine1, ids::kLine1 + 1, ids::kLine1 + 2, ids::kLine1 + 3, ids::kLine1 + 4,
        ids::kLine1 + 5, ids::kMemo, ids::kDate, ids::kFirstRecord, ids::kPreviousRecord,
        ids::kNextRecord, ids::kLastRecord, ids::kNewButton, ids::kDeleteButton, ids::kFindButton,
        ids::kFindNextButton}},
  };
  return cases;
}

class RecordViewsTest : public FormTest {};

TEST_F(RecordViewsTest, EachViewHasItsControlsLimitsAndSubclassing) {
  for (const ViewCase& c : ViewCases()) {
    OpenTable(c.kind, {{{1, "x"}}});
    win::HWND view = c.open();
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_EQ(RecordView, view) << c.name;
    for (const auto& [id, limit] : c.limits) {
      ASSERT_NE(win::GetDlgItem(view, id), nullptr) << c.name << " lacks " << id;
      EXPECT_EQ(win::SendDlgItemMessage(view, id, win::EM_GETLIMITTEXT, 0, 0), limit)
          << c.name << " " << id;
    }
    for (int id : c.absent) EXPECT_EQ(win::GetDlgItem(view, id), nullptr) << c.name << " " << id;
    EXPECT_EQ(Calls().subclassed, c.subclassed) << c.name;
    EXPECT_EQ(
        std::set<int>(Calls().subclassed.begin(), Calls().subclassed.end()).count(ids::kSaveButton),
        0u)
        << c.name << ": Save is never subclassed";
    win::DestroyWindow(view);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordViewsTest, CaptionNamesTheKindAndThePathAsItIsOnDisk) {
  struct Case {
    int kind;
    win::HWND (*open)();
    const char* prefix;
  } cases[] = {{kAddressBook, OPEN3MODEL, "Rostelle (Address Book) - "},
               {kGeneric, OPEN2MODEL, "Rostelle (Generic) - "}};
  for (const Case& c : cases) {
    OpenTable(c.kind, {});
    // The path is held in the tables' set: 0x81 is a small u with diaeresis there.
    CurrentTablePath = "/data/b\x81" "cher/kunden.dbf";
    win::HWND view = c.open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(win::GetWindowTextString(view),
              std::string(c.prefix) + "/data/b\xC3\xBC" "cher/kunden.dbf");
    win::DestroyWindow(view);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordViewsTest, MenuMarksFollowTheState) {
  struct Case {
    bool new_record, hide_deleted, unavailable;
  } cases[] = {{false, false, false}, {true, true, false}, {false, true, true}};
  for (const Case& c : cases) {
    OpenTable(kAddressBook, {{{4, "Smith"}}});
    NewRecord = c.new_record;
    SetShellHideDeleted(c.hide_deleted);
    SortOrdersUnavailable = c.unavailable;
    Calls().sort_marks.clear();
    win::HWND view = OPEN3MODEL();
    ASSERT_NE(view, nullptr);
    win::HMENU menu = win::GetMenu(view);
    std::string where = std::string("new=") + (c.new_record ? "1" : "0") +
                        " hide=" + (c.hide_deleted ? "1" : "0");
    EXPECT_EQ((win::GetMenuState(menu, ids::kCopyFieldFromLast, 0) & win::MF_GRAYED) == 0,
              c.new_record)
        << where;
    EXPECT_EQ((win::GetMenuState(menu, ids::kZoom, 0) & win::MF_GRAYED) != 0, c.new_record)
        << where;
    EXPECT_EQ((win::GetMenuState(menu, ids::kHideDeleted, 0) & win::MF_CHECKED) != 0,
              c.hide_deleted)
        << where;
    std::vector<std::string> marks =
        c.unavailable ? std::vector<std::string>{} : std::vector<std::string>{"un0", "ck0"};
    EXPECT_EQ(Calls().sort_marks, marks) << where;
    win::DestroyWindow(view);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordViewsTest, FullViewShowsTheRecordAndTheDisplayNames) {
  OpenTable(kAddressBook, {{{1, "Dr."}, {2, "Bartholomew"}, {4, "Smith-Harrington"},
                            {6, "Dr. Bartholomew Smith-Harrington"}, {15, "555-0100"}, {23, "T"},
                            {25, "Line one\r\nLine two"}, {26, "19930704"}}});
  UserNames[0] = "Birthday";
  ListNames[1] = "Friends";
  win::HWND view = OPEN3MODEL();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Text(ids::kMrMs), "Dr.");
  EXPECT_EQ(Text(ids::kLast), "Smith-Harrington");
  EXPECT_EQ(Text(ids::kPhoneHome), "555-0100");
  EXPECT_EQ(Text(ids::kMemo), "Line one\r\nLine two");
  EXPECT_EQ(Text(ids::kDate), "07/04/93");
  EXPECT_EQ(Text(7008), "Birthday");
  EXPECT_EQ(Text(7009), "USER2");
  EXPECT_EQ(Text(ids::kList2), "Friends");
  EXPECT_EQ(win::IsDlgButtonChecked(view, ids::kList1), win::BST_UNCHECKED);
  EXPECT_EQ(win::IsDlgButtonChecked(view, ids::kList2), win::BST_CHECKED);
  EXPECT_EQ(win::GetFocus(), win::GetDlgItem(view, ids::kMrMs));
  EXPECT_TRUE(RecordLocked);
  EXPECT_GE(Calls().status, 1);
  if (const char* keep = std::getenv("ROSTELLE_GRAB_DIR")) {
    EXPECT_TRUE(win::GrabWindow(view, (std::string(keep) + "/full_view_filled.png").c_str()));
  }
}

TEST_F(RecordViewsTest, GenericViewShowsTheLineNames) {
  OpenTable(kGeneric, {{{1, "first line"}, {6, "last line"}, {8, "20010203"}}});
  LineNames[5] = "Remarks";
  DateFormatCode = "3";
  win::HWND view = OPEN2MODEL();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Text(ids::kLine1), "first line");
  EXPECT_EQ(Text(ids::kLine1 + 5), "last line");
  EXPECT_EQ(Text(7001), "LINE1");
  EXPECT_EQ(Text(7006), "Remarks");
  EXPECT_EQ(Text(ids::kDate), "03.02.01");
  EXPECT_EQ(win::GetFocus(), win::GetDlgItem(view, ids::kLine1));
}

TEST_F(RecordViewsTest, DeleteButtonAndEnablingFollowTheRecord) {
  struct Case {
    const char* name;
    bool deleted, empty_table, find_active;
    const char* caption;
    bool delete_on, find_next_on, zoom_on;
  } cases[] = {
      {"plain", false, false, false, "Delete", true, false, true},
      {"found", false, false, true, "Delete", true, true, true},
      {"deleted", true, false, true, "Restore", true, true, true},
      {"empty table", false, true, true, "Delete", false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<Record> records;
    if (!c.empty_table) records.push_back({{4, "Smith"}});
    OpenTable(kAddressBook, records);
    if (c.deleted) {
      ASSERT_TRUE(FormTable().LockRecord());
      ASSERT_TRUE(FormTable().Delete());
    }
    FindActive = c.find_active;
    NewRecord = false;
    win::HWND view = OPEN3MODEL();
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_EQ(Text(ids::kDeleteButton), c.caption) << c.name;
    EXPECT_EQ(win::IsWindowEnabled(win::GetDlgItem(view, ids::kDeleteButton)) != 0, c.delete_on)
        << c.name;
    EXPECT_EQ(win::IsWindowEnabled(win::GetDlgItem(view, ids::kFindNextButton)) != 0,
              c.find_next_on)
        << c.name;
    EXPECT_EQ(win::IsWindowEnabled(win::GetDlgItem(view, ids::kZoomButton)) != 0, c.zoom_on)
        << c.name;
    EXPECT_EQ(NewRecord, c.empty_table) << c.name;
    win::DestroyWindow(view);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordViewsTest, EmptyTableShowsABlankNewRecordWithToday) {
  OpenTable(kAddressBook, {});
  win::HWND view = OPEN1MODEL();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(NewRecord);
  EXPECT_EQ(Text(ids::kLast), "");
  EXPECT_EQ(Buffer.date, FormatDate(Today(), DateFormat::kAmerican));
  EXPECT_TRUE(RecordLocked) << "a new record must be writable";
}

}  // namespace
}  // namespace rostelle::testing
