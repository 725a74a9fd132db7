// The Layout and Return Address Print Definition dialogs, opened from the Print Records dialog
// as the user opens them, and what they leave in the settings file.
#include "print/print_layouts.h"

#include <filesystem>

#include "print/print_templates.h"
#include "print/print_test_support.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"
#include "tables/testing/temp_dir.h"

namespace rostelle::testing {
namespace {

using win::HWND;
namespace fs = std::filesystem;

std::string Combo(HWND dialog, int line) {
  int id = prt::kLineField1 + line - 1;
  win::LRESULT selected = win::SendDlgItemMessage(dialog, id, win::CB_GETCURSEL, 0, 0);
  if (selected < 0) return "<none>";
  char text[64] = {};
  win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXT, static_cast<win::WPARAM>(selected),
                          reinterpret_cast<win::LPARAM>(text));
  return text;
}

void ChooseField(HWND dialog, int line, const std::string& name) {
  int id = prt::kLineField1 + line - 1;
  int count = static_cast<int>(win::SendDlgItemMessage(dialog, id, win::CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXT, static_cast<win::WPARAM>(i),
                            reinterpret_cast<win::LPARAM>(text));
    if (name == text) {
      win::SendDlgItemMessage(dialog, id, win::CB_SETCURSEL, static_cast<win::WPARAM>(i), 0);
      return;
    }
  }
  ADD_FAILURE() << name << " is not offered";
}

class LayoutDialogTest : public PrintTest {
 protected:
  // Opens the Print Records dialog on `style` (1-based), then the Layout dialog from it, runs
  // `steps` there and closes the Print Records dialog.
  void RunLayout(int style, std::function<void(HWND)> steps) {
    RunFromPrint(style, prt::kLayoutButton, "Layout", steps);
  }
  // The same for the Return Address dialog, on the envelope style.
  void RunReturn(std::function<void(HWND)> steps) {
    RunFromPrint(kEnvelopeStyle, prt::kReturnButton, "Return Address Print Definition", steps);
  }

 private:
  // Opens the Print Records dialog on `style`, presses `button` and runs `steps` in the dialog
  // captioned `caption` that opens; steps that leave it open fail the test and end it.
  void RunFromPrint(int style, int button, const char* caption,
                    const std::function<void(HWND)>& steps) {
    Store("ZUD", "LastRet", std::to_string(style));
    Run([&](HWND print) {
      Later([&] {
        HWND dialog = DialogNamed(caption);
        EXPECT_NE(dialog, nullptr) << "the " << caption << " dialog is open";
        if (dialog) steps(dialog);
        EndLeftOpen(caption, -2);  // runs in the dialog's loop only if the steps left it open
      });
      Click(print, button);
      Click(print, win::IDCANCEL);
    });
  }
};

TEST_F(LayoutDialogTest, OffersThirtyThreeFieldsOnAnAddressBookAndNineOnAGeneric) {
  struct Case {
    int kind;
    int count;
    const char* second;
    const char* last;
  };
  for (const Case& c :
       {Case{kAddressBook, 33, "MR_MS", "POSTCODE+TOWN"}, Case{kGeneric, 9, "LINE1", "DATE"}}) {
    Tables().CloseAll();
    fs::remove(dir_ / "friends.dbf");
    fs::remove(dir_ / "friends.dbt");
    MakeTable(c.kind, {});
    std::vector<int> counts;
    std::vector<std::string> shown;
    RunLayout(kLabelsStyle, [&](HWND layout) {
      for (int line = 1; line <= 12; ++line) {
        counts.push_back(static_cast<int>(
            win::SendDlgItemMessage(layout, prt::kLineField1 + line - 1, win::CB_GETCOUNT, 0, 0)));
      }
      shown.push_back(Combo(layout, 7));
      ChooseField(layout, 7, c.second);
      shown.push_back(Combo(layout, 7));
      ChooseField(layout, 7, c.last);
      shown.push_back(Combo(layout, 7));
      Click(layout, win::IDCANCEL);
    });
    EXPECT_EQ(counts, std::vector<int>(12, c.count)) << "kind " << c.kind;
    EXPECT_EQ(shown, (std::vector<std::string>{"< Empty >", c.second, c.last}))
        << "kind " << c.kind;
  }
  EXPECT_EQ(ReportFieldList(kAddressBook)[27], "FIRST+LAST");
}

TEST_F(LayoutDialogTest, ShowsTheStoredLayoutAndStoresEveryLineOnOk) {
  MakeTable(kAddressBook, {});
  // The first Print Records opening stores the default layout; then line 2 gets a field of
  // its own and line 9 (disabled for a 5-line style) a text and a field.
  Run([](HWND print) { Click(print, win::IDCANCEL); });
  Store("ZUD", "Custom Print Def D2", "TOWN+COUNTY");
  Store("ZUD", "Custom Print Def T9", "Kept text");
  Store("ZUD", "Custom Print Def D9", "PHONE_HOME");
  Store("ZUD", "Custom Print Def D10", "NO_SUCH_FIELD");
  std::vector<std::string> shown;
  std::vector<bool> enabled;
  RunLayout(kLabelsStyle, [&](HWND layout) {
    for (int line : {1, 2, 6, 9, 10}) shown.push_back(Combo(layout, line));
    shown.push_back(Text(layout, prt::kLineText1 + 8));
    for (int line = 1; line <= 12; ++line) {
      enabled.push_back(Enabled(layout, prt::kLineText1 + line - 1) &&
                        Enabled(layout, prt::kLineField1 + line - 1) &&
                        Enabled(layout, prt::kLineLabel1 + line - 1));
    }
    Type(layout, prt::kLineText1, "Attn:");
    ChooseField(layout, 1, "FIRST");
    ChooseField(layout, 3, "< Empty >");
    Click(layout, prt::kOkButton);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"MAIL_NAME", "TOWN+COUNTY", "TOWN+COUNTY+POSTCODE",
                                             "PHONE_HOME", "<none>", "Kept text"}));
  std::vector<bool> five(12, false);
  for (int i = 0; i < 5; ++i) five[i] = true;
  EXPECT_EQ(enabled, five);
  EXPECT_EQ(Setting("ZUD", "Custom Print Def Set"), "1");
  EXPECT_EQ(Setting("ZUD", "Custom Print Def T1"), "Attn:");
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D1"), "FIRST");
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D2"), "TOWN+COUNTY");
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D3"), "") << "< Empty > stores the empty text";
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D6"), "TOWN+COUNTY+POSTCODE") << "disabled, kept";
  EXPECT_EQ(Setting("ZUD", "Custom Print Def T9"), "Kept text");
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D9"), "PHONE_HOME");
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D10"), "") << "a field it could not show";
  for (int n = 1; n <= 12; ++n) {
    EXPECT_NE(Setting("ZUD", "Custom Print Def T" + std::to_string(n)), "<missing>") << n;
    EXPECT_NE(Setting("ZUD", "Custom Print Def D" + std::to_string(n)), "<missing>") << n;
  }
  EXPECT_EQ(Setting("GEN", "Custom Print Def Set"), "<missing>");
}

TEST_F(LayoutDialogTest, CancelAndCloseLeaveTheSettingsFileAsItWas) {
  MakeTable(kAddressBook, {});
  Run([](HWND print) { Click(print, win::IDCANCEL); });
  std::string before = ReadFile(ini_);
  RunLayout(kLabelsStyle, [](HWND layout) {
    Type(layout, prt::kLineText1, "Changed");
    ChooseField(layout, 2, "LAST");
    Click(layout, win::IDCANCEL);
  });
  RunLayout(kLabelsStyle, [](HWND layout) {
    Type(layout, prt::kLineText1, "Changed");
    win::SendMessage(layout, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  });
  // The Print Records dialog itself stores nothing when cancelled, beyond LastRet set above.
  std::string after = ReadFile(ini_);
  EXPECT_EQ(after.find("Changed"), std::string::npos);
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D2"), "TITLE");
}

TEST_F(LayoutDialogTest, ReturnAddressShowsAndStoresTheNineLines) {
  MakeTable(kAddressBook, {});
  Store("ZUD", "Return Print Def T1", "Rostelle Ltd");
  Store("ZUD", "Return Print Def T9", "England");
  std::vector<std::string> shown;
  RunReturn([&](HWND dialog) {
    for (int i = 0; i < 9; ++i) shown.push_back(Text(dialog, prt::kLineText1 + i));
    Type(dialog, prt::kLineText1 + 1, "1 Mill Lane");
    win::SetDlgItemText(dialog, prt::kLineText1 + 8, "");
    Click(dialog, prt::kOkButton);
  });
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Rostelle Ltd", "", "", "", "", "", "", "", "England"}));
  const char* const stored[] = {"Rostelle Ltd", "1 Mill Lane", "", "", "", "", "", "", ""};
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(Setting("ZUD", "Return Print Def T" + std::to_string(n)), stored[n - 1]) << n;
  }
  EXPECT_EQ(Setting("ZUD", "Return Print Def T10"), "<missing>");
  EXPECT_EQ(Setting("GEN", "Return Print Def T1"), "<missing>") << "one set for both kinds";
  RunReturn([](HWND dialog) {
    Type(dialog, prt::kLineText1, "Other");
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(Setting("ZUD", "Return Print Def T1"), "Rostelle Ltd");
}

}  // namespace
}  // namespace rostelle::testing
