// Reading and writing the table view's column list in the settings file.
#include "tableview/table_columns.h"

#include <algorithm>
#include <cstdlib>

#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

const char* Section(int kind) { return kind == 1 ? "GEN" : "ZUD"; }

// "Table Columns": a leading "0", text that is no number and a negative count all mean none.
int SavedColumnCount(int kind) {
  std::string text = ReadSetting(Section(kind), "Table Columns", "0");
  if (text.empty() || text[0] == '0') return 0;
  // More columns than a grid of 121 cells could ever show is an edited file: read no further.
  constexpr int kMostColumns = 255;
  int n = std::atoi(text.c_str());
  return n > 0 ? std::min(n, kMostColumns) : 0;
}

}  // namespace

void ReadColumns(int kind, const FieldList& fields, grid::Layout* layout,
                 std::vector<std::string>* all_fields) {
  all_fields->clear();
  for (const FieldDescriptor& f : fields) all_fields->push_back(f.name);
  std::vector<grid::Column>& columns = layout->fields();
  columns.clear();
  DateFormat format = DateFormatInForce();
  int saved = SavedColumnCount(kind);
  if (saved == 0) {
    for (const std::string& name : *all_fields) {
      grid::Column c;
      if (grid::MakeColumn(fields, name, format, &c)) columns.push_back(c);
    }
  } else {
    // A saved name the table lacks (an edited settings file) is left out.
    for (int i = 1; i <= saved; ++i) {
      std::string key = "Table Column " + std::to_string(i);
      grid::Column c;
      if (grid::MakeColumn(fields, ReadSetting(Section(kind), key.c_str(), ""), format, &c)) {
        columns.push_back(c);
      }
    }
  }
  layout->SetCurrent(1);
}

void WriteColumns(int kind, const grid::Layout& layout) {
  // The names first and their count last: a write cut short leaves the old count over names
  // that are all there.
  const std::vector<grid::Column>& columns = layout.fields();
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string key = "Table Column " + std::to_string(i + 1);
    WriteSetting(Section(kind), key.c_str(), columns[i].field);
  }
  WriteSetting(Section(kind), "Table Columns", std::to_string(columns.size()));
}

}  // namespace rostelle
