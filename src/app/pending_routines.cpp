// Placeholders for the commands later subsystems carry out. Hide Deleted keeps its switch so the
// menu's tick stays true to the state; everything else leaves the table and the form alone.
#include "app/pending_routines.h"

#include "app/shell_state.h"
#include "tables/sort_orders.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle::pending {

void DOIMPABX(Transfer) {}
void DOEXPABX(Transfer) {}
void DOPRINTABX(win::HWND, const std::string&, const std::string&, const std::string&, int,
                const std::string&) {}
bool XLOCATE(win::HWND, int, const std::string&) { return false; }
void XCONT(win::HWND, int) {}
bool DOFILTER() { return false; }

void DODELON() {
  HideDeleted = true;
  SetHidingDeleted(true);
}

void DODELOFF() {
  HideDeleted = false;
  SetHidingDeleted(false);
}

void DOCOUNT(win::HWND, bool) {}
void DOMDELETE() {}
void DOMRECALL() {}
void DOPACK(int, win::HWND, const std::string&) {}
void DOGETMAILN() {}

}  // namespace rostelle::pending
