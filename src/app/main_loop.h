// The main loop that runs from the end of start-up until DOEXIT ends the program, and the
// focus step of the main window's restore notice.
#ifndef ROSTELLE_APP_MAIN_LOOP_H_
#define ROSTELLE_APP_MAIN_LOOP_H_

namespace rostelle {

// Polls the program's windows and carries out ExitRequested and ViewRequest after the record
// view's procedure has returned. Never returns.
[[noreturn]] void RUNLOOP();

// Gives the focus to the table view when it is open, else to the record view.
void RestoreFocus();

// Carries out ViewRequest (1 short, 2 full Address Book view, 3 Generic view).
void DOVIEWREQ();

}  // namespace rostelle

#endif  // ROSTELLE_APP_MAIN_LOOP_H_
