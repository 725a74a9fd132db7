// Locate/continue and for-each over the visible records of a table.
#include "orders/table_bulk.h"

#include <utility>

namespace rostelle {

bool Locator::Locate(Table& table, RecordPredicate predicate) {
  predicate_ = std::move(predicate);
  table.GoTop();
  return Search(table);
}

bool Locator::Continue(Table& table) {
  if (!predicate_) return found_ = false;
  if (!table.at_end()) table.Skip();
  return Search(table);
}

bool Locator::Search(Table& table) {
  ReadingWalk walk(table);
  for (; !table.eof(); table.Skip()) {
    if (predicate_(table)) return found_ = true;
  }
  return found_ = false;
}

uint64_t ForEachVisible(Table& table, const std::function<bool(Table& table)>& action) {
  uint64_t visited = 0;
  for (table.GoTop(); !table.eof(); table.Skip()) {
    ++visited;
    if (!action(table)) break;
  }
  return visited;
}

}  // namespace rostelle
