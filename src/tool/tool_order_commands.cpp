// rostelle-tool commands over the sort orders and many records: count, reindex, pack, export,
// append-text. Bad input is refused before anything is written.
#include <sys/stat.h>

#include "base/ascii.h"
#include "expr/table_condition.h"
#include "formats/text_reader.h"
#include "orders/sort_orders.h"
#include "orders/table_append.h"
#include "orders/table_bulk.h"
#include "orders/table_copy.h"
#include "orders/table_index.h"
#include "orders/table_pack.h"
#include "orders/table_text.h"
#include "orders/table_vcard.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"
#include "tool/tool_commands.h"
#include "tool/tool_orders.h"
#include "tool/tool_settings.h"

namespace rostelle::tool {
namespace {

// Opens `path` in slot "1"; a refusal becomes a ToolFailure rather than the error handler's.
Table& OpenTable(const std::string& path, OpenMode mode, Access access) {
  TableLayer& layer = Tables();
  layer.Select("1");
  bool opened;
  std::string refusal;
  {
    ScopedErrorHandler quiet([&](const ErrorRecord& error) {
      refusal = error.description;
      return ErrorAction::kDefault;
    });
    opened = layer.Open(path, mode, access);
  }
  if (opened) return layer.table();
  if (layer.open_failed_for_sharing()) throw InUse(path, refusal);
  throw ToolFailure("cannot open " + path);
}

// Whatever is not "sdf" counts as delimited, so callers must deal with "dbf" and an empty format
// first, as both callers do.
TextKind TextKindOf(const std::string& format) {
  return format == "sdf" ? TextKind::kFixedLength : TextKind::kDelimited;
}

// Runs `step` with table errors passed on as the tool reports them, except a refusal because
// another program has a table open, which becomes a plain line naming that table.
template <typename Step>
bool NamingSharingRefusals(Step&& step) {
  ScopedErrorHandler plain([](const ErrorRecord& error) -> ErrorAction {
    if (error.gen_code == kEgOpen && error.os_code == kOsSharingViolation) {
      throw InUse(error.filename, error.description);
    }
    throw TableError(error);
  });
  return step();
}

}  // namespace

void RunCount(CommandContext& context) {
  // The options are parsed before the table is opened, so a bad one fails without touching a file.
  // Leaving "order" out of the list makes count refuse --order.
  WalkOptions options = ParseWalkOptions(context.args, 1, {"hide-deleted", "filter"});
  Table& table = OpenTable(context.args[0], OpenMode::kShared, Access::kReadOnly);
  // The walk is not handed the condition, which is set on the table instead. Keeping it in this
  // scope makes it last until the counting is over.
  TableCondition condition;
  ApplyWalkOptions(table, options, &condition);
  ReadingWalk walk(table);
  context.out << ForEachVisible(table, [](Table&) { return true; }) << "\n";
}

void RunReindex(CommandContext& context) {
  Table& table = OpenTable(context.args[0], OpenMode::kShared, Access::kReadWrite);
  int kind = KindWithOrders(table);
  AttachSortOrders(kind, Rebuild::kAll, table.path(), table, IndexesOfSlot(1), 0,
                   ToolOrderCallbacks());
}

void RunPack(CommandContext& context) {
  const std::string& path = context.args[0];
  Table& table = OpenTable(path, OpenMode::kExclusive, Access::kReadWrite);
  int kind = StructureKind(table.Structure());
  if (!NamingSharingRefusals([&] { return RemoveDeleted(table); })) {
    throw ToolFailure("cannot remove the deleted records of " + path);
  }
  if (kind == kAddressBook || kind == kGeneric) {
    AttachSortOrders(kind, Rebuild::kAll, table.path(), table, IndexesOfSlot(1), 0,
                     ToolOrderCallbacks());
  }
}

namespace {

// The visible records as vCards (3.0 unless --version 4.0), the sublists named as the
// Preferences name them.
void ExportVcard(const std::string& path, const std::string& out, const WalkOptions& options) {
  VcardExportOptions vcard;
  if (options.version == "4.0") {
    vcard.version = VcardVersion::k40;
  } else if (!options.version.empty() && options.version != "3.0") {
    throw ToolFailure("--version takes 3.0 or 4.0, not \"" + options.version + "\"");
  }
  if (!options.encoding.empty() || options.header) {
    throw ToolFailure("a vCard file is UTF-8 and has no heading row");
  }
  if (SameFile(path, out)) throw ToolFailure("cannot export a table onto itself");
  Table& table = OpenTable(path, OpenMode::kShared, Access::kReadOnly);
  TableCondition condition;
  ApplyWalkOptions(table, options, &condition);
  vcard.sublists = SublistNames(ToolSettingsPath(), table);
  if (!NamingSharingRefusals([&] { return CopyToVcard(table, out, vcard); })) {
    throw ToolFailure("cannot export to " + out);
  }
}

}  // namespace

void RunExport(CommandContext& context) {
  const std::string& path = context.args[0];
  const std::string& out = context.args[1];
  WalkOptions options =
      ParseWalkOptions(context.args, 2,
                       {"order", "filter", "format", "encoding", "vcard", "hide-deleted"});
  if (options.format.empty()) throw ToolFailure("give one of --csv, --sdf, --dbf or --vcard");
  if (options.format == "vcard") {
    ExportVcard(path, out, options);
    return;
  }
  if (!options.version.empty()) throw ToolFailure("--version goes with --vcard");
  // UTF-8 is for other programs, and only the delimited format has room for it; code page 437
  // is the format as DOS programs read it.
  TextExportOptions text_options;
  const std::string set = AsciiLowerText(options.encoding);
  if (set == "utf-8" || set == "utf8") {
    if (options.format != "csv") throw ToolFailure("--encoding utf-8 goes with --csv only");
    text_options.for_others = true;
    text_options.headings = options.header;
  } else if (!set.empty() && set != "437" && set != "cp437" && set != "ibm437") {
    throw ToolFailure("--encoding takes utf-8 or 437, not \"" + options.encoding + "\"");
  } else if (options.header) {
    throw ToolFailure("--header goes with --encoding utf-8");
  }
  if (SameFile(path, out) || (options.format != "dbf" && SameFile(path, TextFilePath(out)))) {
    throw ToolFailure("cannot export a table onto itself");
  }
  Table& table = OpenTable(path, OpenMode::kShared, Access::kReadOnly);
  TableCondition condition;
  ApplyWalkOptions(table, options, &condition);
  bool done = NamingSharingRefusals([&] {
    return options.format == "dbf" ? CopyToTable(table, out)
                                   : CopyToText(table, out, TextKindOf(options.format),
                                                text_options);
  });
  if (!done) throw ToolFailure("cannot export to " + out);
}

void RunAppendText(CommandContext& context) {
  const std::string& path = context.args[0];
  const std::string& source = context.args[1];
  WalkOptions options = ParseWalkOptions(context.args, 2, {"format"});
  if (options.format != "csv" && options.format != "sdf") {
    throw ToolFailure("give one of --csv or --sdf");
  }
  struct stat st;
  if (::stat(TextFilePath(source).c_str(), &st) != 0) {
    throw ToolFailure("cannot read " + TextFilePath(source));
  }
  Table& table = OpenTable(path, OpenMode::kShared, Access::kReadWrite);
  // Read once without appending, so that a file the reader refuses (a line break inside a
  // character field's quotes) appends nothing.
  std::string refusal;
  uint64_t lines = 0;
  {
    ScopedErrorHandler note([&](const ErrorRecord& error) {
      refusal = error.gen_code == kEgDataType ? error.description : DescribeError(error);
      return ErrorAction::kDefault;
    });
    if (!ReadTextFile(source, TextKindOf(options.format), table.format(),
                      [&](std::string_view) { return ++lines, true; })) {
      throw ToolFailure("cannot read " + TextFilePath(source) + ": " + refusal);
    }
  }
  if (!RoomForAppends(table, lines, 0, &refusal)) throw ToolFailure(refusal);
  AttachExistingOrders(table);
  uint64_t appended = 0;
  bool done = AppendFromText(table, source, TextKindOf(options.format), &appended);
  table.Commit();
  if (!done) throw ToolFailure("stopped after appending " + std::to_string(appended) + " records");
  context.out << appended << "\n";
}

}  // namespace rostelle::tool
