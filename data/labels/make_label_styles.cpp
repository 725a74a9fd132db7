// Build step: turns the style source into the label style table lbl_us.def and its memo file,
// through the program's own table layer, so the file is written exactly as the program reads it.
// Usage: make_label_styles SOURCE TABLE. Exit 0 on success, 1 with the reason on stderr.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "labels/style_source.h"
#include "tables/error.h"
#include "tables/field.h"
#include "tables/table.h"

namespace {

using rostelle::FieldDescriptor;
using rostelle::FieldList;
using rostelle::FieldType;
using rostelle::Table;
using rostelle::labels::LabelStyle;

// The label style table; the print dialog reads LBLNAME, DEF, USEBITMAP, RETURNADD, ACROSS, DOWN
// and LINES by name. PAGETYPE holds the page keyword ("custom" for a page given by its size),
// ORIENT "P" or "L".
const FieldList& StyleTableFields() {
  static const FieldList fields = {
      {"LBLNAME", FieldType::kCharacter, rostelle::labels::kMaxNameLength, 0},
      {"DEF", FieldType::kMemo, 10, 0},
      {"USEBITMAP", FieldType::kLogical, 1, 0},
      {"RETURNADD", FieldType::kLogical, 1, 0},
      {"PAGETYPE", FieldType::kCharacter, 12, 0},
      {"ORIENT", FieldType::kCharacter, 1, 0},
      {"ACROSS", FieldType::kNumeric, 3, 0},
      {"DOWN", FieldType::kNumeric, 3, 0},
      {"LINES", FieldType::kNumeric, 2, 0},
  };
  return fields;
}

bool AppendStyle(Table& table, const LabelStyle& style) {
  Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
  return edit.PutText(1, style.name) && edit.PutMemo(2, DefinitionText(style)) &&
         edit.PutLogical(3, style.uses_bitmap) && edit.PutLogical(4, style.uses_return) &&
         edit.PutText(5, style.page_type) && edit.PutText(6, std::string(1, style.orientation)) &&
         edit.PutNumber(7, style.across) && edit.PutNumber(8, style.down) &&
         edit.PutNumber(9, style.lines) && edit.Commit();
}

int Build(const std::string& source_path, const std::string& table_path) {
  std::ifstream in(source_path, std::ios::binary);
  if (!in) {
    std::cerr << "make_label_styles: cannot read " << source_path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<LabelStyle> styles;
  std::string error;
  if (!rostelle::labels::ParseLabelStyles(text.str(), &styles, &error)) {
    std::cerr << source_path << ":" << error << "\n";
    return 1;
  }
  if (!Table::Create(table_path, StyleTableFields())) return 1;
  Table table;
  if (!table.Open(table_path, rostelle::OpenMode::kExclusive, rostelle::Access::kReadWrite)) {
    return 1;
  }
  for (const LabelStyle& style : styles) {
    if (!AppendStyle(table, style)) return 1;
  }
  if (!table.Commit()) return 1;
  table.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_label_styles SOURCE TABLE\n";
    return 1;
  }
  try {
    return Build(argv[1], argv[2]);
  } catch (const rostelle::TableError& e) {
    std::cerr << "make_label_styles: " << e.what() << "\n";
    return 1;
  }
}
