// The shell's services that the record form and the subsystems call: the status bar, the menu
// state, the subclassed controls' key handling, the sort-order menu marks, the settings and the
// table view's link. Library rostelle_shell_services, below the form and the subsystems.
#ifndef ROSTELLE_SHELL_SERVICES_SHELL_SERVICES_H_
#define ROSTELLE_SHELL_SERVICES_SHELL_SERVICES_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// The table view's link with the shell: its open/close notice, the close step and the focus
// step.
void DOTELLMAIN(win::HWND window, bool is_open);
// The common step "close the table view": closes it when it is open and forgets it.
void XCLOSETV();
// Refreshes the table view and gives it the focus, when it is open.
void DOBROWFOCU(win::HWND window);

// The menu state after every display.
void DOMENUCHEC(bool new_record, int table_kind, bool sort_orders_unavailable, win::HWND dialog);

// A setting of VELR.INI, cut to 159 characters; `default_value` when missing.
std::string ReadSetting(const char* section, const char* key, const char* default_value);
void WriteSetting(const char* section, const char* key, const std::string& value);

// The status bar of the record view.
void XMSGBAR(win::HWND window);
void XMESSAGE(win::HWND window, const std::string& text);
// What a command did, kept for the bar until the record view has been shown again (the reload
// that ends a command repaints the bar with the record's position), then shown once by
// XHELDMSG.
void XHOLDMSG(const std::string& text);
void XHELDMSG(win::HWND window);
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

#endif  // ROSTELLE_SHELL_SERVICES_SHELL_SERVICES_H_
