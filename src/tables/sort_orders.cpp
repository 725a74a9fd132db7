// AttachSortOrders: the storage part of attaching a table's sort orders.
#include "tables/sort_orders.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <vector>

#include "platform/profile.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "tables/file_io.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

// Finds or builds the index files of a table's sort orders, opens them and sets the active order.
// AttachSortOrders gathers a path and key for each order, picks the files to build, builds those
// in one call, and opens the set only if none was refused for space and the build succeeded.
// Otherwise the table stays in record order. Either way it ends on the first record.
constexpr uint64_t kIndexSpaceMargin = 2048;

void Tell(const std::function<void(const std::string&)>& to, const std::string& text) {
  if (to) to(text);
}

std::string DirectoryOf(const std::string& path) {
  std::string dir = XGETCUR(path);
  if (!dir.empty()) return dir;
  return path.empty() || path[0] != '/' ? "." : "/";
}

}  // namespace

std::string SortOrderFile(const std::string& table_path, const OrderSpec& order_spec) {
  std::string found = FindCompanion(table_path, order_spec.extension);
  return found.empty() ? IndexPath(table_path, order_spec) : found;
}

uint64_t FreeSpace(const std::string& directory) {
  struct statvfs fs;
  // An unknown amount counts as no space, so missing files are then refused rather than attempted.
  if (::statvfs(directory.c_str(), &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

int LastIndexOfKind(int kind) {
  std::string ini = ResolveProfilePath("VELR.INI");
  int n = ProfileNumber(GetProfileText(ini, kind == kGeneric ? "GEN" : "ZUD", "LastIndex", "0"));
  int orders = static_cast<int>(OrdersOfKind(kind).size());
  return n >= 0 && n <= orders ? n : 0;
}

bool AttachSortOrders(int kind, Rebuild rebuild, const std::string& table_path, Table& table,
                      TableIndexes& indexes, const SortOrderCallbacks& callbacks) {
  indexes.CloseIndexes();
  const std::vector<OrderSpec>& specs = OrdersOfKind(kind);
  bool unavailable = false;
  bool built = true;
  if (rebuild == Rebuild::kAll) Tell(callbacks.status, res::String(res::kIdsCreatingIndexes));
  for (const OrderSpec& order_spec : specs) {
    if (order_spec.positions.back() > table.FieldCount()) {
      RaiseError(TableErrorRecord(kEgCorruption, "Table lacks the fields of its sort orders",
                                  table_path, 0, "DOUSENDX"));
      built = false;
      break;
    }
    std::string path = SortOrderFile(table_path, order_spec);
    if (rebuild == Rebuild::kMissingOnly) {
      struct stat st;
      if (::stat(path.c_str(), &st) == 0) continue;
      Tell(callbacks.status, res::String(res::kIdsCreatingIndex));
      std::string dir = DirectoryOf(table_path);
      uint64_t free = callbacks.free_space ? callbacks.free_space(dir) : FreeSpace(dir);
      uint64_t needed =
          static_cast<uint64_t>(order_spec.bytes_per_record) * table.RecordCount() + kIndexSpaceMargin;
      if (free <= needed) {
        Tell(callbacks.no_space, res::String(res::kIdsNoSpaceForIndex) + " " + dir);
        unavailable = true;
        continue;
      }
    }
    if (!TableIndexes::BuildFile(table, path, KeyOfOrder(order_spec, table.format()))) {
      built = false;
      break;
    }
  }
  int order = 0;
  if (!unavailable && built) {
    std::vector<std::string> paths;
    for (const OrderSpec& order_spec : specs) {
      paths.push_back(SortOrderFile(table_path, order_spec));
      Tell(callbacks.status, res::String(res::kIdsOpeningIndex) + " " + paths.back() + "...");
    }
    if (indexes.OpenIndexes(table, paths)) order = LastIndexOfKind(kind);
  }
  indexes.SetOrder(order);
  table.GoTop();
  return unavailable;
}

}  // namespace rostelle
