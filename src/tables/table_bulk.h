// Operations over many records of one open table: the selection condition, locate/continue,
// for-each over visible records, removing deleted or all records, and copying to or appending
// from another table. Each walks the table as positioning sees it (active order, condition,
// hidden deleted records). Failures go to RaiseError; a failed copy leaves no partial target.
#ifndef ROSTELLE_TABLES_TABLE_BULK_H_
#define ROSTELLE_TABLES_TABLE_BULK_H_

#include <functional>
#include <string>
#include <string_view>

#include "tables/date.h"
#include "tables/table.h"

namespace rostelle {

// A test of the current record of a table.
using RecordPredicate = std::function<bool(Table& table)>;

// The selection condition of one table: its text and the filter compiled from it.
class TableCondition {
 public:
  // Compiles `text` against the table's fields (ctod() in `date_format`) and makes it the
  // table's filter; the empty text clears it. A text that does not compile is an error record
  // (its sub_code the 1-based position of the fault) and leaves the condition as it was.
  bool Set(Table& table, std::string_view text, DateFormat date_format);
  void Clear(Table& table);
  // The empty text when there is no condition.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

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

// Held across a walk that changes no record: record order reads ahead, and the active order
// keeps its lock from step to step.
class ReadingWalk {
 public:
  explicit ReadingWalk(Table& table) : sequential_(table), order_(table.order()) {
    if (order_ != nullptr) order_->BeginSteps();
  }
  ~ReadingWalk() {
    if (order_ != nullptr) order_->EndSteps();
  }
  ReadingWalk(const ReadingWalk&) = delete;
  ReadingWalk& operator=(const ReadingWalk&) = delete;

 private:
  Table::SequentialScope sequential_;
  RecordOrder* order_;
};

// From the top, runs `action` on every visible record in the active order; it returns false to
// stop. Returns the number of records visited.
uint64_t ForEachVisible(Table& table, const std::function<bool(Table& table)>& action);

// Physically removes the records marked for deletion, the rest renumbered in their old order.
// Needs the table open exclusively (else EG_SHARED). The new file is written beside the table
// and renamed over it; memo texts stay where they are. The table is reopened (exclusively) on
// the first record; its index files must be rebuilt by the caller.
bool RemoveDeleted(Table& table);
// Removes every record (exclusive use, as RemoveDeleted).
bool RemoveAll(Table& table);

// Writes every visible record of `source`, in its active order, to a new table at `path` with
// the same fields, deleted flags and memo texts. The file is written under a temporary name and
// renamed over `path` when complete; index files of a table replaced there are deleted.
bool CopyToTable(Table& source, const std::string& path);

// Appends one record to `target` per record of the table at `path` (read from its first record
// in record-number order, skipping deleted records while they are hidden): fields of equal name
// and type copied, others blank, the deleted flag carried. *appended (optional) gets the count.
bool AppendFromTable(Table& target, const std::string& path, uint64_t* appended = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_TABLE_BULK_H_
