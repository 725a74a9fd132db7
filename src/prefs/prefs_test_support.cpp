// The Preferences test fixture. The steps run from the driver window's message, which the modal
// dialog's loop dispatches once the dialog is up.
#include "prefs/prefs_test_support.h"

#include "base/profile.h"
#include "prefs/pref_templates.h"
#include "prefs/preferences.h"
#include "shell/state/shell_state.h"

namespace rostelle::testing {

using win::HWND;
namespace wt = win::testing;

HWND OpenDialog() { return win::FindWindow(nullptr, "Preferences"); }

int CheckedRadio(HWND dialog) {
  int checked = 0;
  for (int id :
       {pref::kAmericanRadio, pref::kBritishRadio, pref::kGermanRadio, pref::kItalianRadio}) {
    // A second marked button turns the result into -1, which is nonzero, so a third one leaves it
    // at -1.
    if (win::IsDlgButtonChecked(dialog, id) == win::BST_CHECKED) checked = checked ? -1 : id;
  }
  return checked;
}

void PrefsTest::SetUp() {
  DriverTest::SetUp();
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

void PrefsTest::Run(int kind, std::function<void(HWND)> steps) {
  Later([this, steps = std::move(steps)] {
    HWND dialog = OpenDialog();
    EXPECT_NE(dialog, nullptr) << "the Preferences dialog is open";
    if (dialog && steps) steps(dialog);
    EndLeftOpen("Preferences", -2);
  });
  DOPREF(owner_, kind);
  wt::Pump();  // the check of this run, with its dialog gone
}

std::string PrefsTest::Setting(const std::string& section, const char* key) const {
  return GetProfileText(ini_, section, key, "<missing>");
}

}  // namespace rostelle::testing
