// The main loop and the end of the program. The record view cannot replace or end itself while
// its own procedure runs, so it only sets ViewRequest or ExitRequested and destroys itself; the
// loop acts on those once the procedure has returned.
#include "app/main_loop.h"

#include <cstdio>
#include <cstdlib>

#include "app/dispatch.h"
#include "app/startup.h"
#include "base/profile.h"
#include "form/record_views.h"
#include "orders/sort_orders.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {

void RestoreFocus() {
  if (TableViewOpen && win::IsWindow(TableViewWindow))
    win::SetFocus(TableViewWindow);
  else if (win::IsWindow(RecordView))
    win::SetFocus(RecordView);
}

void DOVIEWREQ() {
  int request = ViewRequest;
  ViewRequest = 0;
  switch (request) {
    case 1:
      FullView = false;
      RecordView = OPEN1MODEL();
      WriteSetting("ZUD", "LastWinSize", PaddedNumber(0));
      break;
    case 2:
      FullView = true;
      RecordView = OPEN3MODEL();
      WriteSetting("ZUD", "LastWinSize", PaddedNumber(1));
      break;
    case 3:
      RecordView = OPEN2MODEL();
      break;
    default:
      break;
  }
}

void RUNLOOP() {
  for (;;) {
    win::MSG msg;
    bool got = win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE);
    if (!got) {
      if (StartMinimized) {
        StartMinimized = false;
        win::PostMessage(RecordView, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
      }
      // Nothing to do: sleep until something happens rather than poll again.
      if (!ExitRequested && ViewRequest == 0) win::WaitMessage();
    } else if (msg.message == win::WM_QUIT) {
      XCLOSETV();
      XHELP("Quit", RecordView, ProgramDir);
      DOEXIT(MainWindow, RecordView);
    } else {
      if (!(win::IsWindow(RecordView) && win::IsDialogMessage(RecordView, &msg))) {
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
      }
    }
    // The requests are acted on after any poll: the record view's procedure has returned by now,
    // whether or not its destruction brought an event of its own.
    if (ExitRequested) DOEXIT(MainWindow, RecordView);
    if (ViewRequest != 0) DOVIEWREQ();
  }
}

void DOEXIT(win::HWND main_window, win::HWND record_view) {
  Tables().CloseAll();
  win::UnregisterClass("HiClass", Instance);
  XKNX3D(false);
  FREEPROCCW();
  if (win::IsWindow(record_view)) win::DestroyWindow(record_view);
  if (win::IsWindow(main_window)) win::DestroyWindow(main_window);
  win::UnregisterClass("VELRClass", Instance);
  std::fflush(nullptr);
  // The platform's objects live until the process ends; nothing after this point needs them.
  std::_Exit(0);
}

}  // namespace rostelle
