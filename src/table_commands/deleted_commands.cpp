// The deletion-mark commands of the Tools and View menus. Every mark is changed under the
// record's lock; taking the next lock releases the one before, so only one record is held.
#include "table_commands/deleted_commands.h"

#include "orders/table_pack.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "select/find_scan.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

Table& Main() { return Tables().slot(1); }

int Ask(win::HWND owner, int text_id, int caption_id, win::UINT style) {
  return win::MessageBox(owner, res::String(text_id).c_str(), res::String(caption_id).c_str(),
                         style);
}

void SetHiding(bool hide) {
  HideDeleted = hide;
  SetHidingDeleted(hide);
  if (Main().is_open()) Main().GoTop();
}

// After a command that changed which records are visible: when none is left, says so and drops
// the selection with the box a selection that matches nothing shows, so that the form never
// stands on the end of the table as if it were a record.
void LeaveNoneUnseen() {
  Table& table = Main();
  table.GoTop();
  if (!table.eof()) return;
  Ask(RecordView, res::kIdsNoRecordsFound, res::kIdsShowOnlyRecords, win::MB_ICONINFORMATION);
  if (!table.has_filter()) return;
  table.SetFilter(nullptr);
  table.GoTop();
}

// Marks or restores every visible record not already so; `in_use_id` and `error_id` name the
// message for a record another user holds.
void ChangeMarks(bool mark, int status_id, int in_use_id, int error_id) {
  Table& table = Main();
  if (!table.is_open()) return;
  table.GoTop();
  XMESSAGE(RecordView, res::String(status_id));
  win::WaitCursor wait;
  for (; !table.eof(); table.Skip()) {
    if (!table.LockRecord()) {
      Ask(RecordView, in_use_id, error_id, win::MB_OKCANCEL | win::MB_ICONQUESTION);
      continue;
    }
    if (table.Deleted() == mark) continue;  // already as wanted: nothing to write
    if (mark) {
      table.Delete();
    } else {
      table.Recall();
    }
  }
  table.UnlockRecord();
  LeaveNoneUnseen();
}

}  // namespace

void DODELON() { SetHiding(true); }
void DODELOFF() { SetHiding(false); }

void DOCOUNT(win::HWND window, bool hide_deleted) {
  Table& table = Main();
  if (!table.is_open()) return;
  XMESSAGE(window, res::String(res::kIdsCounting));
  uint64_t count = 0;
  {
    win::WaitCursor wait;
    const uint32_t remembered = table.RecordNumber();
    if (table.has_filter() || hide_deleted) {
      count = select::CountVisibleRecords(table);
    } else {
      count = table.RecordCount();
    }
    table.GoTo(remembered);
  }
  const std::string text = std::to_string(count) + " " + res::String(res::kIdsRecordsCounted);
  win::MessageBox(window, text.c_str(), res::String(res::kIdsCount).c_str(),
                  win::MB_ICONINFORMATION);
}

void DOMDELETE() {
  if (!Main().has_filter() &&
      Ask(RecordView, res::kIdsConfirmMarkAll, res::kIdsDeleteSelectedRecords,
          win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK) {
    return;
  }
  ChangeMarks(true, res::kIdsMarkingSelected, res::kIdsCantMarkInUse,
              res::kIdsErrorDeleteSelected);
}

void DOMRECALL() {
  ChangeMarks(false, res::kIdsRestoringSelected, res::kIdsCantRestoreInUse,
              res::kIdsErrorRestoreSelected);
}

void DOPACK(int kind, win::HWND window, const std::string& table_path) {
  XMESSAGE(window, res::String(res::kIdsRemoveSelectedRecords));
  if (Ask(window, res::kIdsConfirmRemoveDeleted, res::kIdsRemoveSelectedRecords,
          win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK) {
    return;
  }
  Tables().Select("1");
  Tables().Close();
  if (Tables().Open(table_path, OpenMode::kExclusive, Access::kReadWrite)) {
    XMESSAGE(window, res::String(res::kIdsRemovingSelected));
    win::WaitCursor wait;
    if (RemoveDeleted(Main())) DOUSENDX(kind, window, true, table_path);
  } else if (Tables().open_failed_for_sharing()) {
    Ask(window, res::kIdsCantRemoveInUse, res::kIdsErrorRemoveSelected,
        win::MB_OKCANCEL | win::MB_ICONQUESTION);
  }
  Tables().Close();
  if (Tables().Open(table_path, OpenMode::kShared, Access::kReadWrite)) {
    Main().SetFilter(nullptr);
    SortOrdersUnavailable = DOUSENDX(kind, window, false, table_path);
  }
}

}  // namespace rostelle
