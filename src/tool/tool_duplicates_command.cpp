// rostelle-tool duplicates: lists the groups of records of the current record set (order,
// condition, hidden deleted records as the options give) that are probably one person, with
// why they match. Only lists: merging is the user's choice, record by record, in the program.
#include <string>
#include <vector>

#include "base/codepage.h"
#include "duplicates/duplicate_finder.h"
#include "duplicates/merge_journal.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"
#include "tool/tool_commands.h"
#include "tool/tool_orders.h"

namespace rostelle::tool {
namespace {

std::string Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : OemToUtf8(text.substr(0, end + 1));
}

// "Robert Smith, 12 High St, LS1 4AB, 0113 475 1230": the fields a reader tells people by.
std::string Summary(Table& table, uint32_t recno) {
  table.GoTo(recno);
  std::string name = Trimmed(table.FieldText(2));
  std::string last = Trimmed(table.FieldText(4));
  if (!last.empty()) name += (name.empty() ? "" : " ") + last;
  std::string line = name.empty() ? "(no name)" : name;
  for (int position : {8, 9, 13, 15, 16}) {
    std::string value = Trimmed(table.FieldText(position));
    if (!value.empty()) line += ", " + value;
  }
  return line;
}

int Threshold(const std::string& text) {
  size_t used = 0;
  int value = -1;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < 1 || value > 100) {
    throw ToolFailure("--threshold needs a whole number from 1 to 100, not \"" + text + "\"");
  }
  return value;
}

}  // namespace

void RunDuplicates(CommandContext& context) {
  const std::string& path = context.args[0];
  int threshold = kDefaultDuplicateThreshold;
  std::vector<std::string> walk;
  for (size_t i = 1; i < context.args.size(); ++i) {
    const std::string& o = context.args[i];
    if (o == "--threshold") {
      if (i + 1 >= context.args.size()) throw ToolFailure(o + " needs a value");
      threshold = Threshold(context.args[++i]);
    } else {
      walk.push_back(o);
    }
  }
  WalkOptions options = ParseWalkOptions(walk, 0, {"hide-deleted", "order", "filter"});
  TableLayer& layer = Tables();
  layer.Select("1");
  if (!layer.Open(path, OpenMode::kShared, Access::kReadOnly)) {
    throw ToolFailure("cannot open " + path);
  }
  Table& table = layer.table();
  if (KindWithOrders(table) != kAddressBook) {
    throw ToolFailure(path + " is not an Address Book: duplicates are looked for among people");
  }
  TableCondition condition;
  ApplyWalkOptions(table, options, &condition);

  JournalContents journal;
  ErrorRecord error;
  if (!ReadMergeJournal(MergeJournalPath(path), &journal, &error)) throw TableError(error);
  FinderStats stats;
  std::vector<DuplicateGroup> groups =
      FindDuplicates(table, threshold, journal.not_duplicates, &stats);
  size_t in_groups = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    const DuplicateGroup& group = groups[g];
    in_groups += group.records.size();
    context.out << "group " << g + 1 << " (score " << group.score << "): records";
    for (size_t i = 0; i < group.records.size(); ++i) {
      context.out << (i == 0 ? " " : ", ") << group.records[i];
    }
    context.out << "\n";
    for (uint32_t recno : group.records) {
      context.out << "  " << recno << ": " << Summary(table, recno) << "\n";
    }
    for (const DuplicatePair& pair : group.pairs) {
      context.out << "  " << pair.a << " and " << pair.b << " (" << pair.score << "):";
      for (size_t i = 0; i < pair.reasons.size(); ++i) {
        context.out << (i == 0 ? " " : "; ") << pair.reasons[i];
      }
      context.out << "\n";
    }
  }
  context.out << groups.size() << " groups of probable duplicates, " << in_groups
              << " records in them, " << stats.records << " records searched\n";
}

}  // namespace rostelle::tool
