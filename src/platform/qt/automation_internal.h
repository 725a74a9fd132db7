// What the two halves of the automation seam share: the core (automation.cpp: the command
// file, turns, waits, answers, the log) and the built-in verbs (automation_verbs.cpp).
#ifndef ROSTELLE_PLATFORM_QT_AUTOMATION_INTERNAL_H_
#define ROSTELLE_PLATFORM_QT_AUTOMATION_INTERNAL_H_

#include <string>
#include <vector>

#include "platform/qt/automation.h"

namespace win::automation {

using Words = std::vector<std::string>;

// A verb's outcome: the fields to log after the verb (none: nothing logged), or why it failed.
struct Outcome {
  AutomationFields fields;
  std::string error;  // non-empty: logged as "error | line=... | reason=<error>"
};
using Verb = Outcome (*)(const Words& args);

// The built-in verb named `name`, or null.
Verb BuiltInVerb(const std::string& name);

// The window a <win> word names, or null (with `*error` saying why).
HWND ResolveWindow(const std::string& spec, std::string* error);
// The window registered as `name` (`*known` false when no window has that name).
HWND ResolveRegistered(const std::string& name, bool* known);
// The registered name of `window` ("" when it has none).
std::string RegisteredName(HWND window);
// Registered windows, name -> current handle.
std::vector<std::pair<std::string, HWND>> RegisteredWindows();

// Appends one line to the log.
void Log(const std::string& kind, const AutomationFields& fields);

}  // namespace win::automation

#endif  // ROSTELLE_PLATFORM_QT_AUTOMATION_INTERNAL_H_
