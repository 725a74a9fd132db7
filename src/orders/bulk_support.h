// What the bulk operations share: raising their error records and the exclusive-use check.
#ifndef ROSTELLE_ORDERS_BULK_SUPPORT_H_
#define ROSTELLE_ORDERS_BULK_SUPPORT_H_

#include <string>

#include "tables/error.h"
#include "tables/table.h"

namespace rostelle::bulk {

// Raises the error record of a failed step (with errno `err` when it is not 0); false.
bool Fail(int gen_code, const std::string& description, const std::string& file, int err,
          const char* operation);
// Raises `error` as a failure of `operation`; false.
bool Raise(ErrorRecord error, const char* operation);
// True when `table` is open for exclusive use, else raises EG_NOTABLE or EG_SHARED.
bool RequireExclusive(Table& table, const char* operation);

}  // namespace rostelle::bulk

#endif  // ROSTELLE_ORDERS_BULK_SUPPORT_H_
