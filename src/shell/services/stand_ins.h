// The stand-ins of the shell's services: a test of the form or of a subsystem registers its own
// body here for a service routine it wants to watch; each of these routines asks its stand-in
// first. Nothing is registered in the program.
#ifndef ROSTELLE_SHELL_SERVICES_STAND_INS_H_
#define ROSTELLE_SHELL_SERVICES_STAND_INS_H_

#include <string>

#include "base/stand_in.h"
#include "platform/win.h"

namespace rostelle::stand_ins {

extern StandIn<void(win::HWND, const std::string&)> xmessage;  // XMESSAGE
extern StandIn<void(bool, int, bool, win::HWND)> dostatus;      // DOSTATUS
extern StandIn<void()> ebeep;                                   // EBEEP
extern StandIn<void()> initinfocw;                              // INITINFOCW
extern StandIn<void(win::HINSTANCE, win::HWND, win::HWND)> subclscw;  // SUBCLSCW
extern StandIn<void()> xclosetv;                                // XCLOSETV
extern StandIn<void(bool, int, win::HMENU)> dounndx;            // DOUNNDX
extern StandIn<void(bool, int, win::HMENU)> dockndx;            // DOCKNDX
extern StandIn<bool(int, win::HWND, bool, const std::string&)> dousendx;  // DOUSENDX

// Removes every stand-in of the services.
void ClearServiceStandIns();

}  // namespace rostelle::stand_ins

#endif  // ROSTELLE_SHELL_SERVICES_STAND_INS_H_
