// Writing the record view back (DOSCATTER): a new record is appended or abandoned, an existing
// one is written under its record lock; either way the changed fields go into one record change
// that is written whole, then made durable. The date rule and the empty-record rule (DOBLANKCHE).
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

namespace rostelle {
namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// A control's text for writing: in the tables' set.
std::string ReadControl(win::HWND dialog, int id) {
  std::string text = win::GetWindowTextString(win::GetDlgItem(dialog, id));
  return text.empty() ? text : Utf8ToOem(text);
}

void ReadView(win::HWND dialog, ViewKind view) {
  for (const FieldControl& c : TextControls(view)) {
    BufferText(view, c.field) = ReadControl(dialog, c.id);
  }
  if (view == ViewKind::kFull) {
    for (int i = 0; i < 3; ++i) {
      Buffer.lists[i] = win::IsDlgButtonChecked(dialog, ids::kList1 + i) == win::BST_CHECKED;
    }
  }
  if (view == ViewKind::kFull || view == ViewKind::kGeneric) {
    Buffer.memo = ReadControl(dialog, ids::kMemo);
    Buffer.date = ReadControl(dialog, ids::kDate);
  }
}

// The date to store for the view's date text. `stored` is the date the text started from: a
// text that still reads as that date keeps it, century and all.
Date DateToStore(win::HWND dialog, Date stored) {
  DateFormat format = DateFormatInForce();
  Date typed = ParseDate(Buffer.date, format);
  std::string normalised = FormatDate(typed, format);
  if (normalised == EmptyDateText(format)) {
    win::MessageBox(dialog, res::String(res::kIdsAlteringDate).c_str(),
                    res::String(res::kIdsErrorDate).c_str(), win::MB_ICONINFORMATION);
    Date today = Today();
    Buffer.date = FormatDate(today, format);
    win::SetDlgItemText(dialog, ids::kDate, Buffer.date.c_str());
    return today;
  }
  return normalised == FormatDate(stored, format) ? stored : typed;
}

enum class Write { kAlways, kWhenChanged };

void WriteText(Table& table, Table::RecordEdit& edit, int field, const std::string& text) {
  if (TrimRight(std::string(table.format().Bytes(edit.Record(), field))) != text) {
    edit.PutText(field, text);
  }
}

void WriteMemo(Table& table, Table::RecordEdit& edit, int field, const std::string& text,
               Write when) {
  if (when == Write::kAlways ? !text.empty() : TrimRight(table.FieldMemo(field)) != text) {
    edit.PutMemo(field, text);
  }
}

// Stages the view's fields in `edit`: of the current record (kWhenChanged), or of a new record
// (kAlways), which starts blank, so empty values need nothing there.
void WriteFields(win::HWND dialog, ViewKind view, Table& table, Table::RecordEdit& edit,
                 Write when) {
  for (const FieldControl& c : TextControls(view)) {
    const std::string& text = BufferText(view, c.field);
    if (when == Write::kAlways && text.empty()) continue;
    WriteText(table, edit, c.field, text);
  }
  if (view == ViewKind::kFull) {
    for (int i = 0; i < 3; ++i) edit.PutLogical(kListField + i, Buffer.lists[i]);
    WriteMemo(table, edit, kAddressMemoField, Buffer.memo, when);
    Date stored = when == Write::kAlways ? GatheredDate() : table.FieldDate(kAddressDateField);
    edit.PutDate(kAddressDateField, DateToStore(dialog, stored));
  } else if (view == ViewKind::kGeneric) {
    WriteMemo(table, edit, kGenericMemoField, Buffer.memo, when);
    Date stored = when == Write::kAlways ? GatheredDate() : table.FieldDate(kGenericDateField);
    edit.PutDate(kGenericDateField, DateToStore(dialog, stored));
  }
}

// Writes the staged change in one go and makes it durable.
void CommitFields(Table& table, Table::RecordEdit& edit) {
  if (edit.Commit()) table.Commit();
}

}  // namespace

bool DOBLANKCHE() {
  if (stand_ins::doblankche) return stand_ins::doblankche();
  if (TableKind == kAddressBook) {
    for (const std::string& text : Buffer.address) {
      if (!Blank(text)) return false;
    }
    for (bool flag : Buffer.lists) {
      if (flag) return false;
    }
  } else {
    for (const std::string& text : Buffer.lines) {
      if (!Blank(text)) return false;
    }
  }
  return Blank(Buffer.memo);
}

void DOSCATTER() {
  if (stand_ins::doscatter) return stand_ins::doscatter();
  win::HWND dialog = RecordView;
  ViewKind view = ViewOf(dialog);
  if (!RecordLocked || view == ViewKind::kNone) return;
  Table& table = FormTable();
  ReadView(dialog, view);

  if (NewRecord) {
    NewRecord = false;
    if (DOBLANKCHE()) {
      XMESSAGE(dialog, res::String(res::kIdsAbandoning));
      table.GoBottom();
      return;
    }
    XMESSAGE(dialog, res::String(res::kIdsSaving));
    Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
    WriteFields(dialog, view, table, edit, Write::kAlways);
    CommitFields(table, edit);
    return;
  }

  if (!table.LockRecord()) {
    win::MessageBox(dialog, res::String(res::kIdsCantWriteInUse).c_str(),
                    res::String(res::kIdsErrorSaving).c_str(),
                    win::MB_OKCANCEL | win::MB_ICONQUESTION);
    return;
  }
  XMESSAGE(dialog, res::String(res::kIdsSaving));
  Table::RecordEdit edit(table);
  WriteFields(dialog, view, table, edit, Write::kWhenChanged);
  CommitFields(table, edit);
}

}  // namespace rostelle
