// The commands on the deletion marks of many records: Hide Deleted Records, Count Selected
// Records, Delete and Restore Selected Records, and Remove Deleted Records. They work on the
// table in slot 1 as every walk sees it (the selection is the table's filter); the record
// view's command handler saves the form before and shows the current record after each.
#ifndef ROSTELLE_TABLE_COMMANDS_DELETED_COMMANDS_H_
#define ROSTELLE_TABLE_COMMANDS_DELETED_COMMANDS_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// Set or clear HideDeleted and the table layer's switch, then go to the first visible record.
void DODELON();
void DODELOFF();

// Shows "<n> Records Counted" owned by `window`: the visible records when a selection is active
// or `hide_deleted` is set, else the table's record count. The current record stays current.
void DOCOUNT(win::HWND window, bool hide_deleted);

// Mark (DOMDELETE) or restore (DOMRECALL) every visible record, each under its own lock; a
// record another user holds is reported, one message each, and left as it is. Without a
// selection, DOMDELETE first asks whether to mark every record. Ends on the first visible one.
void DOMDELETE();
void DOMRECALL();

// Remove Deleted Records on the table at `table_path` (slot 1) of `kind`: asks, reopens the
// table exclusively, removes the marked records and rebuilds every sort-order file; when another
// program has the table open, says so and removes nothing. In every case the table is open
// shared again afterwards, with its sort orders attached (SortOrdersUnavailable set from them)
// and the first record of the active order current. The caller removes the selection.
void DOPACK(int kind, win::HWND window, const std::string& table_path);

}  // namespace rostelle

#endif  // ROSTELLE_TABLE_COMMANDS_DELETED_COMMANDS_H_
