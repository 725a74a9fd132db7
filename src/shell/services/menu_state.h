// The Edit menu's state as it opens (DOMENUCHEC, the state after every display, is in shell.h).
#ifndef ROSTELLE_SHELL_SERVICES_MENU_STATE_H_
#define ROSTELLE_SHELL_SERVICES_MENU_STATE_H_

#include "platform/win.h"

namespace rostelle {

// Paste, Cut, Delete Record, Find Next and Undo Field of the Edit popup `edit_menu`, from the
// clipboard, the focused control and the shell state.
void SetEditMenu(win::HMENU edit_menu);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_SERVICES_MENU_STATE_H_
