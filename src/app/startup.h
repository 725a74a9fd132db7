// Start-up pieces MAIN runs, split out so that the choice of table can be followed on its own:
// the settings read at start, the table chosen with its fall-backs, and the recovery table.
// ReadSetting and WriteSetting, which every part uses, are in shell/services/shell_services.h.
#ifndef ROSTELLE_APP_STARTUP_H_
#define ROSTELLE_APP_STARTUP_H_

namespace rostelle {

// Reads Date Format and Max Reached and sets the display names to their defaults.
void ReadStartSettings();

// Chooses the table to work on, opens it in slot 1 and shows its record view; on any run-time
// error, or when no table could be opened, recovers with a new table in the Windows directory.
// When even that fails it says so and slot 1 stays closed.
void CHOOSETABL();

}  // namespace rostelle

#endif  // ROSTELLE_APP_STARTUP_H_
