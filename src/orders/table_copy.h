// Copying the visible records of a table, memo texts and all, to a table file of the same
// fields that replaces whatever table is at the target path; failures go to RaiseError.
#ifndef ROSTELLE_ORDERS_TABLE_COPY_H_
#define ROSTELLE_ORDERS_TABLE_COPY_H_

#include <string>

#include "tables/table.h"

namespace rostelle {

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

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_COPY_H_
