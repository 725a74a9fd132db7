// The View, Sort, Tools and Help menus' commands, record navigation and the edit controls'
// notifications.
#include "app/command_routines.h"
#include "duplicates/duplicates_dialog.h"
#include "form/record_editing.h"
#include "form/record_views.h"
#include "orders/sort_orders.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "select/select_records.h"
#include "shell/services/shell_services.h"
#include "shell/services/sort_menu.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "table_commands/deleted_commands.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"
#include "tableview/table_view.h"

namespace rostelle::cmd {

win::BOOL TableView(win::HWND, int, win::LPARAM) {
  Save();
  if (TableViewOpen)
    DOBROWFOCU(RecordView);
  else
    DOTABLE(MainWindow);
  return 1;
}

win::BOOL Zoom(win::HWND, int, win::LPARAM) {
  XCLOSETV();
  DOZOOM();
  return 1;
}

win::BOOL SelectRecords(win::HWND, int, win::LPARAM) {
  Save();
  if (DOFILTER()) {
    CheckItem(ids::kShowAllRecords, false);
    DOBROWFOCU(RecordView);
  } else {
    CheckItem(ids::kShowAllRecords, true);
  }
  Reload();
  return 1;
}

win::BOOL ShowAll(win::HWND, int, win::LPARAM) {
  Save();
  Tables().slot(1).SetFilter(nullptr);
  CheckItem(ids::kShowAllRecords, true);
  Reload();
  DOBROWFOCU(RecordView);
  return 1;
}

win::BOOL HideDeletedRecords(win::HWND, int, win::LPARAM) {
  Save();
  if (HideDeleted) {
    DODELOFF();
    CheckItem(ids::kHideDeleted, false);
  } else {
    DODELON();
    CheckItem(ids::kHideDeleted, true);
  }
  Reload();
  DOBROWFOCU(RecordView);
  return 1;
}

win::BOOL Sort(win::HWND, int id, win::LPARAM) {
  DOSORTCMD(id);
  return 1;
}

win::BOOL Tools(win::HWND, int id, win::LPARAM) {
  Save();
  switch (id) {
    case ids::kCount:
      DOCOUNT(RecordView, HideDeleted);
      break;
    case ids::kDeleteSelected:
    case ids::kRestoreSelected: {
      bool selected = Tables().slot(1).has_filter();
      id == ids::kDeleteSelected ? DOMDELETE() : DOMRECALL();
      // A selection that kept no record to show has gone: all records are shown again.
      if (selected && !Tables().slot(1).has_filter()) CheckItem(ids::kShowAllRecords, true);
      break;
    }
    case ids::kFindDuplicates:
      DOFINDDUPS(RecordView);
      break;
    case ids::kUndoMerge:
      DOUNDOMERG(RecordView);
      break;
    default:
      Tables().slot(1).SetFilter(nullptr);
      DOPACK(TableKind, RecordView, CurrentTablePath);
      CheckItem(ids::kShowAllRecords, true);
      break;
  }
  Reload();
  return 1;
}

win::BOOL Help(win::HWND, int id, win::LPARAM) {
  const char* topic = id == ids::kHelpSearch  ? "Search"
                      : id == ids::kHelpHowTo ? "How"
                                              : "Contents";
  XHELP(topic, RecordView, ProgramDir);
  return 1;
}

win::BOOL About(win::HWND, int, win::LPARAM) {
  Save();
  DOABOUT(RecordView);
  Reload();
  return 1;
}

win::BOOL Navigate(win::HWND, int id, win::LPARAM) {
  if (id == ids::kFirstRecord || id == ids::kLastRecord) XCLOSETV();
  DONAVIGATE(id);
  return 1;
}

// The edit controls: the field-width warning, and the mailing name built as a name field of a
// new record loses the focus.
win::BOOL EditNotification(win::HWND, int id, win::LPARAM lParam) {
  win::UINT code = win::CommandCode(lParam);
  if (code == win::EN_MAXTEXT) {
    XMAXHIT(RecordView);
    return 1;
  }
  bool name_field = id >= ids::kMrMs && id <= ids::kHonors;
  if (code == win::EN_KILLFOCUS && name_field && NewRecord) DOGETMAILN();
  return 0;
}

}  // namespace rostelle::cmd

namespace rostelle {

void DOSORTCMD(int command) {
  int kind = TableKind == kGeneric ? kGeneric : kAddressBook;
  if (SortOrderOfCommand(command, kind) < 0) return;
  DOSCATTER();
  SwitchSortOrder(command);
  DOGATHER(true);
  DODISPLAY();
  DOBROWFOCU(RecordView);
}

}  // namespace rostelle
