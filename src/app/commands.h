// The record view's commands: the menu and control id tables OPENDLGMOD dispatches through, and
// the common steps around a command.
#ifndef ROSTELLE_APP_COMMANDS_H_
#define ROSTELLE_APP_COMMANDS_H_

#include <span>

#include "platform/win.h"

namespace rostelle {

// A command routine gets the record view, the command id and the WM_COMMAND lParam; its result
// is what OPENDLGMOD returns.
using CommandRoutine = win::BOOL (*)(win::HWND dialog, int id, win::LPARAM lParam);
struct CommandEntry {
  int id;
  CommandRoutine routine;
};

// Commands arriving with lParam low word 0, and those arriving from controls.
std::span<const CommandEntry> MenuCommands();
std::span<const CommandEntry> ControlCommands();

// Runs the routine `table` lists for `id`; 0 when the id is not listed.
win::BOOL DispatchCommand(std::span<const CommandEntry> table, win::HWND dialog, int id,
                          win::LPARAM lParam);

// The end of the program asked for by the record view: save, close the table view and the help
// window, and destroy the view; the main loop then ends the program.
void RequestExit();

}  // namespace rostelle

#endif  // ROSTELLE_APP_COMMANDS_H_
