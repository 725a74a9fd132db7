// What the parts of the automation seam share: the core (automation.cpp: the command file,
// turns, waits, the log), the answers for boxes and file dialogs (automation_answers.cpp), the
// finding of windows and controls (automation_targets.cpp) and the built-in verbs (actions,
// keys, queries).
#ifndef ROSTELLE_PLATFORM_QT_AUTOMATION_INTERNAL_H_
#define ROSTELLE_PLATFORM_QT_AUTOMATION_INTERNAL_H_

#include <map>
#include <string>
#include <vector>

#include "platform/qt/automation.h"
#include "platform/qt/automation_hooks.h"
#include "platform/qt/window_table.h"

namespace win::automation {

using Words = std::vector<std::string>;

// A verb's outcome: the fields to log after the verb (none: nothing logged), or why it failed.
struct Outcome {
  AutomationFields fields;
  std::string error;  // non-empty: logged as "error | line=... | reason=<error>"
};
using Verb = Outcome (*)(const Words& args);
using VerbTable = std::map<std::string, Verb>;

// The built-in verb named `name`, or null.
Verb BuiltInVerb(const std::string& name);
void AddActionVerbs(VerbTable* verbs);
void AddKeyVerbs(VerbTable* verbs);
void AddQueryVerbs(VerbTable* verbs);

// ---- Answers: what the box or dialog returns, given the queued answer (null: none left);
// `asked` gets the fields to log.
int AnswerMessageBox(const char* text, const char* caption, UINT style, const std::string* answer,
                     AutomationFields* asked);
int AnswerAlert(const std::string& text, const std::vector<std::string>& buttons,
                const std::string* answer, AutomationFields* asked);
BOOL AnswerFileDialog(OPENFILENAME* ofn, backend::FileDialogKind kind, const std::string* answer,
                      AutomationFields* asked);

// ---- Targets
std::string Bit(bool on);                         // "1" or "0"
bool ToInt(const std::string& text, int* value);  // the whole text as a number
HWND TopLevelOf(HWND window);
std::vector<backend::Window*> VisibleTopLevels();  // in creation order
// Resolves "<win> [<id>]" at the head of `args` (`needed` 1: the window, 2: a control in it);
// false with `out->error` set when it cannot.
bool Target(const Words& args, std::size_t needed, HWND* target, Outcome* out);
// The "window" and "id" fields that say what a line was about.
AutomationFields Where(const Words& args, std::size_t n);
// A refusal logged under the verb: Where(args, n) and result=<why>.
Outcome Refused(const Words& args, std::size_t n, const std::string& why);
// The entries of a list or combo box (none for another control), and the index `item` names
// (an index, or an entry's text; "text=<t>" forces the text); -1 when none matches.
std::vector<std::string> ItemTexts(backend::Window* w);
int ItemIndex(backend::Window* w, const std::string& item);

// The window a <win> word names, or null (with `*error` saying why).
HWND ResolveWindow(const std::string& named, std::string* error);
// The window registered as `name` (`*known` false when no window has that name).
HWND ResolveRegistered(const std::string& name, bool* known);
// The registered name of `window` ("" when it has none).
std::string RegisteredName(HWND window);

// Appends one line to the log.
void Log(const std::string& kind, const AutomationFields& fields);

}  // namespace win::automation

#endif  // ROSTELLE_PLATFORM_QT_AUTOMATION_INTERNAL_H_
