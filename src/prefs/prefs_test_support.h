// Test fixture for the Preferences dialogs: runs the real modal dialog and carries out a test's
// steps inside the dialog's own loop (a message posted before the dialog opens), with helpers
// that click, type and read controls as the user would. Each test has its own settings file.
#ifndef ROSTELLE_PREFS_PREFS_TEST_SUPPORT_H_
#define ROSTELLE_PREFS_PREFS_TEST_SUPPORT_H_

#include <functional>
#include <string>

#include "platform/qt/test_support.h"
#include "platform/win.h"

namespace rostelle::testing {

inline constexpr int kAddressBook = 0;
inline constexpr int kGeneric = 1;

// Click a button, Type into a box, read a control's Text (platform/qt/test_support.h).
using win::testing::Click;
using win::testing::Text;
using win::testing::Type;
// The open Preferences dialog, or null.
win::HWND OpenDialog();
// The date radio button that carries the mark, 0 for none, -1 for more than one.
int CheckedRadio(win::HWND dialog);

// Sets the shell state to a fresh table "friends.dbf" in the test's directory, the date format
// 1 and the field names as display names.
class PrefsTest : public win::testing::DriverTest {
 protected:
  void SetUp() override;

  // Opens the dialog of `kind` with DOPREF and runs `steps` on it; returns once it is closed.
  // Steps that leave the dialog open fail the test and end the dialog.
  void Run(int kind, std::function<void(win::HWND)> steps);
  // The setting in the test's VELR.INI, "<missing>" when absent.
  std::string Setting(const std::string& section, const char* key) const;

  std::string ini_;
};

}  // namespace rostelle::testing

#endif  // ROSTELLE_PREFS_PREFS_TEST_SUPPORT_H_
