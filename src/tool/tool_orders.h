// rostelle-tool's options shared by the commands that walk a table (--order N, --filter EXPR,
// --hide-deleted, --csv|--sdf|--dbf) and its use of the sort orders: attaching them as the
// program does, or only the index files that exist, so that edits keep them up to date.
#ifndef ROSTELLE_TOOL_TOOL_ORDERS_H_
#define ROSTELLE_TOOL_TOOL_ORDERS_H_

#include <string>
#include <vector>

#include "expr/table_condition.h"
#include "orders/sort_orders.h"
#include "tables/table.h"

namespace rostelle::tool {

struct WalkOptions {
  bool hide_deleted = false;
  int order = 0;       // 0: record order
  std::string filter;  // UTF-8 condition text, empty for none
  std::string format;  // "csv", "sdf", "dbf" or "vcard"; empty when not given
  std::string encoding;  // "--encoding SET" as given; empty when not given
  bool header = false;   // "--header"
  std::string version;   // "--version V" (a vCard export's version); empty when not given
};

// Parses args[first..]; `allowed` names the options the command takes ("hide-deleted",
// "order", "filter", "format", "encoding" (also --header)). Throws ToolFailure for anything else.
WalkOptions ParseWalkOptions(const std::vector<std::string>& args, size_t first,
                             const std::vector<std::string>& allowed);

// The kind (0 Address Book, 1 Generic) of `table`; throws ToolFailure for any other layout.
int KindWithOrders(const Table& table);

// Applies the options to the table open in slot "1": the hidden-deleted switch, the sort orders
// attached (missing files built) with order N active, the condition. Throws ToolFailure.
void ApplyWalkOptions(Table& table, const WalkOptions& options, TableCondition* condition);

// Opens the index files of the table's kind that exist, so that changes keep them right. A
// link another user planted at an index file's name is never followed: a plain file is built
// in its place, and the command says so once on stderr.
void AttachExistingOrders(Table& table);

// The tool's callbacks for attaching the orders: a planted link told on stderr.
SortOrderCallbacks ToolOrderCallbacks();

}  // namespace rostelle::tool

#endif  // ROSTELLE_TOOL_TOOL_ORDERS_H_
