// The command dispatch's own entry points: start-up and the main loop, the end, and the record
// views' dialog procedure. Library rostelle_shell; only the program and the dispatch's tests use
// them (the form reaches the dialog procedure through SetRecordViewProc, form/record_views.h).
#ifndef ROSTELLE_APP_DISPATCH_H_
#define ROSTELLE_APP_DISPATCH_H_

#include "platform/win.h"

namespace rostelle {

// Start-up, the main loop and the end (the dispatch library).
int MAIN(int show_command);
[[noreturn]] void DOEXIT(win::HWND main_window, win::HWND record_view);

// The record view's dialog procedure (all three views; the dispatch library). The form reaches
// it only through SetRecordViewProc (form/record_views.h).
win::BOOL OPENDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_APP_DISPATCH_H_
