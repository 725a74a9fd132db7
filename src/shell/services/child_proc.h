// The subclassed controls of the record view: the slot table behind SUBCLSCW and
// CHILDWINDOWPROC (declared in shell/services/shell_services.h), and the three key tables the procedure reads.
#ifndef ROSTELLE_SHELL_SERVICES_CHILD_PROC_H_
#define ROSTELLE_SHELL_SERVICES_CHILD_PROC_H_

#include "platform/win.h"

namespace rostelle {

inline constexpr int kSubclassSlots = 40;

// The number of slots filled since the table was last cleared.
int SubclassedCount();

// The command a key table gives, or 0. Table 1: Ctrl with a navigation key; table 2: plain
// keys; table 3: Ctrl letters by their control character (1-26).
int CtrlNavigationCommand(int virtual_key);
int PlainKeyCommand(int virtual_key);
int CtrlLetterCommand(int character);

// For the scripted command channel only: while set, CHILDWINDOWPROC sees Ctrl as held whatever
// the keyboard says, so that a synthetic key message can stand for a Ctrl chord.
void ForceControlHeld(bool held);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_SERVICES_CHILD_PROC_H_
