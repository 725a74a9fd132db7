// Find's walks. Each holds a SequentialScope, so that record order reads ahead.
#include "select/find_scan.h"

#include "expr/expr_text.h"
#include "expr/table_filter.h"
#include "tables/layouts.h"
#include "tables/record_text.h"

namespace rostelle::select {

bool ScanRecordTexts(Table& table, int kind, std::string_view needle, MatchCase match_case,
                     DateFormat format) {
  Table::SequentialScope walk(table);
  const bool upper = match_case == MatchCase::kIgnore;
  const expr::TextRef wanted{needle, upper};
  std::string text;
  for (; !table.eof(); table.Skip()) {
    BuildRecordText(table, kind, format, &text);
    if (expr::Contains(wanted, expr::TextRef{text, upper})) return true;
  }
  return false;
}

bool ScanCondition(Table& table, const expr::Filter& condition) {
  Table::SequentialScope walk(table);
  RecordFilter holds = expr::MakeRecordFilter(condition, table.file());
  for (; !table.eof(); table.Skip()) {
    if (holds(table.Record())) return true;
  }
  return false;
}

uint64_t CountVisibleRecords(Table& table) {
  if (!table.has_filter() && !HidingDeleted()) return table.RecordCount();
  Table::SequentialScope walk(table);
  uint64_t count = 0;
  for (table.GoTop(); !table.eof(); table.Skip()) ++count;
  return count;
}

}  // namespace rostelle::select
