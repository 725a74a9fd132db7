// AttachSortOrders: the storage part of attaching a table's sort orders.
#include "orders/sort_orders.h"

#include <sys/stat.h>

#include <vector>

#include "base/free_space.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

constexpr uint64_t kIndexSpaceMargin = 2048;

}  // namespace

std::string SortOrderFile(const std::string& table_path, const OrderSpec& order_spec) {
  std::string found = FindCompanion(table_path, order_spec.extension);
  return found.empty() ? IndexPath(table_path, order_spec) : found;
}

uint64_t FreeSpace(const std::string& directory) {
  long long free = FreeBytes(directory);
  return free < 0 ? 0 : static_cast<uint64_t>(free);
}

bool AttachSortOrders(int kind, Rebuild rebuild, const std::string& table_path, Table& table,
                      TableIndexes& indexes, int active_order,
                      const SortOrderCallbacks& callbacks) {
  indexes.CloseIndexes();
  indexes.SetProgress(callbacks.progress);
  auto tell = [&](IndexStep step, const std::string& path) {
    if (callbacks.progress) callbacks.progress(step, path);
  };
  const std::vector<OrderSpec>& specs = OrdersOfKind(kind);
  bool unavailable = false;
  bool built = true;
  std::vector<std::string> paths, build_paths;
  std::vector<IndexKey> keys, build_keys;
  if (rebuild == Rebuild::kAll) tell(IndexStep::kCreatingIndexes, {});
  uint64_t reserved = 0;  // space the missing files accepted so far will take, built together
  for (const OrderSpec& order_spec : specs) {
    if (order_spec.positions.back() > table.FieldCount()) {
      RaiseError(TableErrorRecord(kEgCorruption, "Table lacks the fields of its sort orders",
                                  table_path, 0, "DOUSENDX"));
      built = false;
      break;
    }
    std::string path = SortOrderFile(table_path, order_spec);
    paths.push_back(path);
    keys.push_back(KeyOfOrder(order_spec, table.format()));
    const bool foreign_link = IsForeignLink(path);
    if (foreign_link && callbacks.foreign_link) callbacks.foreign_link(path);
    if (rebuild == Rebuild::kMissingOnly) {
      struct stat st;
      if (!foreign_link && ::stat(path.c_str(), &st) == 0) continue;
      tell(IndexStep::kCreatingIndex, path);
      std::string dir = DirectoryOf(table_path);
      uint64_t free = callbacks.free_space ? callbacks.free_space(dir) : FreeSpace(dir);
      uint64_t needed = static_cast<uint64_t>(order_spec.bytes_per_record) * table.RecordCount() +
                        kIndexSpaceMargin;
      if (free <= reserved || free - reserved <= needed) {
        if (callbacks.no_space) callbacks.no_space(dir);
        unavailable = true;
        continue;
      }
      reserved += needed;
    }
    build_paths.push_back(path);
    build_keys.push_back(keys.back());
  }
  // A missing file that fits is built even when another does not (and no order opens then).
  if (built && !build_paths.empty()) built = TableIndexes::BuildFiles(table, build_paths, build_keys);
  int order = 0;
  if (!unavailable && built) {
    for (const std::string& path : paths) tell(IndexStep::kOpeningIndex, path);
    if (indexes.OpenIndexes(table, paths, keys)) {
      order = active_order >= 0 && active_order <= static_cast<int>(specs.size()) ? active_order
                                                                                  : 0;
    }
  }
  indexes.SetOrder(order);
  table.GoTop();
  return unavailable;
}

}  // namespace rostelle
