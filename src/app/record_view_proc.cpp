// OPENDLGMOD, the dialog procedure of all three record views: one switch over the message, the
// commands dispatched through the id tables of commands.cpp.
#include "app/commands.h"
#include "app/dispatch.h"
#include "form/record_views.h"
#include "shell/services/menu_state.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"

namespace rostelle {
namespace {

constexpr int kEditMenuPosition = 1;

win::BOOL OnSysCommand(win::WPARAM command) {
  if (command == win::SC_CLOSE) {
    RequestExit();
    return 1;
  }
  if (command == win::SC_MINIMIZE) {
    DOSCATTER();
    win::ShowWindow(RecordView, win::SW_SHOWNORMAL);
    win::ShowWindow(MainWindow, win::SW_MINIMIZE);
    return 1;
  }
  return 0;
}

win::BOOL OnCommand(win::HWND dialog, win::WPARAM wParam, win::LPARAM lParam) {
  int id = win::LOWORD(wParam);
  bool from_menu = win::LOWORD(static_cast<std::uintptr_t>(lParam)) == 0;
  return DispatchCommand(from_menu ? MenuCommands() : ControlCommands(), dialog, id, lParam);
}

}  // namespace

win::BOOL OPENDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  switch (message) {
    case win::WM_INITDIALOG:
      DOINITVIEW(dialog);
      return 1;
    case win::WM_PAINT:
      DOSTATUS(NewRecord, TableKind, SortOrdersUnavailable, dialog);
      return 0;
    case win::WM_SYSCOMMAND:
      return OnSysCommand(wParam);
    case win::WM_COMPACTING:
      XGLOBALC(-1);
      return 1;
    case win::WM_INITMENUPOPUP:
      if (win::LOWORD(static_cast<std::uintptr_t>(lParam)) == kEditMenuPosition) {
        SetEditMenu(reinterpret_cast<win::HMENU>(wParam));
      }
      return 0;
    case win::WM_COMMAND:
      return OnCommand(dialog, wParam, lParam);
    default:
      return 0;
  }
}

}  // namespace rostelle
