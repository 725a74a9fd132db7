// Placeholders for the commands later subsystems carry out. Hide Deleted keeps its switch so the
// menu's tick stays true to the state; everything else leaves the table and the form alone.
#include "app/pending_routines.h"

#include "app/shell_state.h"
#include "tables/sort_orders.h"
#include "tables/table.h"
#include "tables/table_layer.h"
#include "transfer/commands/transfer_commands.h"

namespace rostelle::pending {

namespace {

const char* TypeText(Transfer transfer) {
  switch (transfer) {
    case Transfer::kOwnKind: return "ABXGEN";
    case Transfer::kDbase: return "DBF";
    case Transfer::kDosList: return "QKL";
    case Transfer::kDelimited: return "CSV";
    case Transfer::kFixed: return "SDF";
    case Transfer::kCardfile: return "WCRD";
  }
  return "";
}

}  // namespace

void DOIMPABX(Transfer source) {
  rostelle::DOIMPABX(ProgramDir, TableKind, RecordView, TypeText(source), CurrentTablePath);
}
void DOEXPABX(Transfer target) { rostelle::DOEXPABX(TypeText(target)); }
void DOPRINTABX(win::HWND, const std::string&, const std::string&, const std::string&, int,
                const std::string&) {}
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
