// rostelle-tool check: compares every sort-order index file beside a table with the table's
// records, read-only (nothing is built, rebuilt or changed). Each record must be listed exactly
// once, under the key made from its current bytes, and nothing else may be listed.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "orders/sort_orders.h"
#include "orders/table_index.h"
#include "tables/error.h"
#include "tables/index/index_cursor.h"
#include "tables/index/index_file.h"
#include "tables/sort_keys.h"
#include "tables/table.h"
#include "tool/tool_commands.h"
#include "tool/tool_orders.h"

namespace rostelle::tool {
namespace {

// The problems of one check, each one output line.
using ProblemList = std::vector<std::string>;

// The name an index file goes by in the report: its order's extension without the dot.
std::string OrderLabel(const OrderSpec& order_spec) {
  std::string label = order_spec.extension;
  return label.empty() || label[0] != '.' ? label : label.substr(1);
}

// Compares one index file with the records' bytes (records[0] is record 1).
void CheckIndexFile(const std::string& path, const std::string& label, const Table& table,
                    const std::vector<std::string>& records, ProblemList* problems) {
  // Failures inside the index layer arrive here as error records; they are problems to list,
  // never retried.
  std::vector<std::string> reported;
  ScopedErrorHandler collect([&reported](const ErrorRecord& record) {
    reported.push_back(DescribeError(record));
    return ErrorAction::kDefault;
  });
  auto flush_reported = [&]() {
    for (const std::string& text : reported) problems->push_back(label + ": " + text);
    reported.clear();
  };

  IndexFile index;
  if (!index.Open(path, IndexOpenMode::kReadOnly)) {
    flush_reported();
    problems->push_back(label + ": cannot open " + path);
    return;
  }
  std::optional<IndexKey> key = KeyForExpression(index.key_text(), table.format());
  if (!key || key->length != index.key_length()) {
    problems->push_back(label + ": key expression \"" + index.key_text() +
                        "\" does not fit this table");
    return;
  }
  bool verified = index.Verify();
  flush_reported();
  if (!verified) {
    problems->push_back(label + ": the tree is damaged");
    return;
  }

  const uint64_t record_count = records.size();
  std::vector<int> listed(record_count + 1, 0);
  std::string expected;
  // A sound tree has at most size() entries; the bound keeps a walk over a damaged one finite.
  const uint64_t limit = index.size() + record_count + 1;
  uint64_t steps = 0;
  {
    IndexFile::ReadScope scope(&index);
    IndexCursor cursor(&index);
    for (bool on = cursor.First(); on; on = cursor.Next()) {
      if (++steps > limit) {
        problems->push_back(label + ": the walk does not end");
        break;
      }
      uint32_t recno = cursor.recno();
      if (recno == 0 || recno > record_count) {
        problems->push_back(label + ": record " + std::to_string(recno) +
                            " is listed but the table has no such record");
        continue;
      }
      if (++listed[recno] == 2) {
        problems->push_back(label + ": record " + std::to_string(recno) + " listed more than once");
      }
      key->build(records[recno - 1], &expected);
      if (expected != cursor.key()) {
        problems->push_back(label + ": record " + std::to_string(recno) +
                            " listed under a key it does not have");
      }
    }
  }
  flush_reported();
  for (uint64_t recno = 1; recno <= record_count; ++recno) {
    if (listed[recno] == 0)
      problems->push_back(label + ": record " + std::to_string(recno) + " missing");
  }
}

}  // namespace

void RunCheck(CommandContext& context) {
  const std::string& path = context.args[0];
  Table table;
  bool opened;
  std::string refusal;
  {
    ScopedErrorHandler quiet([&](const ErrorRecord& error) {
      refusal = error.description;
      return ErrorAction::kDefault;
    });
    opened = table.Open(path, OpenMode::kShared, Access::kReadOnly);
  }
  if (!opened) {
    if (table.open_failed_for_sharing()) throw InUse(path, refusal);
    throw ToolFailure("cannot open " + path);
  }
  int kind = KindWithOrders(table);

  // Every record's stored bytes, deleted or not, in record order.
  std::vector<std::string> records;
  uint32_t count = table.RecordCount();
  records.reserve(count);
  {
    Table::SequentialScope scope(table);
    for (uint32_t recno = 1; recno <= count; ++recno) {
      table.GoTo(recno);
      if (table.at_end()) throw ToolFailure("cannot read record " + std::to_string(recno));
      records.emplace_back(table.Record());
    }
  }

  ProblemList problems;
  for (const OrderSpec& order_spec : OrdersOfKind(kind)) {
    std::string index_path = SortOrderFile(table.path(), order_spec);
    struct stat st;
    if (::stat(index_path.c_str(), &st) != 0) continue;
    CheckIndexFile(index_path, OrderLabel(order_spec), table, records, &problems);
  }
  if (problems.empty()) {
    context.out << "ok\n";
    return;
  }
  for (const std::string& line : problems) context.out << line << "\n";
  throw ToolFailure(std::to_string(problems.size()) + " problems found in the sort orders of " +
                    path);
}

}  // namespace rostelle::tool
