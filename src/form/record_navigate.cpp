// The navigation buttons and Zoom of the record views. Each saves the form first; moving uses
// the table's active order, selection and hidden deleted records, as positioning does.
#include "form/form_support.h"
#include "form/record_views.h"
#include "form/stand_ins.h"
#include "form/view_controls.h"
#include "resources/command_ids.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {
namespace {

void ReloadAndShow() {
  DOGATHER(true);
  DODISPLAY();
}

}  // namespace

void DONAVIGATE(int command) {
  if (stand_ins::donavigate) return stand_ins::donavigate(command);
  bool was_new = NewRecord;
  DOSCATTER();
  Table& table = FormTable();
  switch (command) {
    case ids::kFirstRecord:
      table.GoTop();
      XCLOSETV();
      break;
    case ids::kPreviousRecord:
      table.Skip(-1);
      if (table.bof()) {
        table.GoTop();
        EBEEP();
      }
      break;
    case ids::kNextRecord:
      // A new record just saved (or abandoned) is where the form stays.
      if (was_new) break;
      table.Skip(1);
      if (table.eof()) {
        table.GoBottom();
        EBEEP();
      }
      break;
    case ids::kLastRecord:
      table.GoBottom();
      XCLOSETV();
      break;
    default:  // Save: the save above is all
      break;
  }
  ReloadAndShow();
}

void DOZOOM() {
  if (stand_ins::dozoom) return stand_ins::dozoom();
  XCLOSETV();
  if (TableKind != kAddressBook) return;
  DOSCATTER();
  ViewRequest = ViewOf(RecordView) == ViewKind::kShort ? 2 : 1;
  win::DestroyWindow(RecordView);
  RecordView = nullptr;
}

}  // namespace rostelle
