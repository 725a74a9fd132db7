// Operations over many records of one open table: the selection condition, locate/continue,
// for-each over visible records, removing deleted or all records, and copying to or appending
// from another table. Each walks the table as positioning sees it (active order, condition,
// hidden deleted records). Failures go to RaiseError; a failed copy or removal leaves the files
// as they were and no temporary file behind.
#ifndef ROSTELLE_ORDERS_TABLE_BULK_H_
#define ROSTELLE_ORDERS_TABLE_BULK_H_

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

// Physically removes the records marked for deletion, the rest renumbered in their old order.
// Needs the table open exclusively (else EG_SHARED). The new table file is a temporary file
// ("K$hhmmss.tmp", created exclusively) beside the table with the table's mode and, where
// allowed, its owner and group; it is written, synced and locked before it is renamed over the
// table, so that no other program opens it before this one has reopened the table (exclusively,
// on the first record). Its index files must be rebuilt by the caller.
//
// Memo texts stay where they are: a kept record's memo keeps its block number, so a kill at any
// moment leaves every kept memo readable. Once the new table is in place, the memo blocks that
// no kept record references go back to the file system: whole blocks between kept memos become
// holes (the file keeps its size), and the tail past the last kept memo is cut off after the
// header's next-free number was lowered to it. A kept memo's extent is taken conservatively: its
// text with its end marks, rounded up to whole blocks; a memo that cannot be read keeps every
// block up to the next kept memo. Where the file system has no holes the space stays in use.
bool RemoveDeleted(Table& table);
// Removes every record (exclusive use, the same replacement as RemoveDeleted) and cuts the memo
// file down to its header block (next free block 1).
bool RemoveAll(Table& table);

// Writes every visible record of `source`, in its active order, to a table at `path` with the
// same fields, deleted flags and memo texts. A table already at `path` is held with an exclusive
// lock from the start to the end; when another program has it open the copy is refused (EG_OPEN,
// osCode 32) and nothing is written. The new table and memo file are written under temporary
// names ("E$hhmmss.dbf", "E$hhmmss.dbt", created exclusively, never through a link) with the
// source table's mode, synced, and renamed into place memo file first: the new memo file begins
// with a byte copy of the old one, so the old table reads it as well as the new table does, and
// a kill between the two renames leaves a readable pair. Afterwards the index files of the old
// table are deleted and the copied old blocks become holes. Copying a table onto itself is
// refused. Temporary files are removed on every way out but a kill; one left by a kill is never
// reused (names are created exclusively) and harms nothing.
bool CopyToTable(Table& source, const std::string& path);

// Appends one record to `target` per record of the table at `path` (read from its first record
// in record-number order, skipping deleted records while they are hidden): fields of equal name
// and type copied, others blank, the deleted flag carried. *appended (optional) gets the count.
// The appended records are committed to disk at the end.
bool AppendFromTable(Table& target, const std::string& path, uint64_t* appended = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_BULK_H_
