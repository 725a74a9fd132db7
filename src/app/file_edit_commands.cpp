// The File and Edit menus' commands and the record buttons that stand for them: the table
// commands, import, export and print, Exit, the clipboard, and New, Delete and Undo Record.
#include "app/command_routines.h"
#include "app/commands.h"
#include "form/clipboard.h"
#include "form/record_editing.h"
#include "form/record_views.h"
#include "orders/sort_orders.h"
#include "prefs/preferences.h"
#include "print/print_dialog.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "select/find.h"
#include "shell/services/shell_services.h"
#include "shell/services/sort_menu.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "table_commands/table_commands.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"
#include "transfer/commands/transfer_commands.h"

namespace rostelle::cmd {
namespace {

// The source or target type the transfer routines take for a File menu command.
const char* TransferTypeOf(int id) {
  switch (id) {
    case ids::kImportDbase:
    case ids::kExportDbase:
      return "DBF";
    case ids::kImportDosList:
      return "QKL";
    case ids::kImportDelimited:
    case ids::kExportDelimited:
      return "CSV";
    case ids::kImportFixed:
    case ids::kExportFixed:
      return "SDF";
    case ids::kExportUtf8:
      return "CSV8";
    case ids::kImportCardfile:
      return "WCRD";
    case ids::kImportVcard:
    case ids::kExportVcard:
      return "VCF";
    default:
      return "ABXGEN";
  }
}

}  // namespace

// The table commands: New and Open of either kind, and what follows them: the sort orders of
// the new table, and the view of its kind (through the main loop when the view changes).
win::BOOL TableCommand(win::HWND, int id, win::LPARAM) {
  Save();
  XCLOSETV();
  ClearSortTicks();
  bool is_new = id == ids::kNewAddressBook || id == ids::kNewGeneric;
  int kind = id == ids::kNewGeneric || id == ids::kOpenGeneric ? kGeneric : kAddressBook;
  bool done = false;
  switch (id) {
    case ids::kNewAddressBook:
      done = DONEWABX();
      break;
    case ids::kNewGeneric:
      done = DONEWGEN();
      break;
    case ids::kOpenAddressBook:
      done = DOUSEABX();
      break;
    default:
      done = DOUSEGEN();
      break;
  }
  Table& table = Tables().slot(1);
  bool empty = !table.is_open() || table.RecordCount() == 0;
  if (!done) {
    if (!is_new) NewRecord = empty;
    DOCKNDX(SortOrdersUnavailable, TableKind, win::GetMenu(RecordView));
    DOGATHER(!NewRecord);
    DODISPLAY();
    return 1;
  }
  bool other_view = kind != TableKind || (id == ids::kNewAddressBook && !FullView);
  TableKind = kind;
  SortOrdersUnavailable = DOUSENDX(kind, RecordView, is_new, CurrentTablePath);
  NewRecord = is_new || empty;
  if (other_view) {
    if (kind == kGeneric) {
      ViewRequest = 3;
    } else if (is_new) {
      FullView = true;
      ViewRequest = 2;
    } else {
      ViewRequest = FullView ? 2 : 1;
    }
    win::DestroyWindow(RecordView);
    return 1;
  }
  CheckItem(ids::kShowAllRecords, true);
  DOCKNDX(SortOrdersUnavailable, TableKind, win::GetMenu(RecordView));
  DOGATHER(!NewRecord);
  DODISPLAY();
  return 1;
}

win::BOOL Import(win::HWND, int id, win::LPARAM) {
  Save();
  DOIMPABX(ProgramDir, TableKind, RecordView, TransferTypeOf(id), CurrentTablePath);
  Reload();
  return 1;
}

win::BOOL Export(win::HWND, int id, win::LPARAM) {
  Save();
  DOEXPABX(TransferTypeOf(id));
  Reload();
  return 1;
}

win::BOOL Print(win::HWND, int, win::LPARAM) {
  Save();
  DOPRINTABX(RecordView, ProgramDir, CurrentTablePath, DefaultLabelFile, TableKind,
             DefaultBitmapFile);
  Reload();
  return 1;
}

win::BOOL Exit(win::HWND, int, win::LPARAM) {
  RequestExit();
  return 1;
}

win::BOOL UndoField(win::HWND, int, win::LPARAM) {
  EDITUNDO(win::GetFocus());
  return 1;
}
win::BOOL Cut(win::HWND, int, win::LPARAM) {
  DOCUT();
  return 1;
}
win::BOOL Copy(win::HWND, int, win::LPARAM) {
  DOCOPY(RecordView, TableKind);
  return 1;
}
win::BOOL Paste(win::HWND, int, win::LPARAM) {
  DOPASTE();
  return 1;
}

win::BOOL CopyToNew(win::HWND, int, win::LPARAM) {
  DOCOPYNEW();
  return 1;
}

win::BOOL CopyField(win::HWND, int, win::LPARAM) {
  return XFLDCOPY(RecordView);
}

win::BOOL NewBlankRecord(win::HWND, int, win::LPARAM) {
  DONEWREC();
  return 1;
}

win::BOOL DeleteRecord(win::HWND, int, win::LPARAM) {
  DODELREC();
  return 1;
}

win::BOOL UndoRecord(win::HWND, int, win::LPARAM) {
  DOUNDOREC();
  return 1;
}

win::BOOL Find(win::HWND, int, win::LPARAM) {
  Save();
  XCLOSETV();
  FindActive = XLOCATE(RecordView, TableKind, ProgramDir);
  Reload();
  return 1;
}

win::BOOL FindNext(win::HWND, int, win::LPARAM) {
  if (!FindActive) return 1;
  Save();
  XCLOSETV();
  XCONT(RecordView, TableKind);
  Reload();
  return 1;
}

win::BOOL Preferences(win::HWND, int, win::LPARAM) {
  Save();
  DOPREF(RecordView, TableKind);
  Reload();
  DOBROWFOCU(RecordView);
  return 1;
}

}  // namespace rostelle::cmd
