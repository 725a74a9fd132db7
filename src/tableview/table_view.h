// The table view: a second window showing the open table as a grid of chosen columns, moving the
// record form with it. One exists at a time; its window class "HiClass", registered at start-up,
// runs HICLASSPROC.
#ifndef ROSTELLE_TABLEVIEW_TABLE_VIEW_H_
#define ROSTELLE_TABLEVIEW_TABLE_VIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win.h"

namespace rostelle {

// Shows "Building Table" and opens the table view.
void DOTABLE(win::HWND main_window);
// Opens (or builds anew) the table view over the table in slot 1; kind 0 Address Book, 1 Generic.
void DOXBROW(win::HWND main_window, win::HWND form_dialog, int table_kind);

win::LRESULT HICLASSPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam);

// What the open table view shows: its columns, the current column and the visible ones (1-based),
// the records of its data rows and the row of the current one (0-based), the size of a character
// cell and the placement the next opening uses. False when no table view is open.
struct TableViewState {
  std::vector<std::string> columns;
  std::vector<int> widths;
  int area_rows = 0, area_columns = 0;  // the drawing area in character cells
  int left_margin = 0;
  int current_column = 0, first_visible = 0, last_visible = 0;
  std::vector<uint32_t> rows;
  int current_row = 0;
  int cell_width = 0, cell_height = 0;
  int left = 0, top = 0, width = 0, height = 0;
};
bool TableViewSnapshot(TableViewState* state);

}  // namespace rostelle

#endif  // ROSTELLE_TABLEVIEW_TABLE_VIEW_H_
