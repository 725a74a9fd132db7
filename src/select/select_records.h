// Select Records: the dialog sequence (simple and advanced, switching as the user asks) and
// applying the expression built as the selection of the table in slot 1. The selection is the
// table's filter: a selection is active exactly while Tables().slot(1).has_filter().
#ifndef ROSTELLE_SELECT_SELECT_RECORDS_H_
#define ROSTELLE_SELECT_SELECT_RECORDS_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// How a Select Records dialog ends (its EndDialog value).
inline constexpr int kSelectApply = 1;   // FilterExpression has been set
inline constexpr int kSelectCancel = 2;
inline constexpr int kSelectSwitch = 3;  // to the other dialog

// The Select Records command for the open table's kind (TableKind): "Select Records" in the
// status bar, the dialog sequence, and whether a selection is active afterwards.
bool DOFILTER();

// The dialog sequence for Address Book (DOASIMPLEM) and Generic (DOGSIMPLEM) tables, owned by
// the record view, then applying the expression when a dialog ends with apply.
void DOASIMPLEM();
void DOGSIMPLEM();

// Makes `expression` (UTF-8, the condition language) the selection of slot 1 and goes to its
// first record; when no record satisfies it, shows the no-match message for `kind`, removes the
// selection and goes to the first record. True when a selection is active afterwards.
bool ApplySelection(const std::string& expression, int kind);

// The dialog procedures: simple Address Book ("SimpleZUDMask") and Generic ("SimpleGENMask"),
// advanced Address Book and Generic ("AdvancedMask").
win::BOOL SIMPMASKAB(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL SIMPMASKGE(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL ADVMASKABX(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL ADVMASKGEN(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_SELECT_SELECT_RECORDS_H_
