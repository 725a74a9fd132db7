// The record view's dialog procedure over a real table: which commands run which routines and
// from which source, the menu state after a display and as the Edit menu opens, the Sort
// commands' remembered order, the system menu, and the loop's view requests.
#include <algorithm>

#include "app/dispatch.h"
#include "app/fake_record_views.h"
#include "app/main_loop.h"
#include "base/profile.h"
#include "form/stand_ins.h"
#include "orders/sort_orders.h"
#include "platform/qt/test_support.h"
#include "resources/command_ids.h"
#include "shell/services/shell_services.h"
#include "shell/services/sort_menu.h"
#include "shell/services/status_bar.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

using Calls = std::vector<std::string>;

class DispatchTest : public win::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    IniFile = "VELR.INI";
    TableKind = kAddressBook;
    FullView = true;
    NewRecord = false;
    FindActive = false;
    HideDeleted = false;
    SortOrdersUnavailable = false;
    TableViewOpen = false;
    ExitRequested = false;
    ViewRequest = 0;
    table_ = (dir_ / "book.dbf").string();
    log_ = (dir_ / "script.log").string();
    win::ScriptStart({}, log_.c_str());
    fake::InstallFakeForm();
  }
  void TearDown() override {
    if (win::IsWindow(RecordView)) win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
    win::ScriptStop();
    stand_ins::ClearFormStandIns();
    PlatformTest::TearDown();
  }
  // A table of `kind` with `records` blank records, open in slot 1, and the view on it.
  void Open(int kind, int records) {
    TableKind = kind;
    ASSERT_TRUE(Table::Create(table_, LayoutOfKind(kind)));
    Tables().Select("1");
    ASSERT_TRUE(Tables().Open(table_, OpenMode::kShared, Access::kReadWrite));
    for (int i = 0; i < records; ++i) ASSERT_TRUE(Tables().table().AppendBlank());
    Tables().table().GoTop();
    CurrentTablePath = table_;
    ASSERT_NE(fake::MakeView(), nullptr);
    fake::Calls().clear();
  }
  win::BOOL Command(int id, win::LPARAM lParam) {
    return OPENDLGMOD(RecordView, win::WM_COMMAND, static_cast<win::WPARAM>(id), lParam);
  }
  win::UINT State(int id) {
    return win::GetMenuState(win::GetMenu(RecordView), static_cast<win::UINT>(id),
                             win::MF_BYCOMMAND);
  }
  bool Grayed(int id) { return (State(id) & win::MF_GRAYED) != 0; }
  bool Checked(int id) { return (State(id) & win::MF_CHECKED) != 0; }
  std::string Setting(const char* section, const char* key) {
    return GetProfileText(ResolveProfilePath("VELR.INI"), section, key, "<missing>");
  }
  std::string table_;
  std::string log_;
};

TEST_F(DispatchTest, CommandsRunTheirRoutinesFromTheirOwnSource) {
  Open(kAddressBook, 2);
  constexpr win::LPARAM kMenu = 0, kKey = 1;
  const Calls kSaveReload = {"DOSCATTER", "DOGATHER(1)", "DODISPLAY"};
  struct Case {
    const char* what;
    int id;
    win::LPARAM source;
    win::BOOL result;
    Calls calls;
  } cases[] = {
      {"Delete Record from the menu", ids::kDeleteRecord, kMenu, 1, kSaveReload},
      {"Delete Record id as a control command", ids::kDeleteRecord, kKey, 0, {}},
      {"next record key", ids::kNextRecord, kKey, 1, {"DONAVIGATE(8113)"}},
      {"next record id as a menu command", ids::kNextRecord, kMenu, 0, {}},
      {"last record", ids::kLastRecord, kKey, 1, {"DONAVIGATE(8114)"}},
      {"Save button", ids::kSaveButton, kKey, 1, {"DONAVIGATE(8119)"}},
      {"Zoom button", ids::kZoomButton, kKey, 1, {"DOZOOM"}},
      {"Zoom from the menu", ids::kZoom, kMenu, 1, {"DOZOOM"}},
      {"Undo Record does not save", ids::kUndoRecord, kMenu, 1, {"DOGATHER(1)", "DODISPLAY"}},
      {"Find Next before any Find", ids::kFindNext, kMenu, 1, {}},
      {"Find Next button before any Find", ids::kFindNextButton, kKey, 1, {}},
      {"Enter (IDOK)", win::IDOK, kKey, 0, {}},
      {"Esc (IDCANCEL)", win::IDCANCEL, kMenu, 0, {}},
      {"an id no table lists", 4999, kMenu, 0, {}},
      {"About", ids::kAbout, kMenu, 1, kSaveReload},
  };
  for (const Case& c : cases) {
    fake::Calls().clear();
    EXPECT_EQ(Command(c.id, c.source), c.result) << c.what;
    EXPECT_EQ(fake::Calls(), c.calls) << c.what;
  }
}

TEST_F(DispatchTest, DeleteRecordTogglesTheMark) {
  Open(kAddressBook, 1);
  Command(ids::kDeleteRecord, 0);
  EXPECT_TRUE(Tables().slot(1).Deleted());
  Command(ids::kDeleteRecord, 0);
  EXPECT_FALSE(Tables().slot(1).Deleted());
}

TEST_F(DispatchTest, NewRecordFromTheShortViewAsksForTheFullView) {
  Open(kAddressBook, 1);
  FullView = false;
  EXPECT_EQ(Command(ids::kNewButton, 1), 1);
  EXPECT_TRUE(NewRecord);
  EXPECT_EQ(ViewRequest, 2);
  EXPECT_FALSE(win::IsWindow(RecordView));
  EXPECT_EQ(fake::Calls(), Calls{"DOSCATTER"});

  fake::Calls().clear();
  DOVIEWREQ();
  EXPECT_EQ(ViewRequest, 0);
  EXPECT_TRUE(FullView);
  EXPECT_EQ(fake::Calls(), Calls{"OPEN3MODEL"});
  EXPECT_EQ(Setting("ZUD", "LastWinSize"), "1");
}

TEST_F(DispatchTest, ViewRequests) {
  struct Case {
    int request;
    const char* routine;
    bool full_view;
    const char* win_size;
  } cases[] = {
      {1, "OPEN1MODEL", false, "0"},
      {2, "OPEN3MODEL", true, "1"},
      {3, "OPEN2MODEL", true, "<missing>"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "VELR.INI");
    FullView = true;
    fake::Calls().clear();
    ViewRequest = c.request;
    DOVIEWREQ();
    EXPECT_EQ(fake::Calls(), Calls{c.routine}) << c.request;
    EXPECT_EQ(FullView, c.full_view) << c.request;
    EXPECT_EQ(Setting("ZUD", "LastWinSize"), c.win_size) << c.request;
    win::DestroyWindow(RecordView);
  }
}

TEST_F(DispatchTest, NewRecordInTheFullViewBlanksTheForm) {
  Open(kAddressBook, 1);
  Command(ids::kNewRecord, 0);
  EXPECT_TRUE(NewRecord);
  EXPECT_EQ(ViewRequest, 0);
  EXPECT_EQ(fake::Calls(), (Calls{"DOSCATTER", "DOGATHER(0)", "DODISPLAY"}));
}

TEST_F(DispatchTest, MenuStateAfterADisplay) {
  Open(kAddressBook, 0);
  DOMENUCHEC(true, kAddressBook, false, RecordView);
  for (int id : {ids::kTableView, ids::kPrint, ids::kExportOwnKind, ids::kExportDbase,
                 ids::kExportDelimited, ids::kExportFixed}) {
    EXPECT_TRUE(Grayed(id)) << id << " greyed with no records";
  }
  EXPECT_FALSE(Grayed(ids::kCopyFieldFromLast)) << "new record: Copy Field enabled";
  EXPECT_TRUE(Grayed(ids::kZoom)) << "new record: Zoom greyed";

  Tables().table().AppendBlank();
  DOMENUCHEC(false, kAddressBook, true, RecordView);
  EXPECT_FALSE(Grayed(ids::kTableView)) << "a record enables Table View";
  EXPECT_FALSE(Grayed(ids::kExportFixed));
  EXPECT_TRUE(Grayed(ids::kCopyFieldFromLast));
  EXPECT_FALSE(Grayed(ids::kZoom));
  for (int id : {ids::kSortRecordOrder, ids::kSortFirstName, ids::kSortLastName, ids::kSortDate}) {
    EXPECT_TRUE(Grayed(id)) << id << " greyed while orders are unavailable";
  }
  EXPECT_TRUE(Checked(ids::kSortRecordOrder)) << "ticks are left alone while unavailable";

  DOMENUCHEC(false, kAddressBook, false, RecordView);
  EXPECT_FALSE(Grayed(ids::kSortLastName));
  EXPECT_TRUE(Checked(ids::kSortRecordOrder));
}

TEST_F(DispatchTest, EditMenuAsItOpens) {
  Open(kAddressBook, 1);
  NewRecord = true;
  win::CheckMenuItem(win::GetMenu(RecordView), ids::kDeleteRecord, win::MF_CHECKED);
  ASSERT_TRUE(win::OpenMenuPopup(RecordView, 1));
  EXPECT_TRUE(Grayed(ids::kDeleteRecord));
  EXPECT_FALSE(Checked(ids::kDeleteRecord));
  EXPECT_TRUE(Grayed(ids::kFindNext)) << "no Find yet";

  NewRecord = false;
  FindActive = true;
  Tables().table().LockRecord();
  Tables().table().Delete();
  ASSERT_TRUE(win::OpenMenuPopup(RecordView, 1));
  EXPECT_FALSE(Grayed(ids::kDeleteRecord));
  EXPECT_TRUE(Checked(ids::kDeleteRecord)) << "the current record is marked";
  EXPECT_FALSE(Grayed(ids::kFindNext));
}

TEST_F(DispatchTest, CutFollowsTheSelectionOfTheFocusedControl) {
  Open(kAddressBook, 1);
  win::HWND last = win::GetDlgItem(RecordView, ids::kLast);
  win::SetWindowText(last, "Smith");
  win::SetFocus(last);
  struct Case {
    int start, end;
    bool grayed;
  } cases[] = {{0, 3, false}, {2, 2, true}, {0, 5, false}};
  for (const Case& c : cases) {
    win::SendMessage(last, win::EM_SETSEL, 0, win::MAKELPARAM(c.start, c.end));
    ASSERT_TRUE(win::OpenMenuPopup(RecordView, 1));
    EXPECT_EQ(Grayed(ids::kCut), c.grayed) << c.start << ".." << c.end;
  }
}

TEST_F(DispatchTest, MinimiseSavesAndHidesTheProgramAsTheIcon) {
  win::WNDCLASS main_class;
  main_class.lpfnWndProc = &win::DefWindowProc;
  main_class.lpszClassName = "DispatchTestMain";
  win::RegisterClass(&main_class);
  MainWindow = win::CreateWindow("DispatchTestMain", "Main", win::WS_OVERLAPPEDWINDOW, -150, -150,
                                 50, 50, nullptr, nullptr, nullptr, nullptr);
  win::ShowWindow(MainWindow, win::SW_SHOWNA);
  Open(kAddressBook, 1);
  EXPECT_EQ(OPENDLGMOD(RecordView, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0), 1);
  EXPECT_EQ(fake::Calls(), Calls{"DOSCATTER"});
  EXPECT_TRUE(win::IsIconic(MainWindow));
  EXPECT_FALSE(win::IsWindowVisible(RecordView)) << "hidden with its owner";
  EXPECT_FALSE(ExitRequested);
  win::DestroyWindow(RecordView);
  win::DestroyWindow(MainWindow);
  MainWindow = nullptr;
  win::UnregisterClass("DispatchTestMain", nullptr);
}

TEST_F(DispatchTest, PaintShowsTheRecordPosition) {
  Open(kAddressBook, 3);
  Tables().table().GoTo(2);
  OPENDLGMOD(RecordView, win::WM_PAINT, 0, 0);
  EXPECT_EQ(LastStatusText(), "Record         2 of         3");
  NewRecord = true;
  OPENDLGMOD(RecordView, win::WM_PAINT, 0, 0);
  EXPECT_EQ(LastStatusText(), "Record         4 of         4  is a new record");
}

TEST_F(DispatchTest, CloseFromTheSystemMenuEndsTheProgram) {
  Open(kAddressBook, 1);
  EXPECT_EQ(OPENDLGMOD(RecordView, win::WM_SYSCOMMAND, win::SC_CLOSE, 0), 1);
  EXPECT_TRUE(ExitRequested);
  EXPECT_FALSE(win::IsWindow(RecordView));
  EXPECT_EQ(fake::Calls(), Calls{"DOSCATTER"});
}

TEST_F(DispatchTest, OtherSystemCommandsAreLeftToTheDefault) {
  Open(kAddressBook, 1);
  EXPECT_EQ(OPENDLGMOD(RecordView, win::WM_SYSCOMMAND, win::SC_RESTORE, 0), 0);
  EXPECT_FALSE(ExitRequested);
  EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(DispatchTest, SortCommandsRememberTheOrderPerKind) {
  struct Case {
    const char* what;
    int kind;
    int command;
    const char* section;
    const char* value;
  } cases[] = {
      {"Last Name", kAddressBook, ids::kSortLastName, "ZUD", "2"},
      {"Date", kAddressBook, ids::kSortDate, "ZUD", "6"},
      {"Record Order of an Address Book", kAddressBook, ids::kSortRecordOrder, "ZUD", "0"},
      {"Line1", kGeneric, ids::kSortLine1, "GEN", "1"},
      {"Record Order of a Generic table", kGeneric, ids::kSortRecordOrder, "GEN", "0"},
  };
  for (const Case& c : cases) {
    Tables().CloseAll();
    if (win::IsWindow(RecordView)) win::DestroyWindow(RecordView);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Open(c.kind, 3);
    SortOrdersUnavailable = DOUSENDX(c.kind, RecordView, false, table_);
    ASSERT_FALSE(SortOrdersUnavailable) << c.what;
    fake::Calls().clear();
    EXPECT_EQ(Command(c.command, 0), 1) << c.what;
    EXPECT_EQ(Setting(c.section, "LastIndex"), c.value) << c.what;
    EXPECT_EQ(Setting(c.kind == kGeneric ? "ZUD" : "GEN", "LastIndex"), "<missing>") << c.what;
    EXPECT_EQ(ActiveSortOrder(), std::atoi(c.value)) << c.what;
    EXPECT_TRUE(Checked(c.command)) << c.what;
    int ticks = 0;
    for (int id = ids::kSortRecordOrder; id <= ids::kSortLine1; ++id) ticks += Checked(id);
    EXPECT_EQ(ticks, 1) << c.what << ": one tick";
    EXPECT_EQ(fake::Calls(), (Calls{"DOSCATTER", "DOGATHER(1)", "DODISPLAY"})) << c.what;
  }
}

TEST_F(DispatchTest, LastIndexPerKindAndOutOfRange) {
  auto set = [](const char* section, const std::string& value) {
    ASSERT_TRUE(WriteProfileText(ResolveProfilePath("VELR.INI"), section, "LastIndex", &value));
  };
  struct Case {
    const char* zud;
    int expected;
  } cases[] = {{"3", 3}, {"0", 0}, {"  6", 6}, {"7", 0}, {"x", 0}, {"", 0}};
  set("GEN", "1");
  for (const Case& c : cases) {
    set("ZUD", c.zud);
    EXPECT_EQ(LastIndexOfKind(kAddressBook), c.expected) << "'" << c.zud << "'";
  }
  EXPECT_EQ(LastIndexOfKind(kGeneric), 1);
  set("GEN", "2");
  EXPECT_EQ(LastIndexOfKind(kGeneric), 0);
}

TEST_F(DispatchTest, SortCommandOfTheOtherKindIsIgnored) {
  Open(kGeneric, 1);
  EXPECT_EQ(Command(ids::kSortLastName, 0), 1);
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_EQ(Setting("ZUD", "LastIndex"), "<missing>");
}

}  // namespace
}  // namespace rostelle
