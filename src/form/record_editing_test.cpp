// The editing commands on the real record form over a real table: Copy Field from Last Record,
// Delete/Restore, Undo Record, Copy to New Record, and the field-full dialog with its setting.
#include "form/record_editing.h"

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "form/form_support.h"
#include "form/form_test_support.h"
#include "form/record_views.h"
#include "resources/command_ids.h"
#include "shell/state/shell_state.h"
#include "tables/date.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle::testing {
namespace {

constexpr int kLastBox = ids::kLast;    // LAST, field 4
constexpr int kFirstBox = ids::kFirst;  // FIRST, field 2
constexpr int kList2Box = ids::kList2;
constexpr int kDateBox = ids::kDate;
constexpr int kMemoBox = ids::kMemo;
constexpr int kDeleteButton = ids::kDeleteButton;

class RecordEditingTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    TableKind = kAddressBook;
    MaxReachedWarning = true;
  }
  // Two records; the second (the last appended) is the one Copy Field reads.
  void OpenTwo() {
    OpenTable(kAddressBook, {{{4, "Adams"}, {23, "F"}, {25, "first memo"}, {26, "19900102"}},
                             {{4, "Brown"}, {23, "T"}, {25, "second memo"}, {26, "19930704"}}});
  }
  bool Checked(int id) { return win::IsDlgButtonChecked(RecordView, id) == win::BST_CHECKED; }
  std::string Setting() {
    char value[32];
    win::GetPrivateProfileString("ZUD", "Max Reached", "<none>", value, sizeof value,
                                 IniFile.c_str());
    return value;
  }
};

TEST_F(RecordEditingTest, CopyFieldTakesTheFocusedFieldOfTheLastRecordOnANewRecord) {
  struct Case {
    const char* name;
    bool new_record;
    int focus;
    int id;            // the control looked at afterwards
    std::string text;  // its text, or "checked"/"clear" for the list box
  } cases[] = {
      {"LAST", true, kLastBox, kLastBox, "Brown"},
      {"LIST2", true, kList2Box, kList2Box, "checked"},
      {"date", true, kDateBox, kDateBox, "07/04/93"},
      {"memo", true, kMemoBox, kMemoBox, "second memo"},
      {"other fields untouched", true, kLastBox, kMemoBox, ""},
      {"focus on a button", true, kDeleteButton, kLastBox, ""},
      {"existing record", false, kLastBox, kLastBox, "Adams"},
  };
  for (const Case& c : cases) {
    OpenTwo();
    FormTable().GoTop();
    NewRecord = c.new_record;
    ASSERT_NE(OPEN3MODEL(), nullptr) << c.name;
    win::SetFocus(win::GetDlgItem(RecordView, c.focus));
    EXPECT_EQ(XFLDCOPY(RecordView), 1) << c.name;
    if (c.id == kList2Box) {
      EXPECT_TRUE(Checked(c.id)) << c.name;
    } else {
      EXPECT_EQ(Text(c.id), c.text) << c.name;
    }
    EXPECT_EQ(FormTable().order(), nullptr) << c.name << ": record order is put back";
    EXPECT_EQ(StoredCount(), 2u) << c.name << ": nothing written";
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordEditingTest, CopyFieldSkipsAHiddenDeletedLastRecord) {
  OpenTwo();
  FormTable().GoTo(2);
  ASSERT_TRUE(FormTable().LockRecord());
  ASSERT_TRUE(FormTable().Delete());
  FormTable().UnlockRecord();
  SetHidingDeleted(true);
  NewRecord = true;
  ASSERT_NE(OPEN3MODEL(), nullptr);
  win::SetFocus(win::GetDlgItem(RecordView, kLastBox));
  XFLDCOPY(RecordView);
  SetHidingDeleted(false);
  EXPECT_EQ(Text(kLastBox), "Adams");
}

TEST_F(RecordEditingTest, DeleteThenRestoreTogglesTheMarkInTheFile) {
  OpenTwo();
  FormTable().GoTo(2);
  ASSERT_NE(OPEN3MODEL(), nullptr);
  DODELREC();
  Tables().CommitAll();
  {
    Table t;
    ASSERT_TRUE(t.Open(table_path_, OpenMode::kShared, Access::kReadOnly));
    t.GoTo(2);
    EXPECT_TRUE(t.Deleted()) << "after Delete";
  }
  DODELREC();
  Tables().CommitAll();
  Table t;
  ASSERT_TRUE(t.Open(table_path_, OpenMode::kShared, Access::kReadOnly));
  t.GoTo(2);
  EXPECT_FALSE(t.Deleted()) << "after Restore";
  t.GoTo(1);
  EXPECT_FALSE(t.Deleted()) << "the other record";
}

TEST_F(RecordEditingTest, UndoRecordDiscardsEditsAndAnUnsavedNewRecord) {
  struct Case {
    const char* name;
    bool new_record;
  } cases[] = {{"edited record", false}, {"new record", true}};
  for (const Case& c : cases) {
    OpenTwo();
    FormTable().GoTo(1);
    ASSERT_NE(OPEN3MODEL(), nullptr) << c.name;
    if (c.new_record) DONEWREC();
    Type(kLastBox, "Changed");
    Calls() = ShellCalls();
    DOUNDOREC();
    EXPECT_FALSE(NewRecord) << c.name;
    EXPECT_EQ(Text(kLastBox), "Adams") << c.name;
    EXPECT_EQ(TrimRight(Stored(1, 4)), "Adams") << c.name;
    EXPECT_EQ(StoredCount(), 2u) << c.name;
    ASSERT_EQ(Calls().messages.size(), 1u) << c.name;
    EXPECT_EQ(Calls().messages[0], "Undo Record") << c.name;
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordEditingTest, NewRecordBlanksTheFormWithTodaysDate) {
  OpenTwo();
  FormTable().GoTo(1);
  ASSERT_NE(OPEN3MODEL(), nullptr);
  DONEWREC();
  EXPECT_TRUE(NewRecord);
  EXPECT_EQ(Text(kLastBox), "");
  EXPECT_FALSE(Checked(kList2Box));
  EXPECT_EQ(Text(kDateBox), FormatDate(Today(), DateFormatInForce()));
}

TEST_F(RecordEditingTest, NewRecordInTheShortViewAsksForTheFullView) {
  OpenTwo();
  FullView = false;
  ASSERT_NE(OPEN1MODEL(), nullptr);
  win::HWND short_view = RecordView;
  DONEWREC();
  EXPECT_TRUE(NewRecord);
  EXPECT_EQ(ViewRequest, 2);
  EXPECT_FALSE(win::IsWindow(short_view));
}

TEST_F(RecordEditingTest, CopyToNewKeepsTheValuesAndSavingAppendsThem) {
  OpenTwo();
  FormTable().GoTo(1);
  ASSERT_NE(OPEN3MODEL(), nullptr);
  Type(kFirstBox, "Ann");
  DOCOPYNEW();
  EXPECT_TRUE(NewRecord);
  EXPECT_EQ(TrimRight(Stored(1, 2)), "Ann") << "the edit is saved first";
  EXPECT_EQ(Text(kLastBox), "Adams");
  DOSCATTER();
  ASSERT_EQ(StoredCount(), 3u);
  EXPECT_EQ(TrimRight(Stored(3, 2)), "Ann");
  EXPECT_EQ(TrimRight(Stored(3, 4)), "Adams");
  EXPECT_EQ(DateToStored(StoredDate(3, 26)), "19900102") << "the copied date";
}

TEST_F(RecordEditingTest, UndoFieldTakesBackTheLastEditOfTheControl) {
  struct Case {
    const char* name;
    int id;
    const char* inserted;  // typed at the end, "" for nothing
    bool undone;
    const char* after;
  } cases[] = {
      {"line edit", kLastBox, "son", true, "Adams"},
      {"memo", kMemoBox, " more", true, "first memo"},
      {"nothing typed", kLastBox, "", false, "Adams"},
  };
  for (const Case& c : cases) {
    OpenTwo();
    FormTable().GoTop();
    ASSERT_NE(OPEN3MODEL(), nullptr) << c.name;
    win::HWND control = win::GetDlgItem(RecordView, c.id);
    if (*c.inserted) {
      win::SendMessage(control, win::EM_SETSEL, 0, win::MAKELONG(0xFFFF, 0xFFFF));
      win::SendMessage(control, win::EM_REPLACESEL, win::TRUE,
                       reinterpret_cast<win::LPARAM>(c.inserted));
      EXPECT_EQ(Text(c.id), std::string(c.after) + c.inserted) << c.name;
    }
    EXPECT_EQ(EDITCANUND(control), c.undone) << c.name;
    EXPECT_EQ(EDITUNDO(control), c.undone) << c.name;
    EXPECT_EQ(Text(c.id), c.after) << c.name;
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
  }
  EXPECT_FALSE(EDITUNDO(nullptr)) << "no focused control";
}

TEST_F(RecordEditingTest, SetSelSelectsTheRange) {
  OpenTwo();
  FormTable().GoTo(2);
  ASSERT_NE(OPEN3MODEL(), nullptr);
  win::HWND control = win::GetDlgItem(RecordView, kLastBox);
  struct Case {
    int start, end;
    SelScroll scroll;
  } cases[] = {
      {1, 3, SelScroll::kScroll}, {0, 5, SelScroll::kNoScroll}, {2, 2, SelScroll::kScroll}};
  for (const Case& c : cases) {
    EDITSETSEL(control, c.start, c.end, c.scroll);
    win::LRESULT sel = win::SendMessage(control, win::EM_GETSEL, 0, 0);
    EXPECT_EQ(win::LOWORD(sel), c.start) << c.start << "-" << c.end;
    EXPECT_EQ(win::HIWORD(sel), c.end) << c.start << "-" << c.end;
  }
}

// Runs `steps` against the MAXREACHED dialog once it is up, from inside its own loop.
void WhenBoxIsUp(std::function<void(win::HWND)> steps) {
  QTimer::singleShot(0, [steps] {
    win::HWND box = win::FindWindow(nullptr, "Width of field Reached");
    ASSERT_NE(box, nullptr);
    steps(box);
  });
}

void Send(win::HWND box, win::UINT message, win::WPARAM wParam) {
  win::SendMessage(box, message, wParam, 0);
}

TEST_F(RecordEditingTest, MaxReachedBoxSwitchesTheWarningOff) {
  struct Case {
    const char* name;
    int ticks;       // clicks on the check box
    bool close_box;  // ended with the close box instead of OK
    bool warning_after;
    std::string setting;  // Max Reached afterwards
  } cases[] = {
      {"OK alone", 0, false, true, "<none>"},
      {"ticked, OK", 1, false, false, "0"},
      {"ticked twice, OK", 2, false, true, "<none>"},
      {"ticked, close box", 1, true, false, "<none>"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / IniFile);
    MaxReachedWarning = true;
    bool ticked = false;
    bool escape_kept_it = false;
    WhenBoxIsUp([&](win::HWND box) {
      Send(box, win::WM_COMMAND, win::IDCANCEL);  // Escape does nothing
      escape_kept_it = win::IsWindowVisible(box);
      for (int i = 0; i < c.ticks; ++i) Send(box, win::WM_COMMAND, kMaxReachedOffBox);
      ticked = win::IsDlgButtonChecked(box, kMaxReachedOffBox) == win::BST_CHECKED;
      Send(box, c.close_box ? win::WM_SYSCOMMAND : win::WM_COMMAND,
           c.close_box ? win::SC_CLOSE : win::IDOK);
    });
    XMAXHIT(nullptr);
    EXPECT_TRUE(escape_kept_it) << c.name;
    EXPECT_EQ(ticked, c.ticks % 2 == 1) << c.name;
    EXPECT_EQ(MaxReachedWarning, c.warning_after) << c.name;
    EXPECT_EQ(Setting(), c.setting) << c.name;
  }
}

TEST_F(RecordEditingTest, NoBoxOnceTheWarningIsOff) {
  MaxReachedWarning = false;
  bool shown = false;
  QTimer::singleShot(0, [&] { shown = win::FindWindow(nullptr, "Width of field Reached"); });
  XMAXHIT(nullptr);
  win::testing::Pump();
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace rostelle::testing
