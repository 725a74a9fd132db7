// Filling the record buffer from the current record (DOGATHER) and showing it in the record
// view (DODISPLAY), which also moves the record lock to the record shown.
#include <cstdlib>

#include "base/codepage.h"
#include "form/form_support.h"
#include "form/record_views.h"
#include "form/stand_ins.h"
#include "form/view_controls.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

Date gathered_date;

// A stored text as the form shows it: without trailing blanks, in the interface's set.
std::string Shown(std::string_view stored) {
  std::string text = TrimRight(std::string(stored));
  return text.empty() ? text : OemToUtf8(text);
}

void GatherAddressBook(Table& table) {
  for (int field = 1; field <= kAddressTextFields; ++field) {
    Buffer.address[field - 1] = Shown(table.FieldText(field));
  }
  for (int i = 0; i < 3; ++i) Buffer.lists[i] = table.FieldLogical(kListField + i);
  Buffer.memo = Shown(table.FieldMemo(kAddressMemoField));
  gathered_date = table.FieldDate(kAddressDateField);
}

void GatherGeneric(Table& table) {
  for (int field = 1; field <= kGenericLines; ++field) {
    Buffer.lines[field - 1] = Shown(table.FieldText(field));
  }
  Buffer.memo = Shown(table.FieldMemo(kGenericMemoField));
  gathered_date = table.FieldDate(kGenericDateField);
}

void Blank() {
  for (std::string& text : Buffer.address) text.clear();
  for (std::string& text : Buffer.lines) text.clear();
  for (bool& flag : Buffer.lists) flag = false;
  Buffer.memo.clear();
  gathered_date = Today();
}

void Show(win::HWND dialog, int id, const std::string& text) {
  win::SetDlgItemText(dialog, id, text.c_str());
}

void ShowBuffer(win::HWND dialog, ViewKind view) {
  for (const FieldControl& c : TextControls(view)) Show(dialog, c.id, BufferText(view, c.field));
  if (view == ViewKind::kFull) {
    for (int i = 0; i < 3; ++i) {
      win::CheckDlgButton(dialog, ids::kList1 + i,
                          Buffer.lists[i] ? win::BST_CHECKED : win::BST_UNCHECKED);
      Show(dialog, ids::kUser1Label + i, UserNames[i]);
      Show(dialog, ids::kList1 + i, ListNames[i]);
    }
  } else if (view == ViewKind::kGeneric) {
    for (int i = 0; i < kGenericLines; ++i) Show(dialog, ids::kLine1Label + i, LineNames[i]);
  }
  if (view == ViewKind::kFull || view == ViewKind::kGeneric) {
    Show(dialog, ids::kMemo, Buffer.memo);
    Show(dialog, ids::kDate, Buffer.date);
  }
}

void Enable(win::HWND dialog, int id, bool enable) {
  if (win::HWND control = win::GetDlgItem(dialog, id)) {
    win::EnableWindow(control, enable ? win::TRUE : win::FALSE);
  }
}

}  // namespace

Table& FormTable() { return Tables().slot(1); }


Date GatheredDate() { return gathered_date; }

std::string& BufferText(ViewKind view, int field) {
  return view == ViewKind::kGeneric ? Buffer.lines[field - 1] : Buffer.address[field - 1];
}

void DOGATHER(bool from_record) {
  if (stand_ins::dogather) return stand_ins::dogather(from_record);
  Table& table = FormTable();
  if (!table.is_open() || table.RecordCount() == 0) {
    NewRecord = true;
    from_record = false;
  }
  if (from_record) {
    if (TableKind == kAddressBook) {
      GatherAddressBook(table);
    } else {
      GatherGeneric(table);
    }
  } else {
    Blank();
  }
  Buffer.date = FormatDate(gathered_date, DateFormatInForce());
}

void DODISPLAY() {
  if (stand_ins::dodisplay) return stand_ins::dodisplay();
  win::HWND dialog = RecordView;
  Table& table = FormTable();
  // A new record is not in the table yet: nobody else can hold it, and the append that stores
  // it takes its own lock, so the lock on the record under the position does not decide.
  bool locked = table.is_open() && table.LockRecord();
  RecordLocked = locked || NewRecord;

  ViewKind view = ViewOf(dialog);
  ShowBuffer(dialog, view);

  if (!TableViewOpen) {
    int first = view == ViewKind::kGeneric ? ids::kLine1 : ids::kMrMs;
    if (win::HWND control = win::GetDlgItem(dialog, first)) win::SetFocus(control);
  }

  bool has_records = table.is_open() && table.RecordCount() > 0;
  bool deleted = has_records && table.Deleted();
  Show(dialog, ids::kDeleteButton, res::String(deleted ? res::kIdsRestore : res::kIdsDelete));

  bool address_view = view == ViewKind::kFull || view == ViewKind::kShort;
  if (NewRecord) {
    Enable(dialog, ids::kDeleteButton, false);
    Enable(dialog, ids::kFindNextButton, false);
    if (address_view) Enable(dialog, ids::kZoomButton, false);
  } else {
    Enable(dialog, ids::kDeleteButton, true);
    if (address_view) Enable(dialog, ids::kZoomButton, true);
    Enable(dialog, ids::kFindNextButton, FindActive);
  }

  DOSTATUS(NewRecord, TableKind, SortOrdersUnavailable, dialog);
}

}  // namespace rostelle
