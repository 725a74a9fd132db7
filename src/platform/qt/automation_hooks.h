// The one place where the platform layer reaches the automation seam: the boxes, the file
// dialogs, the help calls and every message pump ask the installed hooks first. Nothing is
// installed unless a test build starts the seam (platform/qt/automation.h), so a program built
// without it only carries this null pointer.
#ifndef ROSTELLE_PLATFORM_QT_AUTOMATION_HOOKS_H_
#define ROSTELLE_PLATFORM_QT_AUTOMATION_HOOKS_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/win.h"

namespace win::backend {

using LogFields = std::vector<std::pair<std::string, std::string>>;

enum class FileDialogKind { kOpen, kSave };

class AutomationHooks {
 public:
  virtual ~AutomationHooks() = default;
  // Answer from the queue and record what was asked; nothing is shown.
  virtual int MessageBox(const char* text, const char* caption, UINT style) = 0;
  virtual int Alert(const std::string& text, const std::vector<std::string>& buttons) = 0;
  virtual BOOL FileDialog(OPENFILENAME* ofn, FileDialogKind kind) = 0;
  // Appends "kind | key=value | ..." to the log.
  virtual void Note(const std::string& kind, const LogFields& fields) = 0;
  // A message pump found nothing to hand out; `empty_polls` counts such polls in a row.
  virtual void Idle(int empty_polls) = 0;
  // True while command lines remain: a loop that sleeps must wake soon for the next turn.
  virtual bool HasLinesLeft() const = 0;
};

// The installed hooks, or null. The seam installs itself and outlives every caller.
AutomationHooks* InstalledAutomation();
void InstallAutomation(AutomationHooks* hooks);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_AUTOMATION_HOOKS_H_
