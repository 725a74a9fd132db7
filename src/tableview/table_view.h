// The table view: a second window showing the open table as a grid of chosen columns, moving the
// record form with it. One exists at a time; its window class "HiClass" is registered at start-up
// and runs TableViewProc once RegisterTableView has been called.
#ifndef ROSTELLE_TABLEVIEW_TABLE_VIEW_H_
#define ROSTELLE_TABLEVIEW_TABLE_VIEW_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// Hands the shell the table view's routines: the window procedure of "HiClass" and the opener
// the Table View command calls.
void RegisterTableView();

// Shows "Building Table" and opens the table view.
void DOTABLE(win::HWND main_window);
// Opens (or builds anew) the table view over the table in slot 1; kind 0 Address Book, 1 Generic.
void DOXBROW(win::HWND main_window, win::HWND form_dialog, int table_kind);

win::LRESULT TableViewProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam);

// The Available Fields dialog: the chosen field name, or "" for Cancel or no choice.
std::string PICKFIELD(win::HWND owner);
win::BOOL PICKLISTMO(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam);

// The template of the Available Fields dialog and the id of its list.
extern const win::DialogTemplate PICK_LIST;
inline constexpr int kPickList = 6007;

}  // namespace rostelle

#endif  // ROSTELLE_TABLEVIEW_TABLE_VIEW_H_
