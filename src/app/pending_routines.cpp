// Placeholders for the commands later subsystems carry out; Print is wired to its dialog. Hide
// Deleted keeps its switch so the menu's tick stays true to the state; everything else leaves
// the table and the form alone.
#include "app/pending_routines.h"

#include "app/shell_state.h"
#include "print/print_dialog.h"
#include "tables/sort_orders.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle::pending {

void DOIMPABX(Transfer) {}
void DOEXPABX(Transfer) {}
void DOPRINTABX(win::HWND window, const std::string& program_dir, const std::string& table_path,
                const std::string& label_file, int kind, const std::string& bitmap_file) {
  rostelle::DOPRINTABX(window, program_dir, table_path, label_file, kind, bitmap_file);
}
void DOCUT() {}
void DOCOPY(win::HWND, int) {}
void DOPASTE() {}
bool XLOCATE(win::HWND, int, const std::string&) { return false; }
void XCONT(win::HWND, int) {}
void DOTABLE(win::HWND) {}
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
