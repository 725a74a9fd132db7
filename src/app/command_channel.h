// A test-only command channel that drives the running program headless. Off unless the
// environment names a command file: ROSTELLE_COMMANDS=<file>, one command per line, carried out
// one line per idle pass of the main loop (so each line sees the effects of the one before).
// What the commands report goes to ROSTELLE_COMMANDS_LOG (default <file>.out), one line each:
//   command <id>            choose menu item <id> of the record view (refused when greyed)
//   control <id>            a click of control <id> (WM_COMMAND with BN_CLICKED)
//   type <id> <text>        focus edit <id> and set its text (the rest of the line, may be empty)
//   check <id> 0|1          set check box <id>
//   key <id> <key>          focus control <id> and send it a key: PgUp PgDn Home End F1 Enter
//                           Comma Period or a letter, optionally "Ctrl+" first
//   popup <position>        open the menu popup at <position> (1 is Edit)
//   syscommand close|minimize   the record view's system menu
//   iconclose               Close on the program's icon (the main window's system menu)
//   restore                 restore the program from its icon
//   status                  log "status | text=<what the status bar shows>"
//   text <id>               log "text | id=<id> | value=<the control's text>"
//   menu <id>               log "menu | id=<id> | grayed=0|1 | checked=0|1"
//   focus                   log "focus | id=<id of the focused control, 0 for none>"
//   view                    log "view | caption=<caption> | kind=<TableKind> | full=0|1 |
//                           iconic=0|1" (full: the full Address Book view; iconic: minimised)
//   grab <file.png>         grab the record view to a PNG file
//   wait-idle               nothing: the next line runs on the idle pass after this one
//   quit                    post the quit message
// Blank lines and lines starting with "#" are skipped. The error tones log "beep".
#ifndef ROSTELLE_APP_COMMAND_CHANNEL_H_
#define ROSTELLE_APP_COMMAND_CHANNEL_H_

#include <string>

namespace rostelle {

// Carries out the next command, if the channel is on and one is left.
void RunChannelStep();

// Appends a line to the channel's log when the channel is on.
void ChannelLog(const std::string& line);

}  // namespace rostelle

#endif  // ROSTELLE_APP_COMMAND_CHANNEL_H_
