// The walks of Find over the open table: the record text of a record (what "< All Fields >"
// searches), the scan for a text in it, the scan for a condition, and counting visible records.
// Each walks forward in the active order and sees only visible records (selection, hidden
// deleted records), as positioning does. Pure C++ over the table layer.
#ifndef ROSTELLE_SELECT_FIND_SCAN_H_
#define ROSTELLE_SELECT_FIND_SCAN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "select/condition_text.h"
#include "select/expr/filter.h"
#include "tables/date.h"
#include "tables/table.h"

namespace rostelle::select {

// Replaces *text with the record text of the current record of `table` (kind 0 Address Book,
// 1 Generic): lines ended by CR LF, character fields without trailing blanks, the date in
// `format`, OEM bytes as stored. The sublist flags are not part of it.
void BuildRecordText(Table& table, int kind, DateFormat format, std::string* text);
std::string RecordText(Table& table, int kind, DateFormat format);

// From the current record forward, the first record whose record text holds `needle` (OEM
// bytes; with MatchCase::kIgnore both read in upper case) becomes current and true is
// returned; false at the end of the table (the end position).
bool ScanRecordTexts(Table& table, int kind, std::string_view needle, MatchCase match_case,
                     DateFormat format);

// From the current record forward, the first record for which `condition` holds becomes
// current; false at the end of the table. `condition` is compiled for the table's format.
bool ScanCondition(Table& table, const expr::Filter& condition);

// The visible records from the first to the end; leaves the table at the end position.
uint64_t CountVisibleRecords(Table& table);

}  // namespace rostelle::select

#endif  // ROSTELLE_SELECT_FIND_SCAN_H_
