// The slot the automation seam installs itself in, and the note the program may add to its log.
#include "platform/qt/automation_hooks.h"

namespace win::backend {
namespace {
AutomationHooks* installed = nullptr;
}  // namespace

AutomationHooks* InstalledAutomation() { return installed; }
void InstallAutomation(AutomationHooks* hooks) { installed = hooks; }

}  // namespace win::backend

namespace win {

void AutomationNote(const std::string& kind) {
  if (backend::AutomationHooks* a = backend::InstalledAutomation()) a->Note(kind, {});
}

}  // namespace win
