// The program's windows and queries for the automation seam; compiled into test builds only.
#include "app/automation_commands.h"

#include "app/shell_state.h"
#include "app/status_bar.h"
#include "platform/qt/automation.h"
#include "print/print_dialog.h"

namespace rostelle {

void StartAutomationCommands() {
  win::RegisterAutomationWindow("main", [] { return MainWindow; });
  win::RegisterAutomationWindow("view", [] { return RecordView; });
  win::RegisterAutomationWindow("tableview", [] {
    return TableViewOpen ? TableViewWindow : nullptr;
  });
  win::RegisterAutomationCommand("view", [](const std::vector<std::string>&) {
    return win::AutomationFields{{"caption", win::GetWindowTextString(RecordView)},
                                 {"kind", std::to_string(TableKind)},
                                 {"full", FullView ? "1" : "0"},
                                 {"iconic", win::IsIconic(MainWindow) ? "1" : "0"}};
  });
  win::RegisterAutomationCommand("status", [](const std::vector<std::string>&) {
    return win::AutomationFields{{"text", LastStatusText()}};
  });
  win::RegisterAutomationCommand("printing", [](const std::vector<std::string>&) {
    return win::AutomationFields{{"busy", PrintBusy ? "1" : "0"}};
  });
  win::StartAutomationFromEnvironment();
}

}  // namespace rostelle
