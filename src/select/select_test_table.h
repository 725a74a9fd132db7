// Test helper for the select tests: an Address Book table in a fresh directory with records
// given as (field position, stored text) maps, and the record numbers a condition selects.
#ifndef ROSTELLE_SELECT_SELECT_TEST_TABLE_H_
#define ROSTELLE_SELECT_SELECT_TEST_TABLE_H_

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expr/filter.h"
#include "expr/table_filter.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle::testing {

using FieldValues = std::map<int, std::string>;  // position -> stored text ("T", "YYYYMMDD")

class SelectTableTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHidingDeleted(false); }
  void TearDown() override { SetHidingDeleted(false); }

  // Creates the table of `kind` with `records`; a value of position 0 "*" marks it deleted.
  void Make(int kind, const std::vector<FieldValues>& records) {
    path_ = dir_.File(kind == kGeneric ? "lines.dbf" : "people.dbf");
    ASSERT_TRUE(Table::Create(path_, LayoutOfKind(kind)));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
    for (const FieldValues& r : records) {
      ASSERT_TRUE(table_.AppendBlank());
      for (const auto& [position, text] : r) {
        if (position == 0) continue;
        const FieldType type = table_.format().field(position).desc.type;
        if (type == FieldType::kLogical) {
          ASSERT_TRUE(table_.PutLogical(position, text == "T"));
        } else if (type == FieldType::kDate) {
          ASSERT_TRUE(table_.PutDate(position, DateFromStored(text)));
        } else if (type == FieldType::kMemo) {
          ASSERT_TRUE(table_.PutMemo(position, text));
        } else {
          ASSERT_TRUE(table_.PutText(position, text));
        }
      }
      if (r.count(0)) {
        ASSERT_TRUE(table_.Delete());
      }
    }
    table_.UnlockRecord();
  }

  // The record numbers `condition` selects, as "1 3"; "error: ..." when it does not compile.
  std::string Selects(const std::string& condition, DateFormat format = DateFormat::kAmerican) {
    expr::CompileResult compiled = expr::Compile(condition, table_.format(), format, 2026);
    if (!compiled.ok()) return "error: " + compiled.error.message;
    RecordFilter holds = expr::MakeRecordFilter(*compiled.filter, table_.file());
    std::string out;
    for (table_.GoTop(); !table_.eof(); table_.Skip()) {
      if (!holds(table_.Record())) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(table_.RecordNumber());
    }
    return out;
  }

  TempDir dir_;
  std::string path_;
  Table table_;
};

}  // namespace rostelle::testing

#endif  // ROSTELLE_SELECT_SELECT_TEST_TABLE_H_
