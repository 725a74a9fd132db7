// The shell's end of the table view: its open/close notice, the close step and the focus step,
// and the procedure and opener the table view registers at start-up. The table view lies above
// the shell's services, so the services reach it only through what it registers here.
#include "app/shell.h"
#include "app/shell_state.h"

namespace rostelle {
namespace {

win::WNDPROC table_view_proc = nullptr;
void (*table_view_opener)(win::HWND) = nullptr;

}  // namespace

void DOTELLMAIN(win::HWND window, bool is_open) {
  TableViewWindow = window;
  TableViewOpen = is_open;
}

void XCLOSETV() {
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

void SetTableViewProc(win::WNDPROC proc) { table_view_proc = proc; }

void SetTableViewOpener(void (*open)(win::HWND main_window)) { table_view_opener = open; }

void OpenTableView(win::HWND main_window) {
  if (table_view_opener) table_view_opener(main_window);
}

win::LRESULT HICLASSPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                         win::LPARAM lParam) {
  if (table_view_proc) return table_view_proc(window, message, wParam, lParam);
  return win::DefWindowProc(window, message, wParam, lParam);
}

}  // namespace rostelle
