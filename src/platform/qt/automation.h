// The automation seam: drives the running program headless for end-to-end tests, from a command
// file, through the same routes a user's actions take. It lives in its own library
// (rostelle_automation), which only test builds link into the program (CMake option
// ROSTELLE_AUTOMATION); a program built without it ignores the environment variable.
//
// Starting. ROSTELLE_AUTOMATION=<file> names the command file; the log goes to
// ROSTELLE_AUTOMATION_LOG, else <file>.out. The log is appended to and flushed at every line,
// one line per entry: a kind, then key=value fields separated by " | " (line breaks in values
// are written as "\n").
//
// When lines run. The seam takes its turn in every message pump of the platform layer: the
// main loop's PeekMessage and the nested loops (DialogBox, any wait loop) alike, each time a
// poll finds nothing to hand out and the poll before found nothing either. A turn carries out
// one command line, so each line sees the effects of the one before; lines that only queue
// answers, blank lines and comments ("#") take no turn. A command that opens a modal dialog
// returns only when the dialog ends, so the lines after it run inside the dialog's own loop:
// they can read and drive the dialog, close it and read the next one.
//
// Words. Arguments are separated by blanks; double quotes group words ("Select Records"), also
// inside a word (caption="Select Records"); inside quotes \" \\ \n \t stand for themselves.
//
// Windows (<win>) are named as
//   <name>              a window the program registered (RegisterAutomationWindow), e.g. view
//   active              the newest visible, enabled top-level window (an open modal dialog)
//   focus               the top-level window that holds the focus
//   class=<class>       the first visible top-level window of that class (without regard to case)
//   caption=<text>      the first visible top-level window with exactly that caption
//   caption~=<text>     ... whose caption contains <text>
// and a control (<id>) by its id within <win> (a child at any depth).
//
// Answers for the boxes and dialogs that show nothing under the seam (see win.h, "Automation
// seam"): they are taken in order. An answer line is queued when the turns reach it; a box that
// finds the queue empty also takes answer lines that come next in the file.
//   answer <text>                 the rest of the line: IDOK, IDCANCEL, a button number, a path,
//                                 CANCEL
// Actions (they log only when they fail: "<verb> | ... | result=<why>", or "error | ...")
//   choose <win> <menu-id>        choose a menu item (result=refused when greyed or missing)
//   popup <win> <position>        open a menu popup (WM_INITMENUPOPUP) at <position>
//   click <win> <id>              click a button as the mouse does (refused when disabled)
//   check <win> <id> 0|1          click a check box until it shows that state
//   select <win> <id> <item>      select a list box or combo box item as the user does (with its
//                                 notification); <item> is an index, or the item's text
//                                 ("text=<t>" for a text made of digits)
//   dblclick <win> <id> <item>    double-click a list box item
//   setfocus <win> <id>           give the control the focus
//   type <win> <id> <text>        focus the control, select all its text and type the rest of
//                                 the line as key presses (one per character, so EM_LIMITTEXT,
//                                 EN_MAXTEXT and the program's key handling apply); an empty
//                                 text only focuses and selects
//   key <win> <id> <key>          one key press to the control (focused first if it is not):
//                                 A-Z 0-9 F1-F12 Enter Esc Tab Space Backspace Delete Insert
//                                 Home End PgUp PgDn Left Right Up Down Comma Period Plus Minus,
//                                 after any of Ctrl+ Shift+ Alt+ (Ctrl+Shift+Tab)
//   syscommand <win> close|minimize   the window's system menu (posted WM_SYSCOMMAND)
//   show <win> restore|minimize|show|hide   ShowWindow
//   mouse <win> <x> <y>           a left click (press and release) at a point of the client
//                                 area, in pixels
//   scroll <win> v|h <code> [pos] a scroll bar request: lineup linedown pageup pagedown
//                                 thumbtrack thumbposition top bottom endscroll, at <pos>
//   move <win> <x> <y> <w> <h>    MoveWindow
//   selecttext <win> <id> <start> <end>   focus an edit control and select those characters
//   doubleclicktime <ms>          sets the system's double-click time (what a window reads
//                                 when it opens)
//   log <text>                    writes "log | text=<text>"
//   quit                          PostQuitMessage(0)
// Queries (each logs one line under its verb)
//   window <win>        found=0|1 class caption enabled visible iconic
//   windows             count, and w<n>=<class>:<caption> for each visible top-level window
//   caption <win>       value=<the window's text>
//   text <win> <id>     value=<the control's text>
//   state <win> <id>    found class enabled visible checked (0 1 2) focused
//   items <win> <id>    count selected=<index, -1 for none> selection=<text> item<n>=<text>
//   menu <win> <id>     grayed=0|1 checked=0|1 (and "missing" for an item the menu lacks)
//   focus               id=<control id, 0 for none> class caption=<of its top-level window>
//                       window=<the registered name of the focused window or of its top-level
//                       window, or "">
//   grab <win> <file.png>   result=ok|failed
//   where <win> [<id>]  x y w h: the client area of the window, or the control, on the screen in
//                       pixels (row=<the first item's height> for a list box)
//   clock               us=<a monotonic clock in microseconds> (benchmarks time between lines)
//   clipboard           text=<the text on the system clipboard>
// Waiting
//   wait <query...> <key>=<value> <timeout-ms>
//                       runs the query (silently) at every turn until its line has that field
//                       value, then logs "wait | ... | result=ok"; after <timeout-ms> it logs
//                       "wait | ... | result=timeout | last=<the query's last line>" and goes on.
//                       e.g. wait window caption=Preferences found=1 5000
//                            wait window caption=Preferences found=0 5000
//                            wait text active 5814 value=Smith 2000
// The program adds verbs of its own with RegisterAutomationCommand (queries it alone can answer,
// such as the status bar text); those can be waited on too.
// Anything the seam cannot carry out logs "error | line=<the line> | reason=<why>".
// Windows of other processes (the report engine) are found the same way once the platform
// reaches them through FindWindow.
#ifndef ROSTELLE_PLATFORM_QT_AUTOMATION_H_
#define ROSTELLE_PLATFORM_QT_AUTOMATION_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win.h"

namespace win {

using AutomationFields = std::vector<std::pair<std::string, std::string>>;
// A verb the program adds: gets the words after the verb, returns the fields to log after the
// verb (none: nothing is logged).
using AutomationCommand = std::function<AutomationFields(const std::vector<std::string>& args)>;

// Starts the seam from ROSTELLE_AUTOMATION; FALSE (and nothing installed) when it is not set.
BOOL StartAutomationFromEnvironment();
// Starts the seam in this process with `lines` of the command language, logging to `log_path`.
BOOL StartAutomation(const std::vector<std::string>& lines, const std::string& log_path);
void StopAutomation();

// Registrations last for the process; a later one with the same name replaces the earlier.
void RegisterAutomationCommand(const std::string& verb, AutomationCommand command);
// `find` returns the window's current handle (null when there is none).
void RegisterAutomationWindow(const std::string& name, std::function<HWND()> find);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_QT_AUTOMATION_H_
