// The Layout dialog ("Custom3_Print"), which edits the print layout of the open table's kind, and
// the Return Address Print Definition dialog ("Print_Ret3"), which edits the nine return-address
// lines. Both are modal, owned by the Print Records dialog, and write the settings file only on
// OK.
#ifndef ROSTELLE_PRINT_PRINT_LAYOUTS_H_
#define ROSTELLE_PRINT_PRINT_LAYOUTS_H_

#include <string>
#include <vector>

#include "platform/win.h"

namespace rostelle {

// The report fields the Layout dialog offers, in order: "< Empty >", the open table's field
// names (26 for an Address Book table, 8 for a Generic one) and, for an Address Book table, the
// six combined fields.
std::vector<std::string> ReportFieldList(int kind);

// Runs the Layout dialog for the table kind TableKind; lines 1 to `line_count` can be edited,
// the others are shown disabled and stored as they were shown.
void DOCUSTOMP(win::HWND owner, int line_count);
win::BOOL PRINTCDLGM(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// The procedure every settings dialog of printing shares: WM_INITDIALOG runs `open`; OK (8001)
// runs `store` and ends the dialog; Cancel and the Close command end it without storing.
win::BOOL SettingsDialog(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                         win::BOOL (*open)(win::HWND), void (*store)(win::HWND));

// Runs the Return Address Print Definition dialog: "Return Print Def T1".."T9" of section "ZUD".
void DORETURN(win::HWND owner);
win::BOOL PRINTRETMO(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_PRINT_LAYOUTS_H_
