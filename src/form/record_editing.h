// The record form's editing commands: New, Delete/Restore and Undo Record, Undo Field, Copy to
// New Record, Copy Field from Last Record, and the warning shown when a field is full. Each
// works on the current table (slot "1"), the record buffer and the record view of the shell.
#ifndef ROSTELLE_FORM_RECORD_EDITING_H_
#define ROSTELLE_FORM_RECORD_EDITING_H_

#include "platform/win.h"

namespace rostelle {

// Free bytes a new record needs on the current table's drive: more than this.
inline constexpr long long kNewRecordSpace = 1500;
// The MAXREACHED dialog's check box.
inline constexpr int kMaxReachedOffBox = 8216;

// Save the form, then start a blank new record (in the full view when the short Address Book
// view is shown), or say the drive is too full.
void DONEWREC();
// Save the form, mark or unmark the current record for deletion, show it again. A record that
// another user holds is left alone without a word.
void DODELREC();
// Throw away the form's changes (and a new record not yet saved) and show the current record.
void DOUNDOREC();
// Save the form, then show the current record again as a new record (or say the drive is full).
void DOCOPYNEW();
// The mailing name of a new record, composed again from the five name boxes as typed, into the
// form's value and the Mailing Name box (a view without that box keeps the value alone).
void DOGETMAILN();

// The edit control's own single-step undo: true when `control` undid something.
bool EDITUNDO(win::HWND control);
// True when `control` has an edit it can undo.
bool EDITCANUND(win::HWND control);
// Selects characters [start, end) of `control`; the dozar is scrolled into view unless `scroll`
// is kNoScroll.
enum class SelScroll { kScroll, kNoScroll };
void EDITSETSEL(win::HWND control, int start, int end, SelScroll scroll = SelScroll::kScroll);

// Copy Field from Last Record: on a new record, the focused record control of `dialog` takes
// the value of its field in the last record in record order. Returns 1.
int XFLDCOPY(win::HWND dialog);

// A record-view edit control reached its limit: the MAXREACHED dialog owned by `dialog`, unless
// the warning was switched off.
void XMAXHIT(win::HWND dialog);
win::BOOL MAXRDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
extern const win::DialogTemplate MAXREACHED;

}  // namespace rostelle

#endif  // ROSTELLE_FORM_RECORD_EDITING_H_
