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
       {{5007, 10}, {5008, 13}, {5009, 2},  {5010, 18}, {5011, 12}, {5012, 36}, {5005, 36},
        {5006, 36}, {5013, 36}, {5014, 36}, {5015, 21}, {5016, 15}, {5017, 10}, {5022, 36},
        {5001, 36}, {5003, 36}, {5002, 36}, {5004, 36}, {5018, 36}, {5019, 36}, {5020, 36},
        {5207, 5120}, {5023, 8}},
       {5201},
       {5007, 5008, 5009, 5010, 5011, 5005, 5006, 5003, 5001, 5002, 5004, 8111, 8112, 8113,
        8114, 8115, 8116, 8117, 8120, 8118, 5012, 5013, 5014, 5015, 5016, 5017, 5022, 5018,
        5019, 5020, 8204, 8205, 8206, 5207, 5023}},
      {"short",
       kAddressBook,
       OPEN1MODEL,
       {{5007, 10}, {5008, 13}, {5009, 2}, {5010, 18}, {5011, 12}, {5005, 36}, {5006, 36},
        {5001, 36}, {5002, 36}, {5003, 36}, {5004, 36}},
       {5012, 5013, 5018, 5207, 5023, 8204},
       {5007, 5008, 5009, 5010, 5011, 5005, 5006, 5003, 5001, 5002, 5004, 8111, 8112, 8113,
        8114, 8115, 8116, 8117, 8120, 8118}},
      {"generic",
       kGeneric,
       OPEN2MODEL,
       {{5201, 36}, {5202, 36}, {5203, 36}, {5204, 36}, {5205, 36}, {5206, 36}, {5207, 5120},
        {5023, 8}},
       {5007, 8118, 8204},
       {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5023, 8111, 8112, 8113, 8114, 8115, 8116,
        8117, 8120}},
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
    EXPECT_EQ(std::set<int>(Calls().subclassed.begin(), Calls().subclassed.end()).count(8119),
              0u)
        << c.name << ": Save is never subclassed";
    win::DestroyWindow(view);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordViewsTest, CaptionNamesTheKindAndThePathInUpperCase) {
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
              std::string(c.prefix) + "/DATA/B\xC3\x9C" "CHER/KUNDEN.DBF");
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
    EXPECT_EQ((win::GetMenuState(menu, 4112, 0) & win::MF_GRAYED) == 0, c.new_record) << where;
    EXPECT_EQ((win::GetMenuState(menu, 4205, 0) & win::MF_GRAYED) != 0, c.new_record) << where;
    EXPECT_EQ((win::GetMenuState(menu, 4204, 0) & win::MF_CHECKED) != 0, c.hide_deleted)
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
  EXPECT_EQ(Text(5007), "Dr.");
  EXPECT_EQ(Text(5010), "Smith-Harrington");
  EXPECT_EQ(Text(5001), "555-0100");
  EXPECT_EQ(Text(5207), "Line one\r\nLine two");
  EXPECT_EQ(Text(5023), "07/04/93");
  EXPECT_EQ(Text(7008), "Birthday");
  EXPECT_EQ(Text(7009), "USER2");
  EXPECT_EQ(Text(8205), "Friends");
  EXPECT_EQ(win::IsDlgButtonChecked(view, 8204), win::BST_UNCHECKED);
  EXPECT_EQ(win::IsDlgButtonChecked(view, 8205), win::BST_CHECKED);
  EXPECT_EQ(win::GetFocus(), win::GetDlgItem(view, 5007));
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
  EXPECT_EQ(Text(5201), "first line");
  EXPECT_EQ(Text(5206), "last line");
  EXPECT_EQ(Text(7001), "LINE1");
  EXPECT_EQ(Text(7006), "Remarks");
  EXPECT_EQ(Text(5023), "03.02.01");
  EXPECT_EQ(win::GetFocus(), win::GetDlgItem(view, 5201));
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
    EXPECT_EQ(Text(8116), c.caption) << c.name;
    EXPECT_EQ(win::IsWindowEnabled(win::GetDlgItem(view, 8116)) != 0, c.delete_on) << c.name;
    EXPECT_EQ(win::IsWindowEnabled(win::GetDlgItem(view, 8120)) != 0, c.find_next_on) << c.name;
    EXPECT_EQ(win::IsWindowEnabled(win::GetDlgItem(view, 8118)) != 0, c.zoom_on) << c.name;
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
  EXPECT_EQ(Text(5010), "");
  EXPECT_EQ(Buffer.date, FormatDate(Today(), DateFormat::kAmerican));
  EXPECT_TRUE(RecordLocked) << "a new record must be writable";
}

}  // namespace
}  // namespace rostelle::testing
