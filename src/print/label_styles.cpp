// Reading the label style table.
#include "print/label_styles.h"

#include <array>
#include <cmath>

#include "base/ascii.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/table.h"

namespace rostelle {
namespace {

enum StyleField { kName, kDefinition, kBitmap, kReturn, kAcross, kDown, kLines, kFieldCount };

struct StyleTable {
  Table table;
  std::array<int, kFieldCount> positions{};
};

int Whole(double number) { return static_cast<int>(std::lround(number)); }

bool OpenStyles(const std::string& path, StyleTable* styles) {
  if (!styles->table.Open(path, OpenMode::kShared, Access::kReadOnly)) return false;
  static constexpr std::array<const char*, kFieldCount> kNames = {
      "LBLNAME", "DEF", "USEBITMAP", "RETURNADD", "ACROSS", "DOWN", "LINES"};
  for (int i = 0; i < kFieldCount; ++i) {
    styles->positions[i] = styles->table.FieldPosition(kNames[i]);
    if (styles->positions[i] == 0) {
      RaiseError(TableErrorRecord(
          kEgCorruption, std::string("Open error: not a label style table, no field ") + kNames[i],
          path, kOsInvalidFormat));
      return false;
    }
  }
  return true;
}

// The current row, the definition text only when `with_definition`.
LabelStyle CurrentStyle(StyleTable& styles, bool with_definition) {
  Table& t = styles.table;
  const std::array<int, kFieldCount>& at = styles.positions;
  LabelStyle style;
  std::string_view name = t.FieldText(at[kName]);
  style.name = std::string(name.substr(0, name.find_last_not_of(' ') + 1));  // npos + 1 is 0
  std::string definition = t.FieldMemo(at[kDefinition]);
  style.postal_barcode = HasPostalBarcode(definition);
  if (with_definition) style.definition = std::move(definition);
  style.use_bitmap = t.FieldLogical(at[kBitmap]);
  style.return_address = t.FieldLogical(at[kReturn]);
  style.across = Whole(t.FieldNumber(at[kAcross]));
  style.down = Whole(t.FieldNumber(at[kDown]));
  style.lines = Whole(t.FieldNumber(at[kLines]));
  return style;
}

}  // namespace

bool HasPostalBarcode(std::string_view definition) {
  size_t pos = 0;
  while (pos < definition.size()) {
    size_t end = definition.find('\n', pos);
    if (end == std::string_view::npos) end = definition.size();
    std::string_view line = definition.substr(pos, end - pos);
    pos = end + 1;
    size_t eq = line.find('=');
    if (eq != std::string_view::npos &&
        AsciiLowerText(TrimAscii(line.substr(0, eq))) == "barcode" &&
        AsciiLowerText(TrimAscii(line.substr(eq + 1))) == "postal") {
      return true;
    }
  }
  return false;
}

bool ReadLabelStyles(const std::string& path, std::vector<LabelStyle>* styles) {
  StyleTable table;
  if (!OpenStyles(path, &table)) return false;
  styles->clear();
  uint32_t count = table.table.RecordCount();
  for (uint32_t row = 1; row <= count; ++row) {
    table.table.GoTo(row);
    if (table.table.at_end()) break;
    styles->push_back(CurrentStyle(table, false));
  }
  return true;
}

bool ReadLabelStyle(const std::string& path, int row, LabelStyle* style) {
  StyleTable table;
  if (!OpenStyles(path, &table)) return false;
  if (row < 1 || static_cast<uint32_t>(row) > table.table.RecordCount()) {
    RaiseError(
        TableErrorRecord(kEgBound, "Bound error: no such label style", path, 0, "ReadLabelStyle"));
    return false;
  }
  table.table.GoTo(static_cast<uint32_t>(row));
  *style = CurrentStyle(table, true);
  return true;
}

}  // namespace rostelle
