// rostelle-tool commands that change a table: append, set, delete, recall. Every argument is
// checked before the first write and a record is written whole, so a refused or failed command
// leaves the table unchanged. Index files that exist beside the table are kept up to date.
#include "tables/table_layer.h"
#include "tool/tool_commands.h"
#include "tool/tool_orders.h"
#include "tool/tool_values.h"

namespace rostelle::tool {
namespace {

Table& OpenForWriting(const std::string& path) {
  TableLayer& layer = Tables();
  layer.Select("1");
  if (!layer.Open(path, OpenMode::kShared, Access::kReadWrite)) {
    throw ToolFailure("cannot open " + path);
  }
  AttachExistingOrders(layer.table());
  return layer.table();
}

// Goes to record `text` and locks it.
Table& LockedRecord(const std::string& path, const std::string& text) {
  Table& table = OpenForWriting(path);
  table.GoTo(ParseRecordNumber(table, text));
  if (!table.LockRecord()) {
    throw ToolFailure("record " + text + " is in use by someone else");
  }
  return table;
}

}  // namespace

void RunAppend(CommandContext& context) {
  Table& table = OpenForWriting(context.args[0]);
  std::vector<Assignment> values = ParseAssignments(table, context.args, 1);
  ApplyAssignments(table, values, Table::RecordEdit::Kind::kNewRecord);
}

void RunSet(CommandContext& context) {
  Table& table = LockedRecord(context.args[0], context.args[1]);
  std::vector<Assignment> values = ParseAssignments(table, context.args, 2);
  ApplyAssignments(table, values, Table::RecordEdit::Kind::kCurrentRecord);
}

void RunDelete(CommandContext& context) {
  Table& table = LockedRecord(context.args[0], context.args[1]);
  if (!table.Delete() || !table.Commit()) {
    throw ToolFailure("cannot delete record " + context.args[1]);
  }
}

void RunRecall(CommandContext& context) {
  Table& table = LockedRecord(context.args[0], context.args[1]);
  if (!table.Recall() || !table.Commit()) {
    throw ToolFailure("cannot recall record " + context.args[1]);
  }
}

}  // namespace rostelle::tool
