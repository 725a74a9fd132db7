// The shell state for the form's files that also use the table layer. Both headers name
// HideDeleted (the shell's flag and the table layer's switch); these files never need the flag,
// so it is declared here under a name nothing uses and table.h keeps HideDeleted().
#ifndef ROSTELLE_FORM_SHELL_STATE_ACCESS_H_
#define ROSTELLE_FORM_SHELL_STATE_ACCESS_H_

#define HideDeleted HideDeletedFlagNotUsedHere
#include "app/shell_state.h"
#undef HideDeleted

#endif  // ROSTELLE_FORM_SHELL_STATE_ACCESS_H_
