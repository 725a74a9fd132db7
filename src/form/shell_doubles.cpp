// Test doubles of the shell routines the record form calls, registered as the services'
// stand-ins. Each records its call and does no more than the form needs of it.
#include "form/form_test_support.h"
#include "form/record_views.h"
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace testing {

win::BOOL TestViewProc(win::HWND dialog, win::UINT message, win::WPARAM, win::LPARAM) {
  if (message != win::WM_INITDIALOG) return 0;
  DOINITVIEW(dialog);
  return 1;
}

void InstallShellDoubles() {
  stand_ins::xclosetv.Set([] { ++Calls().table_view_closes; });
  stand_ins::xmessage.Set(
      [](win::HWND, const std::string& text) { Calls().messages.push_back(text); });
  stand_ins::dostatus.Set([](bool, int, bool, win::HWND) { ++Calls().status; });
  stand_ins::ebeep.Set([] { ++Calls().beeps; });
  stand_ins::initinfocw.Set([] { Calls().subclassed.clear(); });
  stand_ins::subclscw.Set([](win::HINSTANCE, win::HWND control, win::HWND) {
    Calls().subclassed.push_back(win::GetDlgCtrlID(control));
  });
  stand_ins::dounndx.Set([](bool, int kind, win::HMENU) {
    Calls().sort_marks.push_back("un" + std::to_string(kind));
  });
  stand_ins::dockndx.Set([](bool, int kind, win::HMENU) {
    Calls().sort_marks.push_back("ck" + std::to_string(kind));
  });
}

ShellCalls& Calls() {
  static ShellCalls calls;
  return calls;
}

void SetShellHideDeleted(bool hide) { HideDeleted = hide; }

}  // namespace testing
}  // namespace rostelle
