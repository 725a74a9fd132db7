// The shell's small services: help (WinHelp on the program's help file), the About box, the
// optional 3D-look library and the request to compact global memory. The 3D library's module
// handle is held here from XKNX3D(true) to XKNX3D(false); everything runs on the GUI thread.
#ifndef ROSTELLE_SHELL_SUPPORT_SUPPORT_H_
#define ROSTELLE_SHELL_SUPPORT_SUPPORT_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// Calls WinHelp on `program_dir` + "DOZAR.HLP" for `topic`: "Contents" (the contents), "Search"
// (the keyword search), "How" (help on help), "Locate", "Print" and "Filter" (the topics of the
// Find, Print Records and Select Records dialogs), "Quit" (closes the help window). Any other
// topic does nothing. `program_dir` ends with the directory separator.
void XHELP(const std::string& topic, win::HWND window, const std::string& program_dir);

// The About box, owned by `window`.
void DOABOUT(win::HWND window);

// true: loads "knx3d.dll" (unless loaded) and registers the program with it, or says it cannot
// be found; false: unregisters and releases it (when loaded).
void XKNX3D(bool on);
// Tells the 3D library that the system colours changed; nothing when it is not loaded.
void KNX3DCOLOR();

// Asks the platform to compact its global memory so that `bytes` are free (-1: all it can).
void XGLOBALC(long bytes);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_SUPPORT_SUPPORT_H_
