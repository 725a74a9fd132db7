// The routines of the application shell that other subsystems call: start-up and end, the
// status bar, the menu state, the subclassed controls' key handling, the record view's dialog
// procedure and the sort-order menu marks.
#ifndef ROSTELLE_APP_SHELL_H_
#define ROSTELLE_APP_SHELL_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// Start-up, the main loop and the end.
int MAIN(int show_command);
[[noreturn]] void DOEXIT(win::HWND main_window, win::HWND record_view);

// The record view's dialog procedure (all three views).
win::BOOL OPENDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam);
void DOTELLMAIN(win::HWND window, bool is_open);
// The common step "close the table view": closes it when it is open and forgets it.
void XCLOSETV();
// Refreshes the table view and gives it the focus, when it is open.
void DOBROWFOCU(win::HWND window);
void DOMENUCHEC(bool new_record, int table_kind, bool sort_orders_unavailable, win::HWND dialog);

// The status bar of the record view.
void XMSGBAR(win::HWND window);
void XMESSAGE(win::HWND window, const std::string& text);
void DOSTATUS(bool new_record, int table_kind, bool sort_orders_unavailable, win::HWND dialog);
void EBEEP();

// The subclassed controls of the record view.
void MAKEPROCCW(win::HINSTANCE instance);
void INITINFOCW();
void SUBCLSCW(win::HINSTANCE instance, win::HWND control, win::HWND dialog);
void FREEPROCCW();
win::LRESULT CHILDWINDOWPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam);
win::UINT GETDBLCT();

// The sort orders: attach (true when unavailable for lack of disk space) and the menu marks.
bool DOUSENDX(int kind, win::HWND window, bool rebuild, const std::string& table_path);
void DOUNNDX(bool unavailable, int kind, win::HMENU menu);
void DOCKNDX(bool unavailable, int kind, win::HMENU menu);

}  // namespace rostelle

#endif  // ROSTELLE_APP_SHELL_H_
