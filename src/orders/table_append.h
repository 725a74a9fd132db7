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

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_APPEND_H_
