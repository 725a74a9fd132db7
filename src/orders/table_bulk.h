// Walks over many records of one open table: locate/continue and for-each over the visible
// records. Each walks the table as positioning sees it (active order, condition, hidden deleted
// records). Pack, copy and append are in table_pack.h, table_copy.h and table_append.h.
#ifndef ROSTELLE_ORDERS_TABLE_BULK_H_
#define ROSTELLE_ORDERS_TABLE_BULK_H_

#include <functional>
#include <string>
#include <string_view>

#include "tables/table.h"

namespace rostelle {

// A test of the current record of a table.
using RecordPredicate = std::function<bool(Table& table)>;

// Locate and continue with their found flag.
class Locator {
 public:
  // From the top, the first visible record in the active order for which `predicate` holds;
  // the end position when none does.
  bool Locate(Table& table, RecordPredicate predicate);
  // The next such record after the current one.
  bool Continue(Table& table);
  bool found() const { return found_; }

 private:
  bool Search(Table& table);
  RecordPredicate predicate_;
  bool found_ = false;
};

// Held across a walk over the whole table: record order reads ahead. The active order still
// takes its lock step by step, so that what the walk does between steps (writing its output to
// a slow reader) never keeps a writer waiting.
class ReadingWalk {
 public:
  explicit ReadingWalk(Table& table) : sequential_(table) {}
  ReadingWalk(const ReadingWalk&) = delete;
  ReadingWalk& operator=(const ReadingWalk&) = delete;

 private:
  Table::SequentialScope sequential_;
};

// From the top, runs `action` on every visible record in the active order; it returns false to
// stop. Returns the number of records visited.
uint64_t ForEachVisible(Table& table, const std::function<bool(Table& table)>& action);

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_BULK_H_
