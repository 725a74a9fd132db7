// The record view's menu state: the items greyed or ticked after every display of the form,
// and the Edit menu's items set as it opens.
#include "shell/services/menu_state.h"

#include "orders/sort_orders.h"
#include "resources/command_ids.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr int kAddressBookSortItems[] = {
    ids::kSortRecordOrder, ids::kSortFirstName, ids::kSortLastName, ids::kSortCompany,
    ids::kSortPostCode,    ids::kSortUser1,     ids::kSortDate,
};
constexpr int kGenericSortItems[] = {ids::kSortRecordOrder, ids::kSortLine1};
// Greyed while the table has no records.
constexpr int kNeedRecordsItems[] = {
    ids::kTableView,   ids::kPrint,           ids::kExportOwnKind,
    ids::kExportDbase, ids::kExportDelimited, ids::kExportFixed, ids::kExportUtf8,
    ids::kExportVcard,
};

void Enable(win::HMENU menu, int id, bool enabled) {
  win::EnableMenuItem(menu, static_cast<win::UINT>(id),
                      win::MF_BYCOMMAND | (enabled ? win::MF_ENABLED : win::MF_GRAYED));
}

void Check(win::HMENU menu, int id, bool checked) {
  win::CheckMenuItem(menu, static_cast<win::UINT>(id),
                     win::MF_BYCOMMAND | (checked ? win::MF_CHECKED : win::MF_UNCHECKED));
}

}  // namespace

void DOMENUCHEC(bool new_record, int table_kind, bool sort_orders_unavailable, win::HWND dialog) {
  win::HMENU menu = win::GetMenu(dialog);
  if (!menu) return;
  if (table_kind == kAddressBook) {
    for (int id : kAddressBookSortItems) Enable(menu, id, !sort_orders_unavailable);
    Enable(menu, ids::kCopyFieldFromLast, new_record);
    Enable(menu, ids::kZoom, !new_record);
  } else {
    for (int id : kGenericSortItems) Enable(menu, id, !sort_orders_unavailable);
  }
  if (!sort_orders_unavailable) {
    DOUNNDX(false, table_kind, menu);
    DOCKNDX(false, table_kind, menu);
  }
  Table& table = Tables().slot(1);
  bool has_records = table.is_open() && table.RecordCount() > 0;
  for (int id : kNeedRecordsItems) Enable(menu, id, has_records);
}

void SetEditMenu(win::HMENU edit_menu) {
  Enable(edit_menu, ids::kPaste, win::IsClipboardFormatAvailable(win::CF_TEXT) != 0);
  win::HWND focus = win::GetFocus();
  win::LRESULT selection = focus ? win::SendMessage(focus, win::EM_GETSEL, 0, 0) : 0;
  Enable(edit_menu, ids::kCut,
         win::LOWORD(static_cast<std::uintptr_t>(selection)) !=
             win::HIWORD(static_cast<std::uintptr_t>(selection)));
  if (NewRecord) {
    Enable(edit_menu, ids::kDeleteRecord, false);
    Check(edit_menu, ids::kDeleteRecord, false);
  } else {
    Table& table = Tables().slot(1);
    Enable(edit_menu, ids::kDeleteRecord, true);
    Check(edit_menu, ids::kDeleteRecord, table.is_open() && !table.at_end() && table.Deleted());
  }
  Enable(edit_menu, ids::kFindNext, FindActive);
  Enable(edit_menu, ids::kUndoField, focus && win::SendMessage(focus, win::EM_CANUNDO, 0, 0) != 0);
}

}  // namespace rostelle
