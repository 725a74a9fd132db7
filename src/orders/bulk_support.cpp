// The error records of the bulk operations.
#include "orders/bulk_support.h"

#include "tables/table_layer.h"

namespace rostelle::bulk {

bool Fail(int gen_code, const std::string& description, const std::string& file, int err,
          const char* operation) {
  RaiseError(err ? TableErrnoRecord(gen_code, description, file, err, operation)
                 : TableErrorRecord(gen_code, description, file, 0, operation));
  return false;
}

bool Raise(ErrorRecord error, const char* operation) {
  error.operation = operation;
  RaiseError(error);
  return false;
}

bool RequireExclusive(Table& table, const char* operation) {
  if (!table.is_open()) return Fail(kEgNoTable, "No table in use", "", 0, operation);
  if (table.shared() || table.read_only()) {
    return Fail(kEgShared, "Exclusive use required", table.path(), 0, operation);
  }
  return true;
}

}  // namespace rostelle::bulk
