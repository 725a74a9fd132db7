// rostelle-tool's walk options and its attaching of the sort orders.
#include "tool/tool_orders.h"

#include <sys/stat.h>

#include <algorithm>
#include <iostream>

#include "base/codepage.h"
#include "orders/sort_orders.h"
#include "orders/table_index.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/sort_keys.h"
#include "tool/tool_commands.h"

namespace rostelle::tool {
namespace {

// The names in the list are written without their dashes.
bool Allowed(const std::vector<std::string>& allowed, const char* name) {
  return std::find(allowed.begin(), allowed.end(), name) != allowed.end();
}

}  // namespace

WalkOptions ParseWalkOptions(const std::vector<std::string>& args, size_t first,
                             const std::vector<std::string>& allowed) {
  WalkOptions options;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool has_value = i + 1 < args.size();
    if (a == "--hide-deleted" && Allowed(allowed, "hide-deleted")) {
      options.hide_deleted = true;
    } else if (a == "--order" && Allowed(allowed, "order") && has_value) {
      const std::string& n = args[++i];
      if (n.size() != 1 || n[0] < '0' || n[0] > '6') {
        throw ToolFailure("order must be a number from 0 to 6, not \"" + n + "\"");
      }
      options.order = n[0] - '0';
    } else if (a == "--filter" && Allowed(allowed, "filter") && has_value) {
      options.filter = args[++i];
    } else if ((a == "--csv" || a == "--sdf" || a == "--dbf") && Allowed(allowed, "format") &&
               options.format.empty()) {
      options.format = a.substr(2);
    } else if (a == "--vcard" && Allowed(allowed, "vcard") && options.format.empty()) {
      options.format = "vcard";
    } else if (a == "--version" && Allowed(allowed, "vcard") && has_value) {
      options.version = args[++i];
    } else if (a == "--encoding" && Allowed(allowed, "encoding") && has_value) {
      options.encoding = args[++i];
    } else if (a == "--header" && Allowed(allowed, "encoding")) {
      options.header = true;
    } else {
      throw ToolFailure("unknown or incomplete option " + a);
    }
  }
  return options;
}

int KindWithOrders(const Table& table) {
  int kind = StructureKind(table.Structure());
  if (kind != kAddressBook && kind != kGeneric) {
    throw ToolFailure(table.path() + " is neither an Address Book nor a Generic table");
  }
  return kind;
}

void ApplyWalkOptions(Table& table, const WalkOptions& options, TableCondition* condition) {
  SetHidingDeleted(options.hide_deleted);
  if (options.order != 0) {
    int kind = KindWithOrders(table);
    if (options.order > static_cast<int>(OrdersOfKind(kind).size())) {
      throw ToolFailure("this kind of table has no order " + std::to_string(options.order));
    }
    TableIndexes& indexes = IndexesOfSlot(1);
    if (AttachSortOrders(kind, Rebuild::kMissingOnly, table.path(), table, indexes, 0,
                         ToolOrderCallbacks())) {
      throw ToolFailure("not enough disk space for the sort orders of " + table.path());
    }
    if (!indexes.SetOrder(options.order)) throw ToolFailure("cannot open the sort orders");
  }
  if (!options.filter.empty()) {
    if (!condition->Set(table, Utf8ToOem(options.filter), DateFormat::kAmerican)) {
      throw ToolFailure("bad condition \"" + options.filter + "\"");
    }
  }
}

void AttachExistingOrders(Table& table) {
  int kind = StructureKind(table.Structure());
  if (kind != kAddressBook && kind != kGeneric) return;
  std::vector<std::string> paths;
  std::vector<IndexKey> keys;
  const SortOrderCallbacks callbacks = ToolOrderCallbacks();
  for (const OrderSpec& order_spec : OrdersOfKind(kind)) {
    std::string path = SortOrderFile(table.path(), order_spec);
    struct stat st;
    if (IsForeignLink(path)) {
      callbacks.foreign_link(path);
      if (!TableIndexes::BuildFiles(table, {path}, {KeyOfOrder(order_spec, table.format())})) {
        continue;
      }
    } else if (::stat(path.c_str(), &st) != 0) {
      continue;
    }
    paths.push_back(path);
    keys.push_back(KeyOfOrder(order_spec, table.format()));
  }
  if (!paths.empty()) IndexesOfSlot(1).OpenIndexes(table, paths, keys);
}

SortOrderCallbacks ToolOrderCallbacks() {
  SortOrderCallbacks callbacks;
  callbacks.foreign_link = [](const std::string& path) {
    std::cerr << "rostelle-tool: " << path
              << " was a link of another user; not followed, built anew as a plain file\n";
  };
  return callbacks;
}

}  // namespace rostelle::tool
