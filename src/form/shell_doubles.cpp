// Test doubles of the shell routines the record form calls. Each
// routine records its call and does no more than the form needs of it.
#include "app/shell.h"
#include "form/form_test_support.h"
#include "form/record_views.h"
#include "shell/state/shell_state.h"

namespace rostelle {

win::BOOL OPENDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM, win::LPARAM) {
  if (message != win::WM_INITDIALOG) return 0;
  DOINITVIEW(dialog);
  return 1;
}
void XCLOSETV() { ++testing::Calls().table_view_closes; }
void XMESSAGE(win::HWND, const std::string& text) { testing::Calls().messages.push_back(text); }
void DOSTATUS(bool, int, bool, win::HWND) { ++testing::Calls().status; }
void EBEEP() { ++testing::Calls().beeps; }
void INITINFOCW() { testing::Calls().subclassed.clear(); }
void SUBCLSCW(win::HINSTANCE, win::HWND control, win::HWND) {
  testing::Calls().subclassed.push_back(win::GetDlgCtrlID(control));
}
void DOUNNDX(bool, int kind, win::HMENU) {
  testing::Calls().sort_marks.push_back("un" + std::to_string(kind));
}
void DOCKNDX(bool, int kind, win::HMENU) {
  testing::Calls().sort_marks.push_back("ck" + std::to_string(kind));
}

namespace testing {

ShellCalls& Calls() {
  static ShellCalls calls;
  return calls;
}

void SetShellHideDeleted(bool hide) { HideDeleted = hide; }

}  // namespace testing
}  // namespace rostelle
