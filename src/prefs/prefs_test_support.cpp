// The Preferences test fixture. The steps run from a message to a hidden driver window, which
// the modal dialog's loop dispatches once the dialog is up; no timers are involved.
#include "prefs/prefs_test_support.h"

#include "base/profile.h"
#include "prefs/pref_templates.h"
#include "prefs/preferences.h"
#include "shell/state/shell_state.h"

namespace rostelle::testing {
namespace {

using win::HWND;
namespace wt = win::testing;

constexpr win::UINT kDrive = win::WM_USER + 71;
constexpr win::UINT kGuard = win::WM_USER + 72;

std::function<void(HWND)> g_steps;

win::LRESULT DriverProc(HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (message == kDrive) {
    HWND dialog = OpenDialog();
    EXPECT_NE(dialog, nullptr) << "the Preferences dialog is open";
    if (dialog && g_steps) g_steps(dialog);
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

}  // namespace

HWND OpenDialog() { return win::FindWindow(nullptr, "Preferences"); }

int CheckedRadio(HWND dialog) {
  int checked = 0;
  for (int id :
       {pref::kAmericanRadio, pref::kBritishRadio, pref::kGermanRadio, pref::kItalianRadio}) {
    if (win::IsDlgButtonChecked(dialog, id) == win::BST_CHECKED) checked = checked ? -1 : id;
  }
  return checked;
}

void PrefsTest::SetUp() {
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

void PrefsTest::TearDown() {
  g_steps = nullptr;
  PlatformTest::TearDown();
}

void PrefsTest::Run(int kind, std::function<void(HWND)> steps) {
  g_steps = std::move(steps);
  win::PostMessage(driver_, kDrive, 0, 0);
  DOPREF(owner_, kind);
  g_steps = nullptr;
  wt::Pump();  // the guard of this run, with its dialog gone
}

std::string PrefsTest::Setting(const std::string& section, const char* key) const {
  return GetProfileText(ini_, section, key, "<missing>");
}

}  // namespace rostelle::testing
