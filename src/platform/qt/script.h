// The scripted mode: queued answers for MessageBox, the alert and the file dialogs, and the
// log of what they were asked. Started from ROSTELLE_SCRIPT on first use, or by ScriptStart.
#ifndef ROSTELLE_PLATFORM_QT_SCRIPT_H_
#define ROSTELLE_PLATFORM_QT_SCRIPT_H_

#include <string>
#include <utility>
#include <vector>

namespace win::backend {

using LogFields = std::vector<std::pair<std::string, std::string>>;

bool Scripted();
// The next answer line (grab requests are carried out and skipped); false when none is left.
bool NextAnswer(std::string* answer);
// Carries out the grab requests at the head of the answers; called when the loop is idle.
void RunIdleRequests();
// Appends "kind | key=value | ..." to the log; line breaks in values are written as "\n".
void LogRequest(const std::string& kind, const LogFields& fields);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_SCRIPT_H_
