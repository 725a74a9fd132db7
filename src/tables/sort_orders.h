// Attaching a table's sort orders: building the missing (or all) index files next to the table,
// the free-space check before each missing one, opening them in order and making the remembered
// order active. The caller owns the status bar and the message box: texts reach it through
// SortOrderCallbacks, and it shows the wait cursor around the call.
#ifndef ROSTELLE_TABLES_SORT_ORDERS_H_
#define ROSTELLE_TABLES_SORT_ORDERS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "tables/table.h"
#include "tables/table_index.h"

namespace rostelle {

enum class Rebuild { kMissingOnly, kAll };

struct SortOrderCallbacks {
  // A status-bar text: "Creating Index", "Creating Indexes", "Opening Index <path>...".
  std::function<void(const std::string& text)> status;
  // The disk-space message (its caption is "Creating Index").
  std::function<void(const std::string& text)> no_space;
  // Free bytes on the file system holding `directory`; statvfs when empty.
  std::function<uint64_t(const std::string& directory)> free_space;
};

// The index file of order `order_spec` for `table_path`: an existing companion whose name differs
// only in case counts; otherwise the name to create (lower-case extension).
std::string SortOrderFile(const std::string& table_path, const OrderSpec& order_spec);

// Free bytes available to this user on the file system holding `directory` (0 when unknown).
uint64_t FreeSpace(const std::string& directory);

// The remembered active order of `kind` (LastIndex in section ZUD or GEN of VELR.INI); a value
// outside the kind's orders gives 0.
int LastIndexOfKind(int kind);

// Attaches the orders of `kind` to `table` (open on `table_path`) through `indexes`: closes its
// index files, builds the missing ones (kMissingOnly, each after the free-space check) or all
// (kAll, no check), opens every one in order, makes LastIndex active and goes to the first
// record. Returns true when the orders are unavailable: not enough space for some missing file
// (one no_space message per such file; no index opened, record order). A failure to build or
// open a file is reported through RaiseError and also leaves the table in record order.
bool AttachSortOrders(int kind, Rebuild rebuild, const std::string& table_path, Table& table,
                      TableIndexes& indexes, const SortOrderCallbacks& callbacks = {});

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_SORT_ORDERS_H_
