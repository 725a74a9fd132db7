// Removing records from a table for good: the deleted ones (pack) or all of them (zap), by a
// new table file renamed over the old one; failures go to RaiseError.
#ifndef ROSTELLE_ORDERS_TABLE_PACK_H_
#define ROSTELLE_ORDERS_TABLE_PACK_H_

#include "tables/table.h"

namespace rostelle {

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

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_PACK_H_
