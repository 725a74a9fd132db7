// The shell's end of the table view: its open/close notice, the close step and the focus step,
// which the form and the commands below the table view call.
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"
#include "shell/state/shell_state.h"

namespace rostelle {

void DOTELLMAIN(win::HWND window, bool is_open) {
  TableViewWindow = window;
  TableViewOpen = is_open;
}

void XCLOSETV() {
  if (stand_ins::xclosetv) return stand_ins::xclosetv();
  if (!TableViewOpen) return;
  if (win::IsWindow(TableViewWindow)) win::DestroyWindow(TableViewWindow);
  TableViewOpen = false;
  TableViewWindow = nullptr;
}

void DOBROWFOCU(win::HWND) {
  if (!TableViewOpen || !win::IsWindow(TableViewWindow)) return;
  win::InvalidateRect(TableViewWindow, nullptr, win::TRUE);
  win::SetFocus(TableViewWindow);
  win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
}

}  // namespace rostelle
