// The walks of Find over the open table: the scan for a text in the record text (what
// "< All Fields >" searches, tables/record_text.h), the scan for a condition, and counting
// visible records. Each walks forward in the active order and sees only visible records (selection, hidden
// deleted records), as positioning does. Pure C++ over the table layer.
#ifndef ROSTELLE_SELECT_FIND_SCAN_H_
#define ROSTELLE_SELECT_FIND_SCAN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/filter.h"
#include "select/condition_text.h"
#include "tables/date.h"
#include "tables/table.h"

namespace rostelle::select {

// From the current record forward, the first record whose record text holds `needle` (OEM
// bytes; with MatchCase::kIgnore both read in upper case) becomes current and true is
// returned; false at the end of the table (the end position).
bool ScanRecordTexts(Table& table, int kind, std::string_view needle, MatchCase match_case,
                     DateFormat format);

// From the current record forward, the first record for which `condition` holds becomes
// current; false at the end of the table. `condition` is compiled for the table's format.
bool ScanCondition(Table& table, const expr::Filter& condition);

// The visible records from the first to the end. With no selection and deleted records shown
// that is the record count, taken at once; otherwise the walk leaves the table at the end
// position.
uint64_t CountVisibleRecords(Table& table);

}  // namespace rostelle::select

#endif  // ROSTELLE_SELECT_FIND_SCAN_H_
