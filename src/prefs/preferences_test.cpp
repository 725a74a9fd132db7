// The Preferences dialogs driven as the user would: the real modal dialog, clicked and typed
// into inside its own loop; what the shell state and the settings file hold afterwards.
#include "prefs/preferences.h"

#include <QTest>
#include <filesystem>

#include "base/profile.h"
#include "prefs/pref_templates.h"
#include "prefs/prefs_test_support.h"
#include "shell/state/shell_state.h"
#include "tables/table.h"

namespace rostelle::testing {
namespace {

using win::HWND;
namespace wt = win::testing;

// Both kinds take the same path: the click makes PrefsCommand set date_choice to 3 and move the
// mark, and IDOK then has ApplyPrefs store it.
TEST_F(PrefsTest, ChoosingGermanAndOkStoresFormat3) {
  for (int kind : {kAddressBook, kGeneric}) {
    // These resets keep the two rounds apart: without them the "3" left by the Address Book round
    // would satisfy the Generic round even if its dialog stored nothing.
    DateFormatCode = "1";
    std::filesystem::remove(ini_);
    int checked_after_click = 0;
    // Starts as the value the test rejects, so steps that never run show up as a failure.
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
  // The rows from "7" on hold codes other than a plain 1 to 4. For "7" no radio matches, so
  // RadioOfCode falls back to the American one, and ApplyPrefs turns the choice 7 into 1. "  4"
  // and "3x" must still read as 4 and 3, while "", "0" and "x3" must end up outside 2 to 4 and so
  // apply 1.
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

// The British radio is clicked twice to show that a repeated click keeps the mark instead of
// toggling it. CheckedRadio gives -1 for two marks, so a mark left behind on the previous radio
// would break the comparison.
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
  EXPECT_EQ(marks, (std::vector<int>{pref::kItalianRadio, pref::kBritishRadio, pref::kBritishRadio,
                                     pref::kAmericanRadio, pref::kGermanRadio}));
  EXPECT_EQ(DateFormatCode, "3") << "the last click counts";
}

// One name per array differs from the SetUp defaults, each at another index, so a box tied to the
// wrong array or index shows the wrong text.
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
  EXPECT_EQ(abx,
            (std::vector<std::string>{"USER1", "Birthday", "USER3", "LIST1", "LIST2", "Clients"}));
  EXPECT_EQ(gen, (std::vector<std::string>{"LINE1", "LINE2", "LINE3", "LINE4", "LINE5", "Notes"}));
}

// IsBlank holds for the emptied box and for the one with spaces, so ApplyPrefs skips them and
// their names stay, while "Partner" replaces "Spouse".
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
  // WriteName runs after the names are settled, for kept names too, so the file gets "Birthday"
  // and "Hobby" rather than the blank texts. FRIENDS is the alias of SetUp's friends.dbf.
  EXPECT_EQ(Setting("ZUD USER NAMES FRIENDS", "User1Name"), "Partner");
  EXPECT_EQ(Setting("ZUD USER NAMES FRIENDS", "User2Name"), "Birthday");
  EXPECT_EQ(Setting("ZUD USER NAMES FRIENDS", "User3Name"), "Hobby");
}

TEST_F(PrefsTest, RenamedSublistIsStoredForItsAliasAndOtherAliasesKeepTheirs) {
  const std::string other = "ZUD LIST NAMES OTHER";
  std::string clients = "Clients";
  // Seeds a name under another alias, so the checks at the end can tell whether saving for FRIENDS
  // touches that section.
  ASSERT_TRUE(WriteProfileText(ini_, other, "List1Name", &clients));
  // The dot in the directory and the mixed case test the alias: only the file's own extension may
  // be cut, so sub.d/Friends.dbf has to give FRIENDS.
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
  // The ß checks that a name outside ASCII comes through the box and the settings file unchanged.
  const char* const names[6] = {"Name", "Straße", "City", "Phone", "E-mail", "Notes"};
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
    // 2 differs from both the SetUp value 1 and the 4 of the Italian radio, so neither can pass
    // for an untouched format.
    DateFormatCode = "2";
    ListNames[0] = "LIST1";
    // With the file gone at the start, its existence after Run tells whether anything was written.
    std::filesystem::remove(ini_);
    Run(kAddressBook, [&](HWND dialog) {
      Click(dialog, pref::kItalianRadio);
      Type(dialog, pref::kList1Box, "Friends");
      // The key presses go to the name box's own widget, so Enter and Esc must work while the user
      // is typing in it.
      QWidget* box = wt::WidgetOf(win::GetDlgItem(dialog, pref::kList1Box));
      switch (c.how) {
        case Close::kOkButton:
          Click(dialog, win::IDOK);
          break;
        case Close::kEnter:
          QTest::keyClick(box, Qt::Key_Return);
          break;
        case Close::kCancelButton:
          Click(dialog, win::IDCANCEL);
          break;
        case Close::kEscape:
          QTest::keyClick(box, Qt::Key_Escape);
          break;
        case Close::kCloseCommand:
          // PrefsProc has no case for WM_SYSCOMMAND and returns 0, so closing depends on the
          // platform's default dialog handling.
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

TEST(TableAliasTest, IsTheUpperCaseFileNameWithoutDirectoryOrExtension) {
  struct AliasCase {
    const char* path;
    const char* alias;
  };
  // Only the last extension goes, so Mixed.Case.DBF keeps its inner dot; dots in directory names
  // do not count; and a leading dot starts a name rather than an extension, so .hidden stays
  // whole. An empty path gives an empty alias.
  const AliasCase cases[] = {
      {"/home/ann/friends.dbf", "FRIENDS"},
      {"/data/Mixed.Case.DBF", "MIXED.CASE"},
      {"velradd.dbf", "VELRADD"},
      {"/dir.with.dots/noext", "NOEXT"},
      {"/home/ann/.hidden", ".HIDDEN"},
      {"/tmp/T$031502.dbf", "T$031502"},
      {"", ""},
  };
  for (const AliasCase& c : cases) EXPECT_EQ(TableAlias(c.path), c.alias) << c.path;
}

}  // namespace
}  // namespace rostelle::testing
