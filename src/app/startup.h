// Start-up pieces MAIN runs, split out so that the choice of table can be followed on its own:
// the settings read at start, the table chosen with its fall-backs, and the recovery table.
#ifndef ROSTELLE_APP_STARTUP_H_
#define ROSTELLE_APP_STARTUP_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// A setting of VELR.INI, cut to 159 characters; `default_value` when missing.
std::string ReadSetting(const char* section, const char* key, const char* default_value);
void WriteSetting(const char* section, const char* key, const std::string& value);

// Reads Date Format and Max Reached and sets the display names to their defaults.
void ReadStartSettings();

// Chooses the table to work on, opens it in slot 1 and shows its record view; on any run-time
// error, or when no table could be opened, recovers with a new table in the Windows directory.
// When even that fails it says so and slot 1 stays closed.
void CHOOSETABL();

// Registers the procedure the table view's window class "HiClass" runs (null: the default).
void SetTableViewProc(win::WNDPROC proc);
// Registers the routine the Table View command opens the table view with (null: nothing).
void SetTableViewOpener(void (*open)(win::HWND main_window));
// Opens the table view through the registered routine.
void OpenTableView(win::HWND main_window);
// The procedure of class "HiClass".
win::LRESULT HICLASSPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                         win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_APP_STARTUP_H_
