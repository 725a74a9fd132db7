// What the automation seam changes in the boxes and dialogs, and its calls.
#ifndef ROSTELLE_PLATFORM_WIN_AUTOMATION_H_
#define ROSTELLE_PLATFORM_WIN_AUTOMATION_H_

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace win {

// End-to-end and unit tests drive the program through the automation seam (its command language
// is described in platform/qt/automation.h; it lives in its own library, rostelle_automation).
// While it runs, MessageBox, Alert and the file dialogs show nothing: each takes the next queued
// answer and appends what it was asked to the seam's log, one line per request: the kind, then
// its fields as key=value separated by " | ". Answers: MessageBox "IDOK" or "IDCANCEL"; Alert the
// button number ("0" closes); file dialogs a path, or "CANCEL". With no answer left MessageBox
// returns IDOK for MB_OK and IDCANCEL otherwise, an alert 1, a file dialog FALSE; the log says so.
// ScriptStart starts the seam in this process with `answers` queued and no commands (tests of
// dialogs that run in-process); ScriptStop ends it. Both are defined by rostelle_automation.
BOOL ScriptStart(const std::vector<std::string>& answers, const char* log_path);
void ScriptStop();
// Appends the line `kind` to the seam's log when the seam runs; does nothing otherwise.
void AutomationNote(const std::string& kind);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_AUTOMATION_H_
