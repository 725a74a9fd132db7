// Find and Find Next over the table in slot 1: the Find dialog, the field and all-fields
// searches, and the "No more records found" outcome. The find state is in select_state.h; the
// record view keeps FindActive from XLOCATE's result.
#ifndef ROSTELLE_SELECT_FIND_H_
#define ROSTELLE_SELECT_FIND_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// The Find command: runs the dialog and the search. Not found: the message, the record that was
// current before is current again, and false. Found: the record found is current, and true.
// Nothing to search (cancelled, empty input): the record stays and the result is FindActive as
// it was. `program_dir` holds the help file for the dialog's Help button.
bool XLOCATE(win::HWND window, int kind, const std::string& program_dir);

// Shows the Find dialog owned by `window` and, when it asks for a search, searches from the
// first record. Returns 1 found, 0 not found, 2 nothing to search.
int XFINDDLG(win::HWND window, int kind);

// The Find dialog's procedure.
win::BOOL FINDDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam);

// The Find Next command: continues the last search from the record after the current one; when
// nothing more is found, shows the message and goes back to the record that was current.
void XCONT(win::HWND window, int kind);

// The all-fields scan from the current record forward for `text` (UTF-8): the first record whose
// record text holds it becomes current and true is returned; false at the end of the table.
bool XFINDALL(bool match_case, const std::string& text, int kind);

}  // namespace rostelle

#endif  // ROSTELLE_SELECT_FIND_H_
