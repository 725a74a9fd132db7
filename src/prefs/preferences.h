// The Preferences command: the modal dialogs that set the program-wide date format and the
// display names of the open table's user fields and sublists (Address Book) or lines (Generic).
// They read and write the shell state (shell/state/shell_state.h) and the settings file VELR.INI.
#ifndef ROSTELLE_PREFS_PREFERENCES_H_
#define ROSTELLE_PREFS_PREFERENCES_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// Opens "DialogPref" (kind 0, Address Book) or "DialogPrefGen" (any other kind, Generic),
// modal and owned by `window`, and returns when it is closed. OK applies the date format to
// DateFormatCode and stores it under "Date Format" in section ZUD, keeps the names typed (a
// blank box keeps its name) and stores all of the kind's names in the sections of the open
// table's alias; Cancel and the Close command change nothing.
void DOPREF(win::HWND window, int kind);

// The dialog procedures of the two templates.
win::BOOL ABXPREFDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL GENPREFDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_PREFS_PREFERENCES_H_
