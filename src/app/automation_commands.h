// The program's part of the automation seam (test builds only): the windows it names and the
// queries only it can answer, registered with the platform's seam before start-up.
#ifndef ROSTELLE_APP_AUTOMATION_COMMANDS_H_
#define ROSTELLE_APP_AUTOMATION_COMMANDS_H_

namespace rostelle {

// Registers the windows "main" (the hidden main window), "view" (the record view that exists
// now) and "tableview", and the verbs
//   view     caption=<the record view's caption> kind=<TableKind> full=0|1 (the full Address
//            Book view) iconic=0|1 (the program is minimised)
//   status   text=<what the status bar shows>
//   selection  active=0|1 (slot 1 has a selection) expression=<FilterExpression, the last one
//            built> find=0|1 (FindActive) condition=<FindCondition>
// then starts the seam from the environment (ROSTELLE_AUTOMATION).
void StartAutomationCommands();

}  // namespace rostelle

#endif  // ROSTELLE_APP_AUTOMATION_COMMANDS_H_
