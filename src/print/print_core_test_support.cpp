// The print tests' table helpers, through the table layer as the program itself writes.
#include "print/print_core_test_support.h"

#include <gtest/gtest.h>

#include "tables/table.h"

namespace rostelle::testing {

FieldList LabelStyleFields() {
  return {{"LBLNAME", FieldType::kCharacter, 40, 0}, {"DEF", FieldType::kMemo, 10, 0},
          {"USEBITMAP", FieldType::kLogical, 1, 0},  {"RETURNADD", FieldType::kLogical, 1, 0},
          {"PAGETYPE", FieldType::kNumeric, 2, 0},   {"ORIENT", FieldType::kNumeric, 1, 0},
          {"ACROSS", FieldType::kNumeric, 2, 0},     {"DOWN", FieldType::kNumeric, 2, 0},
          {"LINES", FieldType::kNumeric, 2, 0}};
}

void MakeLabelStyles(const std::string& path, const FieldList& fields,
                     const std::vector<StyleRow>& rows) {
  ASSERT_TRUE(Table::Create(path, fields));
  Table t;
  ASSERT_TRUE(t.Open(path, OpenMode::kExclusive, Access::kReadWrite));
  for (const StyleRow& r : rows) {
    Table::RecordEdit e(t, Table::RecordEdit::Kind::kNewRecord);
    ASSERT_TRUE(e.PutText(t.FieldPosition("LBLNAME"), r.name));
    ASSERT_TRUE(e.PutMemo(t.FieldPosition("DEF"), r.def));
    ASSERT_TRUE(e.PutLogical(t.FieldPosition("USEBITMAP"), r.bitmap));
    ASSERT_TRUE(e.PutLogical(t.FieldPosition("RETURNADD"), r.ret));
    ASSERT_TRUE(e.PutNumber(t.FieldPosition("ACROSS"), r.across));
    ASSERT_TRUE(e.PutNumber(t.FieldPosition("DOWN"), r.down));
    ASSERT_TRUE(e.PutNumber(t.FieldPosition("LINES"), r.lines));
    ASSERT_TRUE(e.Commit());
  }
}

std::vector<std::vector<std::string>> TableRows(const std::string& path) {
  Table table;
  std::vector<std::vector<std::string>> rows;
  if (!table.Open(path, OpenMode::kShared, Access::kReadOnly)) return rows;
  for (uint32_t recno = 1; recno <= table.RecordCount(); ++recno) {
    table.GoTo(recno);
    std::vector<std::string> row;
    for (int i = 1; i <= table.FieldCount(); ++i) {
      std::string_view text = table.FieldText(i);
      row.emplace_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace rostelle::testing
