// The program's start-up registrations. Each library links only the layers below it; where a
// lower layer calls an upper one, the upper one registers the routine here, before MAIN runs.
#ifndef ROSTELLE_APP_SUBSYSTEMS_H_
#define ROSTELLE_APP_SUBSYSTEMS_H_

namespace rostelle {

// Registers the command dispatch's OPENDLGMOD as the record views' procedure
// (form/record_views.h).
// A subsystem that the shell's services or the form must call back adds its Register... call
// here; one that only the command dispatch calls needs none.
void RegisterSubsystems();

}  // namespace rostelle

#endif  // ROSTELLE_APP_SUBSYSTEMS_H_
