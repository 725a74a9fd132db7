// The Preferences dialogs driven as the user would: each test opens the real modal dialog and
// a message posted before it opens clicks, types and closes inside the dialog's own loop.
#include "prefs/preferences.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>

#include "app/shell_state.h"
#include "platform/profile.h"
#include "platform/qt/test_support.h"
#include "prefs/pref_templates.h"

namespace rostelle {
namespace {

using win::HWND;
namespace wt = win::testing;

constexpr win::UINT kDrive = win::WM_USER + 71;
constexpr win::UINT kGuard = win::WM_USER + 72;
constexpr int kAddressBook = 0;
constexpr int kGeneric = 1;

std::function<void(HWND)> g_drive;

HWND OpenDialog() { return win::FindWindow(nullptr, "Preferences"); }

// Runs the test's steps once the dialog is up; a dialog they leave open is ended, and the test
// fails, rather than waiting for ever.
win::LRESULT DriverProc(HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (message == kDrive) {
    HWND dialog = OpenDialog();
    EXPECT_NE(dialog, nullptr) << "the Preferences dialog is open";
    if (dialog && g_drive) g_drive(dialog);
    win::PostMessage(window, kGuard, 0, reinterpret_cast<win::LPARAM>(dialog));
    return 0;
  }
  if (message == kGuard) {
    HWND dialog = reinterpret_cast<HWND>(lParam);
    if (dialog && win::IsWindow(dialog)) {
      ADD_FAILURE() << "the steps left the dialog open";
      win::EndDialog(dialog, -2);
    }
    return 0;
  }
  return win::DefWindowProc(window, message, wParam, lParam);
}

void Click(HWND dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(wt::WidgetOf(win::GetDlgItem(dialog, id)));
  ASSERT_NE(button, nullptr) << "button " << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

void Type(HWND dialog, int id, const char* text) {
  win::SetDlgItemText(dialog, id, "");
  HWND box = win::GetDlgItem(dialog, id);
  win::SetFocus(box);
  QTest::keyClicks(wt::WidgetOf(box), QString::fromUtf8(text));
}

std::string Text(HWND dialog, int id) {
  return win::GetWindowTextString(win::GetDlgItem(dialog, id));
}

// The radio button that carries the mark, 0 for none, -1 for more than one.
int CheckedRadio(HWND dialog) {
  int checked = 0;
  for (int id : {pref::kAmericanRadio, pref::kBritishRadio, pref::kGermanRadio,
                 pref::kItalianRadio}) {
    if (win::IsDlgButtonChecked(dialog, id) == win::BST_CHECKED) checked = checked ? -1 : id;
  }
  return checked;
}

class PrefsTest : public wt::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    static const bool registered = [] {
      win::WNDCLASS wc;
      wc.lpfnWndProc = DriverProc;
      wc.lpszClassName = "PrefsDriver";
      return win::RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    owner_ = win::CreateWindow("PrefsDriver", "Owner", win::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
    driver_ = win::CreateWindow("PrefsDriver", "Driver", win::WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    IniFile = "VELR.INI";
    ini_ = (dir_ / "VELR.INI").string();
    DateFormatCode = "1";
    CurrentTablePath = (dir_ / "friends.dbf").string();
    for (int i = 0; i < 3; ++i) {
      ListNames[i] = "LIST" + std::to_string(i + 1);
      UserNames[i] = "USER" + std::to_string(i + 1);
    }
    for (int i = 0; i < 6; ++i) LineNames[i] = "LINE" + std::to_string(i + 1);
  }

  void TearDown() override {
    g_drive = nullptr;
    PlatformTest::TearDown();
  }

  void Run(int kind, std::function<void(HWND)> steps) {
    g_drive = std::move(steps);
    win::PostMessage(driver_, kDrive, 0, 0);
    DOPREF(owner_, kind);
    g_drive = nullptr;
    wt::Pump();  // the guard of this run, with its dialog gone
  }

  std::string Setting(const std::string& section, const char* key) {
    return GetProfileText(ini_, section, key, "<missing>");
  }

  HWND owner_ = nullptr;
  HWND driver_ = nullptr;
  std::string ini_;
};

TEST_F(PrefsTest, ChoosingGermanAndOkStoresFormat3) {
  for (int kind : {kAddressBook, kGeneric}) {
    DateFormatCode = "1";
    std::filesystem::remove(ini_);
    int checked_after_click = 0;
    bool owner_enabled = true;
    Run(kind, [&](HWND dialog) {
      owner_enabled = win::IsWindowEnabled(owner_);
      Click(dialog, pref::kGermanRadio);
      checked_after_click = CheckedRadio(dialog);
      Click(dialog, win::IDOK);
    });
    EXPECT_FALSE(owner_enabled) << "kind " << kind << ": the dialog is modal to its owner";
    EXPECT_EQ(checked_after_click, pref::kGermanRadio) << "kind " << kind;
    EXPECT_EQ(DateFormatCode, "3") << "kind " << kind;
    EXPECT_EQ(Setting("ZUD", "Date Format"), "3") << "kind " << kind;
    EXPECT_TRUE(win::IsWindowEnabled(owner_)) << "kind " << kind;
    EXPECT_EQ(OpenDialog(), nullptr) << "kind " << kind << ": the dialog is gone";
  }
}

// What the dialog marks on opening for a DateFormatCode, and what OK alone then applies.
TEST_F(PrefsTest, OpeningMarksTheCurrentFormatAndOkAppliesIt) {
  struct OpenCase {
    const char* code;
    int radio;
    const char* applied;
  };
  const OpenCase cases[] = {
      {"1", pref::kAmericanRadio, "1"}, {"2", pref::kBritishRadio, "2"},
      {"3", pref::kGermanRadio, "3"},   {"4", pref::kItalianRadio, "4"},
      {"7", pref::kAmericanRadio, "1"}, {"0", pref::kAmericanRadio, "1"},
      {"", pref::kAmericanRadio, "1"},  {"  4", pref::kItalianRadio, "4"},
      {"3x", pref::kGermanRadio, "3"},  {"x3", pref::kAmericanRadio, "1"},
  };
  for (int kind : {kAddressBook, kGeneric}) {
    for (const OpenCase& c : cases) {
      DateFormatCode = c.code;
      int checked = 0;
      Run(kind, [&](HWND dialog) {
        checked = CheckedRadio(dialog);
        Click(dialog, win::IDOK);
      });
      EXPECT_EQ(checked, c.radio) << "kind " << kind << ", code \"" << c.code << "\"";
      EXPECT_EQ(DateFormatCode, c.applied) << "kind " << kind << ", code \"" << c.code << "\"";
      EXPECT_EQ(Setting("ZUD", "Date Format"), c.applied)
          << "kind " << kind << ", code \"" << c.code << "\"";
    }
  }
}

TEST_F(PrefsTest, RadioClicksMoveTheSingleMark) {
  std::vector<int> marks;
  Run(kAddressBook, [&](HWND dialog) {
    for (int id : {pref::kItalianRadio, pref::kBritishRadio, pref::kBritishRadio,
                   pref::kAmericanRadio, pref::kGermanRadio}) {
      Click(dialog, id);
      marks.push_back(CheckedRadio(dialog));
    }
    Click(dialog, win::IDOK);
  });
  EXPECT_EQ(marks, (std::vector<int>{pref::kItalianRadio, pref::kBritishRadio,
                                     pref::kBritishRadio, pref::kAmericanRadio,
                                     pref::kGermanRadio}));
  EXPECT_EQ(DateFormatCode, "3") << "the last click counts";
}

TEST_F(PrefsTest, OpeningShowsTheCurrentNames) {
  UserNames[1] = "Birthday";
  ListNames[2] = "Clients";
  LineNames[5] = "Notes";
  std::vector<std::string> abx, gen;
  Run(kAddressBook, [&](HWND dialog) {
    for (int i = 0; i < 3; ++i) abx.push_back(Text(dialog, pref::kUser1Box + i));
    for (int i = 0; i < 3; ++i) abx.push_back(Text(dialog, pref::kList1Box + i));
    Click(dialog, win::IDCANCEL);
  });
  Run(kGeneric, [&](HWND dialog) {
    for (int i = 0; i < 6; ++i) gen.push_back(Text(dialog, pref::kLine1Box + i));
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(abx, (std::vector<std::string>{"USER1", "Birthday", "USER3", "LIST1", "LIST2",
                                           "Clients"}));
  EXPECT_EQ(gen, (std::vector<std::string>{"LINE1", "LINE2", "LINE3", "LINE4", "LINE5",
                                           "Notes"}));
}

TEST_F(PrefsTest, AnEmptyOrBlankBoxKeepsThePreviousName) {
  UserNames[0] = "Spouse";
  UserNames[1] = "Birthday";
  UserNames[2] = "Hobby";
  Run(kAddressBook, [&](HWND dialog) {
    win::SetDlgItemText(dialog, pref::kUser1Box + 1, "");
    Type(dialog, pref::kUser1Box + 2, "   ");
    Type(dialog, pref::kUser1Box, "Partner");
    Click(dialog, win::IDOK);
  });
  EXPECT_EQ(UserNames[0], "Partner");
  EXPECT_EQ(UserNames[1], "Birthday") << "an emptied box";
  EXPECT_EQ(UserNames[2], "Hobby") << "a box of blanks";
  EXPECT_EQ(Setting("ZUD USER NAMES FRIENDS", "User1Name"), "Partner");
  EXPECT_EQ(Setting("ZUD USER NAMES FRIENDS", "User2Name"), "Birthday");
  EXPECT_EQ(Setting("ZUD USER NAMES FRIENDS", "User3Name"), "Hobby");
}

TEST_F(PrefsTest, RenamedSublistIsStoredForItsAliasAndOtherAliasesKeepTheirs) {
  const std::string other = "ZUD LIST NAMES OTHER";
  std::string clients = "Clients";
  ASSERT_TRUE(WriteProfileText(ini_, other, "List1Name", &clients));
  CurrentTablePath = (dir_ / "sub.d" / "Friends.dbf").string();
  Run(kAddressBook, [&](HWND dialog) {
    Type(dialog, pref::kList1Box, "Friends");
    Click(dialog, win::IDOK);
  });
  EXPECT_EQ(ListNames[0], "Friends");
  const std::string section = "ZUD LIST NAMES FRIENDS";
  EXPECT_EQ(Setting(section, "List1Name"), "Friends");
  // Every name of the kind is written, changed or not.
  EXPECT_EQ(Setting(section, "List2Name"), "LIST2");
  EXPECT_EQ(Setting(section, "List3Name"), "LIST3");
  for (const char* key : {"User1Name", "User2Name", "User3Name"}) {
    EXPECT_NE(Setting("ZUD USER NAMES FRIENDS", key), "<missing>") << key;
  }
  EXPECT_EQ(Setting("GEN LIST NAMES FRIENDS", "Line1Name"), "<missing>")
      << "the other kind's names are left alone";
  EXPECT_EQ(Setting(other, "List1Name"), "Clients");
  EXPECT_EQ(Setting(other, "List2Name"), "<missing>");
}

TEST_F(PrefsTest, GenericDialogStoresTheSixLineNames) {
  const char* const names[6] = {"Name", "Street", "City", "Phone", "E-mail", "Notes"};
  Run(kGeneric, [&](HWND dialog) {
    for (int i = 0; i < 6; ++i) Type(dialog, pref::kLine1Box + i, names[i]);
    Click(dialog, pref::kItalianRadio);
    Click(dialog, win::IDOK);
  });
  for (int i = 0; i < 6; ++i) {
    std::string key = "Line" + std::to_string(i + 1) + "Name";
    EXPECT_EQ(LineNames[i], names[i]) << key;
    EXPECT_EQ(Setting("GEN LIST NAMES FRIENDS", key.c_str()), names[i]) << key;
  }
  EXPECT_EQ(Setting("ZUD", "Date Format"), "4") << "one date format for both kinds";
  EXPECT_EQ(Setting("ZUD LIST NAMES FRIENDS", "List1Name"), "<missing>");
  EXPECT_EQ(Setting("ZUD USER NAMES FRIENDS", "User1Name"), "<missing>");
}

// Every way of closing the dialog after changing the format and a name: OK and Enter apply,
// Cancel, Esc and the Close command leave everything, the settings file included, untouched.
TEST_F(PrefsTest, OnlyOkAndEnterApplyTheChanges) {
  enum class Close { kOkButton, kEnter, kCancelButton, kEscape, kCloseCommand };
  struct CloseCase {
    const char* name;
    Close how;
    bool applies;
  };
  const CloseCase cases[] = {{"OK button", Close::kOkButton, true},
                             {"Enter", Close::kEnter, true},
                             {"Cancel button", Close::kCancelButton, false},
                             {"Esc", Close::kEscape, false},
                             {"Close command", Close::kCloseCommand, false}};
  for (const CloseCase& c : cases) {
    DateFormatCode = "2";
    ListNames[0] = "LIST1";
    std::filesystem::remove(ini_);
    Run(kAddressBook, [&](HWND dialog) {
      Click(dialog, pref::kItalianRadio);
      Type(dialog, pref::kList1Box, "Friends");
      QWidget* box = wt::WidgetOf(win::GetDlgItem(dialog, pref::kList1Box));
      switch (c.how) {
        case Close::kOkButton: Click(dialog, win::IDOK); break;
        case Close::kEnter: QTest::keyClick(box, Qt::Key_Return); break;
        case Close::kCancelButton: Click(dialog, win::IDCANCEL); break;
        case Close::kEscape: QTest::keyClick(box, Qt::Key_Escape); break;
        case Close::kCloseCommand:
          win::SendMessage(dialog, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
          break;
      }
    });
    EXPECT_EQ(DateFormatCode, c.applies ? "4" : "2") << c.name;
    EXPECT_EQ(ListNames[0], c.applies ? "Friends" : "LIST1") << c.name;
    EXPECT_EQ(std::filesystem::exists(ini_), c.applies) << c.name;
    if (c.applies) {
      EXPECT_EQ(Setting("ZUD", "Date Format"), "4") << c.name;
    }
  }
}

// A name box takes no more than it shows: typing past its width stops at the limit, and a
// line of that many average characters fits inside the box.
TEST_F(PrefsTest, NameBoxesHoldOnlyWhatTheyShow) {
  for (int kind : {kAddressBook, kGeneric}) {
    int first = kind == kAddressBook ? pref::kUser1Box : pref::kLine1Box;
    std::string typed;
    int text_width = 0, room = 0;
    Run(kind, [&](HWND dialog) {
      Type(dialog, first, "A name much longer than any box could ever show");
      typed = Text(dialog, first);
      auto* edit = qobject_cast<QLineEdit*>(wt::WidgetOf(win::GetDlgItem(dialog, first)));
      ASSERT_NE(edit, nullptr);
      QFontMetrics metrics(edit->font());
      text_width = metrics.averageCharWidth() * pref::kNameBoxChars;
      room = edit->contentsRect().width() - edit->textMargins().left() -
             edit->textMargins().right();
      Click(dialog, win::IDOK);
    });
    EXPECT_EQ(typed.size(), static_cast<size_t>(pref::kNameBoxChars)) << "kind " << kind;
    EXPECT_LE(text_width, room) << "kind " << kind;
    std::string stored = kind == kAddressBook ? UserNames[0] : LineNames[0];
    EXPECT_EQ(stored, typed) << "kind " << kind;
  }
}

// Shows every control with its text; the pictures are kept in the build directory to look at.
TEST_F(PrefsTest, DialogsShowTheirControlsAndCanBeGrabbed) {
  struct GrabCase {
    int kind;
    const char* file;
    std::vector<std::pair<int, const char*>> texts;
  };
  const std::vector<std::pair<int, const char*>> common = {
      {pref::kAmericanRadio, "mm/dd/yy (American)"}, {pref::kBritishRadio, "dd/mm/yy (British)"},
      {pref::kGermanRadio, "dd.mm.yy (German)"},     {pref::kItalianRadio, "dd-mm-yy (Italian)"},
      {pref::kDateGroup, "&Date Format"},            {win::IDOK, "OK"},
      {win::IDCANCEL, "Cancel"}};
  const GrabCase cases[] = {{kAddressBook, "DialogPref.png", {{pref::kNamesGroup, "&User Names"}}},
                            {kGeneric, "DialogPrefGen.png", {{pref::kNamesGroup, "Line Names"}}}};
  for (const GrabCase& c : cases) {
    std::filesystem::path png = std::filesystem::path(ROSTELLE_PREFS_GRAB_DIR) / c.file;
    std::filesystem::remove(png);
    std::string caption;
    Run(c.kind, [&](HWND dialog) {
      caption = win::GetWindowTextString(dialog);
      for (const auto& [id, text] : common) EXPECT_EQ(Text(dialog, id), text) << c.file << " " << id;
      for (const auto& [id, text] : c.texts) EXPECT_EQ(Text(dialog, id), text) << c.file << " " << id;
      EXPECT_TRUE(win::GrabWindow(dialog, png.c_str())) << c.file;
      Click(dialog, win::IDCANCEL);
    });
    EXPECT_EQ(caption, "Preferences") << c.file;
    EXPECT_GT(std::filesystem::file_size(png), 0u) << c.file;
  }
}

TEST(TableAliasTest, IsTheUpperCaseFileNameWithoutDirectoryOrExtension) {
  struct AliasCase {
    const char* path;
    const char* alias;
  };
  const AliasCase cases[] = {
      {"/home/ann/friends.dbf", "FRIENDS"}, {"/data/Mixed.Case.DBF", "MIXED.CASE"},
      {"velradd.dbf", "VELRADD"},           {"/dir.with.dots/noext", "NOEXT"},
      {"/home/ann/.hidden", ".HIDDEN"},     {"/tmp/T$031502.dbf", "T$031502"},
      {"", ""},
  };
  for (const AliasCase& c : cases) EXPECT_EQ(TableAlias(c.path), c.alias) << c.path;
}

}  // namespace
}  // namespace rostelle
