// The program's windows and queries for the automation seam; compiled into test builds only.
#include "app/automation_commands.h"

#include <string>
#include <type_traits>

#include "platform/qt/automation.h"
#include "print/print_dialog.h"
#include "select/select_state.h"
#include "shell/services/status_bar.h"
#include "shell/state/shell_state.h"
#include "tables/table_layer.h"
#include "tableview/table_view.h"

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
  win::RegisterAutomationCommand("selection", [](const std::vector<std::string>&) {
    return win::AutomationFields{{"active", Tables().slot(1).has_filter() ? "1" : "0"},
                                 {"expression", FilterExpression},
                                 {"find", FindActive ? "1" : "0"},
                                 {"condition", FindCondition}};
  });
  // The table view's grid: columns (comma-separated), current and visible columns, the records
  // of the rows, the current row, the character cell and the placement of the next opening.
  win::RegisterAutomationCommand("grid", [](const std::vector<std::string>&) {
    TableViewState g;
    bool open = TableViewSnapshot(&g);
    auto join = [](const auto& items) {
      std::string out;
      for (const auto& item : items) {
        if (!out.empty()) out += ",";
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string>) {
          out += item;
        } else {
          out += std::to_string(item);
        }
      }
      return out;
    };
    return win::AutomationFields{
        {"open", open ? "1" : "0"},
        {"columns", join(g.columns)},
        {"widths", join(g.widths)},
        {"area", std::to_string(g.area_rows) + "x" + std::to_string(g.area_columns)},
        {"margin", std::to_string(g.left_margin)},
        {"current", std::to_string(g.current_column)},
        {"visible", std::to_string(g.first_visible) + "-" + std::to_string(g.last_visible)},
        {"rows", join(g.rows)},
        {"row", std::to_string(g.current_row)},
        {"cell", std::to_string(g.cell_width) + "x" + std::to_string(g.cell_height)},
        {"placement", std::to_string(g.left) + "," + std::to_string(g.top) + "," +
                          std::to_string(g.width) + "," + std::to_string(g.height)}};
  });
  win::StartAutomationFromEnvironment();
}

}  // namespace rostelle
