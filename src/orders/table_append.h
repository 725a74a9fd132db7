// Appending the records of another table by field name; failures go to RaiseError.
#ifndef ROSTELLE_ORDERS_TABLE_APPEND_H_
#define ROSTELLE_ORDERS_TABLE_APPEND_H_

#include <cstdint>
#include <string>

#include "tables/table.h"

namespace rostelle {

// Appends one record to `target` per record of the table at `path` (read from its first record
// in record-number order, skipping deleted records while they are hidden): fields of equal name
// and type copied, others blank, the deleted flag carried. *appended (optional) gets the count.
// The appended records are committed to disk at the end.
bool AppendFromTable(Table& target, const std::string& path, uint64_t* appended = nullptr);

// Whether the disk of `target` has room for `records` more records, `memo_bytes` of memo texts
// and their entries in every sort order of the table's kind, with a margin for the index files' page rounding and the new pages of a batch. An
// append run refused here has changed nothing, where one that ran out of space part way would
// leave its first records behind. False with *problem; true when the space is not known.
bool RoomForAppends(const Table& target, uint64_t records, uint64_t memo_bytes,
                    std::string* problem);
// The size of the memo file of `table` (an upper bound of its memo texts' size); 0 for none.
uint64_t MemoFileSize(const Table& table);

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_APPEND_H_
