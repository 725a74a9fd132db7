// Placeholders for the commands later subsystems carry out; those built already (Print, Find,
// Select Records, the deletion-mark commands) pass straight on to their routines.
#include "app/pending_routines.h"

#include "app/shell_state.h"
#include "print/print_dialog.h"
#include "select/find.h"
#include "select/select_records.h"
#include "tables/commands/deleted_commands.h"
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
void DOPRINTABX(win::HWND window, const std::string& program_dir, const std::string& table_path,
                const std::string& label_file, int kind, const std::string& bitmap_file) {
  rostelle::DOPRINTABX(window, program_dir, table_path, label_file, kind, bitmap_file);
}
bool XLOCATE(win::HWND window, int kind, const std::string& program_dir) {
  return rostelle::XLOCATE(window, kind, program_dir);
}
void XCONT(win::HWND window, int kind) { rostelle::XCONT(window, kind); }
bool DOFILTER() { return rostelle::DOFILTER(); }
void DODELON() { rostelle::DODELON(); }
void DODELOFF() { rostelle::DODELOFF(); }
void DOCOUNT(win::HWND window, bool hide_deleted) { rostelle::DOCOUNT(window, hide_deleted); }
void DOMDELETE() { rostelle::DOMDELETE(); }
void DOMRECALL() { rostelle::DOMRECALL(); }
void DOPACK(int kind, win::HWND window, const std::string& table_path) {
  rostelle::DOPACK(kind, window, table_path);
}

}  // namespace rostelle::pending
