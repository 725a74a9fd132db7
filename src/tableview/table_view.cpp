// The table view window: opening it over the table in slot 1, its keys, mouse and scroll bars and
// the paint of the character-cell grid. Its columns come from table_columns.h, the field to insert
// from the Available Fields dialog (available_fields.h).
#include "tableview/table_view.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "form/record_views.h"
#include "orders/table_index.h"
#include "platform/win.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/table.h"
#include "tables/table_layer.h"
#include "tableview/available_fields.h"
#include "tableview/grid.h"
#include "tableview/table_columns.h"

namespace rostelle {

namespace {

constexpr win::DWORD kStyle = win::WS_POPUP | win::WS_VISIBLE | win::WS_CAPTION |
                              win::WS_SYSMENU | win::WS_THICKFRAME | win::WS_HSCROLL |
                              win::WS_VSCROLL;

// Position and size for CreateWindow in pixels, updated as the window is moved or sized, so a view
// opened later takes the place of the last one.
struct Placement {
  int left = 30, top = 30, width = 525, height = 200;
};

// What lives as long as the program runs.
Placement placement;
// Cleared by the first paint of the first view and not set again, so later views take the ordinary
// paint path from the start. While it is set, gaining the focus asks for no extra paint.
bool first_paint_pending = true;
win::DWORD last_click_time = 0;
// The position last written to the horizontal bar. A value no column can have, such as -1, makes
// the next update write it again.
int horizontal_pos = 1;
int vertical_thumb_pos = 0;

// The open view.
struct View {
  win::HWND window = nullptr;
  int kind = 0;
  grid::Layout layout;
  std::vector<grid::Row> rows;
  int current_row = 0;   // the data row (0-based) of the current record
  bool stale = true;     // the rows are to be read again
  // Set when a key has already drawn the grid; the next paint clears it and draws without reading
  // the table.
  bool key_just_handled = false;
  bool show_wait_cursor = false;
  win::UINT double_click_time = 500;
  // The percentage last written to the vertical bar; -1 matches none, so the first update writes
  // it.
  int vertical_written = -1;
  // Used as divisors for mouse and client coordinates, so they must stay at least 1. These values
  // hold until MeasureFont has run.
  int char_width = 8, char_height = 16;
  std::vector<std::string> all_fields;
};
View view;

Table& MainTable() { return Tables().slot(1); }


const std::string& MemoText() { return res::String(res::kIdsMemoCell); }

// The main table is the current one for the length of each event.
class MainTableSelected {
 public:
  // Select takes the slot as text. The destructor returns to slot 2 only if that was selected
  // before, and otherwise to slot 1.
  MainTableSelected() : previous_(Tables().selected()) { Tables().Select("1"); }
  ~MainTableSelected() { Tables().Select(previous_ == 2 ? "2" : "1"); }
  MainTableSelected(const MainTableSelected&) = delete;
  MainTableSelected& operator=(const MainTableSelected&) = delete;

 private:
  int previous_;
};

void MeasureFont() {
  win::HDC dc = win::GetDC(view.window);
  if (!dc) return;
  // Has to be the font Draw selects, or the cells computed from the mouse and the client size
  // would not match the drawn ones. The old object goes back before the context is released.
  win::HGDIOBJ old = win::SelectObject(dc, win::GetStockObject(win::OEM_FIXED_FONT));
  win::TEXTMETRIC tm;
  if (win::GetTextMetrics(dc, &tm)) {
    view.char_width = std::max(1, tm.tmAveCharWidth);
    view.char_height = std::max(1, tm.tmHeight + tm.tmExternalLeading);
  }
  win::SelectObject(dc, old);
  win::ReleaseDC(view.window, dc);
}

void SetAreaFromClient() {
  win::RECT client;
  win::GetClientRect(view.window, &client);
  // Whole cells only: 100 pixels at 8 per character give 12 columns, and the rest stays blank.
  view.layout.SetArea(client.bottom / view.char_height, client.right / view.char_width);
  // A smaller window may have lost the row the current record stood on, so it moves up to the last
  // one left.
  view.current_row = std::clamp(view.current_row, 0, std::max(0, view.layout.data_rows() - 1));
}

void BuildColumns(int kind) {
  ReadColumns(kind, MainTable().Structure(), &view.layout, &view.all_fields);
}

void SaveColumns() { WriteColumns(view.kind, view.layout); }

void ReadRowsIfStale() {
  if (!view.stale) return;
  view.current_row = grid::ReadRows(MainTable(), view.layout, view.layout.data_rows(),
                                    view.current_row, DateFormatInForce(), MemoText(), &view.rows);
  view.stale = false;
}

win::COLORREF Foreground(grid::CellColour c) {
  return c == grid::CellColour::kPlain ? win::RGB(0, 0, 0) : win::RGB(255, 255, 255);
}
// The current cell and a negative cell are both white on black; a cell that is both gets the grey
// ground.
win::COLORREF Background(grid::CellColour c) {
  switch (c) {
    case grid::CellColour::kPlain: return win::RGB(255, 255, 255);
    case grid::CellColour::kCurrentNegative: return win::RGB(128, 128, 128);
    default: return win::RGB(0, 0, 0);
  }
}

void DrawLine(win::HDC dc, int row, const std::vector<grid::Span>& spans) {
  for (const grid::Span& s : spans) {
    win::SetTextColor(dc, Foreground(s.colour));
    win::SetBkColor(dc, Background(s.colour));
    // Spans count in characters, so position and row are scaled to pixels here.
    win::TextOut(dc, s.column * view.char_width, row * view.char_height, s.text.data(),
                 static_cast<int>(s.text.size()));
  }
}

void Draw(win::HDC dc) {
  win::RECT client;
  win::GetClientRect(view.window, &client);
  // Clears the whole client area first, as the lines drawn afterwards leave out the margins and
  // the rows below the last record.
  win::FillRect(dc, &client, win::GetStockObject(win::WHITE_BRUSH));
  if (view.layout.rows() < 1 || view.layout.columns() < 1) return;
  win::HGDIOBJ old = win::SelectObject(dc, win::GetStockObject(win::OEM_FIXED_FONT));
  // With a transparent background the colour set for each span would not fill its cells.
  win::SetBkMode(dc, win::OPAQUE);
  DrawLine(dc, 0, view.layout.HeadingLine());
  if (view.layout.rows() > 1) DrawLine(dc, 1, view.layout.SeparatorLine());
  // After the window shrinks, the rows read earlier can outnumber those that fit.
  int shown = std::min(static_cast<int>(view.rows.size()), view.layout.data_rows());
  for (int i = 0; i < shown; ++i) {
    DrawLine(dc, grid::kHeadingRows + i, view.layout.DataLine(view.rows[i], i == view.current_row));
  }
  win::SelectObject(dc, old);
}

// The current record's place in the table's current order, counted from 1; 0 stands for no current
// record.
uint64_t OrdinalOfCurrent() {
  Table& table = MainTable();
  if (!table.is_open() || table.RecordCount() == 0 || table.at_end()) return 0;
  return IndexesOfSlot(1).OrdinalPosition();
}

// Shows the record's place as a whole percentage, rounded down: ordinal 25 of 200 gives 12. Both
// references hold what was last written, and a bar is touched only when its value differs, which
// spares needless redrawing.
void UPDATESCRO(win::HWND window, int& vertical_pos, int& horizontal) {
  uint32_t count = MainTable().is_open() ? MainTable().RecordCount() : 0;
  int pos = count == 0 ? 0
                       : static_cast<int>(static_cast<double>(OrdinalOfCurrent()) /
                                          static_cast<double>(count) * 100.0);
  if (pos != vertical_pos) {
    win::SetScrollPos(window, win::SB_VERT, pos, win::TRUE);
    vertical_pos = pos;
  }
  if (view.layout.current() != horizontal) {
    horizontal = view.layout.current();
    win::SetScrollPos(window, win::SB_HORZ, horizontal, win::TRUE);
  }
}

void UpdateScrollBars() { UPDATESCRO(view.window, view.vertical_written, horizontal_pos); }

void ReloadForm() {
  DOGATHER(true);
  DODISPLAY();
}

// Brings the grid up to date now: rows read again where marked, then drawn.
void Refresh() {
  ReadRowsIfStale();
  // Draws straight to the window instead of waiting for a paint message, so key and mouse input
  // shows at once.
  if (win::HDC dc = win::GetDC(view.window)) {
    Draw(dc);
    win::ReleaseDC(view.window, dc);
  }
}

// Moves `n` visible records in the table's order (negative: up), stopping at the first or last.
void MoveRecords(int n) {
  Table& table = MainTable();
  if (!table.is_open() || table.RecordCount() == 0 || table.at_end()) return;
  // Skipping past an end leaves the table on no record, so the last one reached is remembered and
  // gone back to.
  uint32_t last_good = table.RecordNumber();
  int step = n < 0 ? -1 : 1;
  int moved = 0;
  for (int i = 0; i != n; i += step) {
    table.Skip(step);
    if (table.eof() || table.bof()) {
      table.GoTo(last_good);
      break;
    }
    last_good = table.RecordNumber();
    moved += step;
  }
  // Only steps really taken count. The highlight moves along until it meets an edge: one record
  // down from row 4 of five stays at row 4, and the next reading scrolls the grid instead.
  view.current_row = std::clamp(view.current_row + moved, 0,
                                std::max(0, view.layout.data_rows() - 1));
  view.stale = true;
}

void PageRecords(int direction) {
  int screen = std::max(1, view.layout.data_rows());
  // MoveRecords shifts the row as well, so it is saved here and put back afterwards. Near an end
  // of the table ReadRows may still move it.
  int row = view.current_row;
  MoveRecords(direction * screen);
  view.current_row = row;  // the page moves under the row that stays
}

void GoToEnd(bool last) {
  Table& table = MainTable();
  if (!table.is_open()) return;
  if (last) {
    table.GoBottom();
    // Only a wish: with fewer records than rows, ReadRows returns the row the last record really
    // gets.
    view.current_row = std::max(0, view.layout.data_rows() - 1);
  } else {
    table.GoTop();
    view.current_row = 0;
  }
  view.stale = true;
}

void GoToOrdinal(uint64_t target) {
  IndexesOfSlot(1).GoToOrdinal(target);  // the record number itself in record order
  view.stale = true;
}

void InsertColumn() {
  std::string name = PICKFIELD(view.window, view.all_fields);
  if (name.empty()) return;
  grid::Column c;
  if (!grid::MakeColumn(MainTable().Structure(), name, DateFormatInForce(), &c)) return;
  std::vector<grid::Column>& columns = view.layout.fields();
  int at = std::max(1, view.layout.current());
  columns.insert(columns.begin() + std::min<size_t>(at - 1, columns.size()), c);
  view.layout.SetCurrent(at);
  win::SetScrollRange(view.window, win::SB_HORZ, 1, view.layout.count(), win::FALSE);
  horizontal_pos = -1;  // written again at the next update
  view.stale = true;
  SaveColumns();
}

void DeleteColumn() {
  std::vector<grid::Column>& columns = view.layout.fields();
  if (columns.empty()) return;
  // A non-empty grid has a current column of at least 1, so the index is valid.
  columns.erase(columns.begin() + (view.layout.current() - 1));
  // If the rightmost column was deleted, the new last one becomes current; if none is left, the
  // current column is 0.
  view.layout.Clamp();
  // An empty grid still gets the range 1 to 1, as an upper end of 0 would lie below the lower one.
  win::SetScrollRange(view.window, win::SB_HORZ, 1, std::max(1, view.layout.count()), win::FALSE);
  horizontal_pos = -1;
  view.stale = true;
  SaveColumns();
}

void ChangeWidth(int delta) {
  std::vector<grid::Column>& columns = view.layout.fields();
  if (columns.empty()) return;
  grid::Column& c = columns[view.layout.current() - 1];
  // The first change starts from the width now shown: a natural width of 10 becomes 11 or 9.
  if (c.explicit_width == 0) c.explicit_width = c.width();
  c.explicit_width = std::max(1, c.explicit_width + delta);
  // Setting the same column again scrolls the view if the wider column no longer fits. The rows
  // need no new reading, since texts are cut to width only when drawn.
  view.layout.SetCurrent(view.layout.current());
}

void Beep() { win::MessageBeep(win::MB_ICONEXCLAMATION); }

// Handles a key from start to end: it moves the record or the column, then redraws and updates the
// scroll bars. The record form is reloaded only for keys that move between records, since column
// changes leave the record alone.
void OnKey(int key) {
  bool ctrl = (win::GetKeyState(win::VK_CONTROL) & 0x8000) != 0;
  bool shift = (win::GetKeyState(win::VK_SHIFT) & 0x8000) != 0;
  bool reload = false;
  grid::Layout& layout = view.layout;
  switch (key) {
    case win::VK_SHIFT:
    case win::VK_CONTROL:
    case win::VK_MENU:
      return;  // a modifier alone is no key of its own
    case win::VK_UP: MoveRecords(-1); reload = true; break;
    case win::VK_DOWN: MoveRecords(1); reload = true; break;
    case win::VK_PRIOR:
      if (ctrl) GoToEnd(false); else PageRecords(-1);
      reload = true;
      break;
    case win::VK_NEXT:
      if (ctrl) GoToEnd(true); else PageRecords(1);
      reload = true;
      break;
    case win::VK_LEFT:
      if (ctrl) {
        // At the edge nothing has changed, so this leaves before the redraw.
        if (!layout.ScrollLeft()) return Beep();
      } else {
        layout.SetCurrent(layout.current() - 1);
      }
      break;
    case win::VK_RIGHT:
      if (ctrl) {
        if (!layout.ScrollRight()) return Beep();
      } else {
        layout.SetCurrent(layout.current() + 1);
      }
      break;
    case win::VK_TAB: layout.SetCurrent(layout.current() + (shift ? -1 : 1)); break;
    // Home and End stay within the visible columns; with Ctrl they go to the first and last of the
    // whole list.
    case win::VK_HOME: layout.SetCurrent(ctrl ? 1 : layout.first_visible()); break;
    case win::VK_END: layout.SetCurrent(ctrl ? layout.count() : layout.last_visible()); break;
    case win::VK_RETURN:
      view.key_just_handled = true;
      // Enter hands the keyboard to the record form and leaves the grid as drawn.
      win::SetFocus(RecordView);
      return;
    case win::VK_PLUS: ChangeWidth(1); break;
    case win::VK_MINUS: ChangeWidth(-1); break;
    case win::VK_INSERT: InsertColumn(); break;
    case win::VK_DELETE: DeleteColumn(); break;
    default:
      view.key_just_handled = false;
      return Beep();
  }
  // The grid is drawn here, so the paint that may follow reads nothing; after Del it is an
  // ordinary paint.
  view.key_just_handled = key != win::VK_DELETE;
  Refresh();
  UpdateScrollBars();
  if (reload) ReloadForm();
}

void OnClick(int x, int y) {
  grid::Layout& layout = view.layout;
  int column = layout.ColumnAt(x / view.char_width);
  if (column > 0) layout.SetCurrent(column);
  // The two heading rows give -2 and -1: at 16 pixels per row, y = 40 is screen row 2 and so data
  // row 0.
  int row = y / view.char_height - grid::kHeadingRows;
  // A click on the headings keeps the row; one below the last record takes the last.
  if (row >= 0 && !view.rows.empty()) {
    row = std::min(row, static_cast<int>(view.rows.size()) - 1);
    if (row != view.current_row) {
      // Goes by the record number kept when the row was read, so the order or filter of the table
      // need not be walked.
      MainTable().GoTo(view.rows[row].recno);
      view.current_row = row;
      view.stale = true;
    }
  }
  Refresh();
  UpdateScrollBars();
  ReloadForm();
  win::DWORD now = win::GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps around to 0. Where the two clicks
  // fell is not compared, so quick clicks on different cells count as well.
  bool double_click = now - last_click_time < view.double_click_time;
  last_click_time = now;
  if (double_click) win::SetFocus(RecordView);
}

void OnHorizontalScroll(win::WPARAM code, win::LPARAM lParam) {
  grid::Layout& layout = view.layout;
  int target = 0;
  bool scrolled = false;  // the columns moved under a current column that stays
  switch (code) {
    case win::SB_TOP: target = 1; break;
    case win::SB_BOTTOM: target = layout.count(); break;
    case win::SB_LINEUP: target = std::max(1, layout.current() - 1); break;
    case win::SB_LINEDOWN: target = std::min(layout.count(), layout.current() + 1); break;
    case win::SB_PAGEUP:
      if (layout.IsVisible(1) || !layout.ScrollLeft()) return;
      target = layout.current();
      scrolled = true;
      break;
    case win::SB_PAGEDOWN:
      if (layout.IsVisible(layout.count()) || !layout.ScrollRight()) return;
      target = layout.current();
      scrolled = true;
      break;
    case win::SB_THUMBPOSITION: target = win::LOWORD(static_cast<std::uintptr_t>(lParam)); break;
    default: return;
  }
  if (target < 1 || (target == horizontal_pos && !scrolled)) return;
  horizontal_pos = target;
  layout.SetCurrent(target);
  win::SetScrollPos(view.window, win::SB_HORZ, target, win::TRUE);
  Refresh();
}

void OnThumbReleased(int p) {
  vertical_thumb_pos = p;
  win::SetScrollPos(view.window, win::SB_VERT, p, win::TRUE);
  // Stored as written, so later updates compare with the place where the thumb was dropped.
  view.vertical_written = p;
  Table& table = MainTable();
  uint32_t count = table.is_open() ? table.RecordCount() : 0;
  if (count == 0) return;
  int64_t current = static_cast<int64_t>(OrdinalOfCurrent());
  // Turns the percentage back into an ordinal: 50 of 250 records gives 125. The product is taken
  // in 64 bits, as a large table times 100 would not fit in 32.
  int64_t target = static_cast<int64_t>(p) * count / 100;
  if (target == current) return;
  int64_t distance = target - current;
  // Rows already on the screen below the current one. A target among them, or among those above,
  // moves the highlight over the same rows; one further away is jumped to and the grid is read
  // around it.
  int below = static_cast<int>(view.rows.size()) - 1 - view.current_row;
  if (distance > 0 && distance <= below) {
    MoveRecords(static_cast<int>(distance));
  } else if (distance < 0 && -distance <= view.current_row) {
    MoveRecords(static_cast<int>(distance));
  } else {
    // Position 0, or a small percentage of a short table, works out to ordinal 0, while the
    // records start at 1.
    GoToOrdinal(static_cast<uint64_t>(std::max<int64_t>(1, target)));
  }
  Refresh();
  ReloadForm();
}

void OnVerticalScroll(win::WPARAM code, win::LPARAM lParam) {
  switch (code) {
    // The arrows of the bar act as the Up and Down keys, including the redraw and the reload of
    // the form.
    case win::SB_LINEUP: OnKey(win::VK_UP); return;
    case win::SB_LINEDOWN: OnKey(win::VK_DOWN); return;
    case win::SB_PAGEUP: PageRecords(-1); break;
    case win::SB_PAGEDOWN: PageRecords(1); break;
    case win::SB_THUMBTRACK:
      // Dragging leaves the grid alone; the table moves once, when the thumb is released.
      vertical_thumb_pos = win::LOWORD(static_cast<std::uintptr_t>(lParam));
      return;
    case win::SB_THUMBPOSITION:
      OnThumbReleased(win::LOWORD(static_cast<std::uintptr_t>(lParam)));
      return;
    default: return;
  }
  Refresh();
  UpdateScrollBars();
  ReloadForm();
}

// Decides how much to read before drawing: nothing after a key that has just drawn the grid, all
// rows otherwise. BeginPaint and EndPaint run in each case, because they are what marks the region
// as painted; without them Windows would keep sending paint messages.
void OnPaint() {
  win::PAINTSTRUCT ps;
  win::HDC dc = win::BeginPaint(view.window, &ps);
  if (view.key_just_handled) {
    view.key_just_handled = false;
  } else if (first_paint_pending) {
    first_paint_pending = false;
    view.stale = true;
    view.show_wait_cursor = true;
  } else {
    int top = ps.rcPaint.top / view.char_height;
    // Rows within the headings or the first data row: everything again; below them the
    // repainted rows only, which reading all again covers.
    if (top <= grid::kHeadingRows) view.show_wait_cursor = true;
    view.stale = true;
  }
  // Optional, so that the wait cursor appears only for the paints that ask for it and goes away as
  // soon as the grid is drawn.
  std::optional<win::WaitCursor> wait;
  if (view.show_wait_cursor) {
    view.show_wait_cursor = false;
    wait.emplace();
  }
  ReadRowsIfStale();
  Draw(dc);
  wait.reset();
  win::EndPaint(view.window, &ps);
  UpdateScrollBars();
  ReloadForm();
}

void Forget() {
  // With the handle cleared, later messages for the old window, its own destruction included, go
  // to the default procedure.
  view.window = nullptr;
  view.rows.clear();
}

}  // namespace

win::LRESULT HICLASSPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam) {
  if (window != view.window) return win::DefWindowProc(window, message, wParam, lParam);
  // Lives until the message is done, so each handler below works with slot 1 selected and the
  // earlier selection returns on every exit.
  MainTableSelected main_table;
  switch (message) {
    case win::WM_KEYDOWN:
      OnKey(static_cast<int>(wParam));
      return 0;
    case win::WM_CHAR:
      return 0;  // every key was judged as it went down
    case win::WM_LBUTTONDOWN:
      OnClick(win::LOWORD(static_cast<std::uintptr_t>(lParam)),
              win::HIWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case win::WM_HSCROLL:
      OnHorizontalScroll(wParam, lParam);
      return 0;
    case win::WM_VSCROLL:
      OnVerticalScroll(wParam, lParam);
      return 0;
    case win::WM_PAINT:
      OnPaint();
      return 0;
    case win::WM_SETFOCUS:
      // Coming back from another window, the records may have been edited there, so they are read
      // again.
      if (!first_paint_pending) {
        win::InvalidateRect(window, nullptr, win::FALSE);
        view.stale = true;
      }
      return 0;
    case win::WM_MOVE:
      // WM_MOVE reports the corner of the client area, while CreateWindow takes that of the whole
      // window, so fixed margins come off first: a client corner at 34, 53 is kept as 30, 30.
      placement.left = win::LOWORD(static_cast<std::uintptr_t>(lParam)) - 4;
      placement.top = win::HIWORD(static_cast<std::uintptr_t>(lParam)) - 23;
      return 0;
    case win::WM_SIZE: {
      // The area must follow the new size before the rows are read again, as it sets how many are
      // asked for.
      SetAreaFromClient();
      win::RECT client;
      win::GetClientRect(window, &client);
      placement.width = client.right + 24;
      placement.height = client.bottom + 43;
      win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
      view.stale = true;
      return 0;
    }
    case win::WM_DESTROY:
      // The view is forgotten before the main window is told and the focus moves, so messages
      // caused by those calls find no open view.
      Forget();
      DOTELLMAIN(nullptr, false);
      if (win::IsWindow(RecordView)) win::SetFocus(RecordView);
      return 0;
    default:
      return win::DefWindowProc(window, message, wParam, lParam);
  }
}

void DOXBROW(win::HWND main_window, win::HWND, int table_kind) {
  if (view.window && win::IsWindow(view.window)) {
    win::HWND old = view.window;
    // Forgetting comes before destroying: the WM_DESTROY of the old window then skips the branch
    // that reports a closed view and moves the focus, which would be wrong while a new one is
    // opening.
    Forget();
    win::DestroyWindow(old);
  }
  std::string alias = AsciiLowerText(MainTable().alias());
  // The alias is shown with one capital: ADDRESS becomes Address. An empty alias is left alone, as
  // it has no first letter.
  if (!alias.empty()) alias[0] = AsciiUpper(alias[0]);
  std::string title = res::String(res::kIdsTableViewOf) + " " + alias;
  // Resets everything belonging to a view; kind and click time have to be set after it. Placement
  // and the horizontal bar's last position live outside and survive.
  view = View{};
  view.kind = table_kind;
  view.double_click_time = win::GetDoubleClickTime();
  MainTableSelected main_table;
  BuildColumns(table_kind);
  win::HWND window =
      win::CreateWindow("HiClass", title.c_str(), kStyle, placement.left, placement.top,
                        placement.width, placement.height, main_window, nullptr, Instance, nullptr);
  if (!window) {
    win::MessageBox(nullptr, res::String(res::kIdsCantCreateWindow).c_str(),
                    res::String(res::kIdsErrorCreateWindow).c_str(), win::MB_ICONEXCLAMATION);
    DOTELLMAIN(nullptr, false);
    return;
  }
  // Messages sent during CreateWindow came too early for this handle and got default handling, the
  // first WM_SIZE among them. That is why the font and the area are measured explicitly below.
  view.window = window;
  DOTELLMAIN(window, true);
  win::HideCaret(window);
  win::ShowWindow(window, win::SW_RESTORE);
  MeasureFont();
  // Needs the character size from MeasureFont, so the order of these two calls matters.
  SetAreaFromClient();
  win::SetScrollRange(window, win::SB_HORZ, 1, std::max(1, view.layout.count()), win::FALSE);
  view.stale = true;
  win::InvalidateRect(window, nullptr, win::FALSE);
  ReloadForm();
}

void DOTABLE(win::HWND main_window) {
  XMESSAGE(RecordView, res::String(res::kIdsBuildingTable));
  DOXBROW(main_window, RecordView, TableKind);
}

// Copies the state of the view without reading the table or drawing: the record numbers are those
// of the last reading, even if the rows are marked stale. Without an open view it returns false,
// but the placement is filled in all the same.
bool TableViewSnapshot(TableViewState* state) {
  *state = TableViewState{};
  state->left = placement.left;
  state->top = placement.top;
  state->width = placement.width;
  state->height = placement.height;
  if (!view.window) return false;
  for (const grid::Column& c : view.layout.fields()) {
    state->columns.push_back(c.field);
    state->widths.push_back(c.width());
  }
  state->area_rows = view.layout.rows();
  state->area_columns = view.layout.columns();
  state->left_margin = view.layout.LeftMargin();
  state->current_column = view.layout.current();
  state->first_visible = view.layout.first_visible();
  state->last_visible = view.layout.last_visible();
  for (const grid::Row& r : view.rows) state->rows.push_back(r.recno);
  state->current_row = view.current_row;
  state->cell_width = view.char_width;
  state->cell_height = view.char_height;
  return true;
}

}  // namespace rostelle
