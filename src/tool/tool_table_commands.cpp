// rostelle-tool commands that create or read a table: new, kind, dump (in an order, through a
// condition).
#include <sys/stat.h>

#include "orders/table_index.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"
#include "tool/tool_commands.h"
#include "tool/tool_orders.h"
#include "tool/tool_values.h"

namespace rostelle::tool {
namespace {

Table& OpenReadOnly(const std::string& path) {
  TableLayer& layer = Tables();
  layer.Select("1");
  if (!layer.Open(path, OpenMode::kShared, Access::kReadOnly)) {
    throw ToolFailure("cannot open " + path);
  }
  return layer.table();
}

}  // namespace

void RunNew(CommandContext& context) {
  const std::string& kind = context.args[0];
  const std::string& path = context.args[1];
  if (kind != "addressbook" && kind != "generic") {
    throw ToolFailure("unknown kind \"" + kind + "\" (addressbook or generic)");
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) throw ToolFailure(path + " already exists");
  if (!Table::Create(path, LayoutOfKind(kind == "generic" ? kGeneric : kAddressBook))) {
    throw ToolFailure("cannot create " + path);
  }
}

void RunKind(CommandContext& context) {
  OpenReadOnly(context.args[0]);
  context.out << XCHKSTRU() << "\n";
}

void RunDump(CommandContext& context) {
  WalkOptions options = ParseWalkOptions(context.args, 1, {"hide-deleted", "order", "filter"});
  Table& table = OpenReadOnly(context.args[0]);
  TableCondition condition;
  ApplyWalkOptions(table, options, &condition);
  std::string line;
  for (int i = 1; i <= table.FieldCount(); ++i) {
    if (i > 1) line += '\t';
    line += table.FieldName(i);
  }
  context.out << line << '\n';
  Table::SequentialScope scope(table);
  for (table.GoTop(); !table.eof(); table.Skip()) {
    line = std::to_string(table.RecordNumber());
    line += table.Deleted() ? "\t*" : "\t ";
    for (int i = 1; i <= table.FieldCount(); ++i) {
      line += '\t';
      line += DumpField(table, i);
    }
    context.out << line << '\n';
  }
}

}  // namespace rostelle::tool
