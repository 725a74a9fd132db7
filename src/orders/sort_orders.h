// Attaching a table's sort orders: building the missing (or all) index files next to the table,
// the free-space check before each missing one, opening them in order (bringing each in step with
// the table) and making the caller's order active. The caller owns the status bar, the message
// box and the settings file: progress and the lack of space reach it through SortOrderCallbacks,
// and it shows the wait cursor around the call.
#ifndef ROSTELLE_ORDERS_SORT_ORDERS_H_
#define ROSTELLE_ORDERS_SORT_ORDERS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "orders/table_index.h"
#include "tables/table.h"

namespace rostelle {

enum class Rebuild { kMissingOnly, kAll };

struct SortOrderCallbacks {
  // A long step: building one missing file (its path), building all, opening a file (its path).
  // Also told when an open file is rebuilt later because it fell out of step.
  IndexProgress progress;
  // Not enough free space in `directory` for a missing file.
  std::function<void(const std::string& directory)> no_space;
  // An index file's name held a link that another user planted (IsForeignLink): it is never
  // followed; a plain file is built under that name instead. Told once, before the build.
  std::function<void(const std::string& path)> foreign_link;
  // Free bytes on the file system holding `directory`; statvfs when empty.
  std::function<uint64_t(const std::string& directory)> free_space;
};

// The index file of order `order_spec` for `table_path`: an existing companion whose name differs
// only in case counts; otherwise the name to create (lower-case extension).
std::string SortOrderFile(const std::string& table_path, const OrderSpec& order_spec);

// Free bytes available to this user on the file system holding `directory` (0 when unknown).
uint64_t FreeSpace(const std::string& directory);

// Attaches the orders of `kind` to `table` (open on `table_path`) through `indexes`: closes its
// index files, builds the missing ones (kMissingOnly, each after the free-space check) or all
// (kAll, no check; existing files are rebuilt in place, never replaced), all from one pass over
// the table, opens every one in order, makes `active_order` active (0 when it is not one of the
// kind's orders) and goes to the first record. Returns true when the orders are unavailable: not
// enough space for some missing file (one no_space call per such file; no index opened, record
// order). A failure to build or open a file is reported through RaiseError and also leaves the
// table in record order.
bool AttachSortOrders(int kind, Rebuild rebuild, const std::string& table_path, Table& table,
                      TableIndexes& indexes, int active_order,
                      const SortOrderCallbacks& callbacks = {});

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_SORT_ORDERS_H_
