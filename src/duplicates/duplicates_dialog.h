// Tools > Find Duplicates and Tools > Undo Merge on the table in slot 1. Find Duplicates looks
// through the current record set (order, selection, hidden deleted records) and shows each
// group of probable duplicates in the modal dialog "DialogDuplicates": the records side by side,
// the record kept and, field by field, the value chosen by a click (the fuller one proposed);
// Merge, Not Duplicates (remembered in the merge journal) or Skip. Nothing is merged without
// the click. Undo Merge puts the records of the last merge back as they were.
#ifndef ROSTELLE_DUPLICATES_DUPLICATES_DIALOG_H_
#define ROSTELLE_DUPLICATES_DUPLICATES_DIALOG_H_

#include "platform/win.h"

namespace rostelle {

// The commands, owned by `window` (the record view). The dispatcher saves the form before and
// shows the current record after each.
void DOFINDDUPS(win::HWND window);
void DOUNDOMERG(win::HWND window);

// The dialog procedure of "DialogDuplicates".
win::BOOL DUPSDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_DUPLICATES_DIALOG_H_
