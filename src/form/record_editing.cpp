// The record form's editing commands and the field-full warning. They change the table only
// through the form's own routines (DOSCATTER saves, DOGATHER/DODISPLAY show) and the lock.
#include "form/record_editing.h"

#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "base/free_space.h"
#include "form/record_views.h"
#include "form/view_controls.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/date.h"
#include "tables/layouts.h"
#include "tables/mailing_name.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr const char kSettingsSection[] = "ZUD";
constexpr const char kMaxReachedKey[] = "Max Reached";

// False when the current table's file system has kNewRecordSpace bytes or fewer free.
bool RoomForRecord() { return HasRoomFor(CurrentTablePath, kNewRecordSpace); }

// The current table. Reached through the table layer rather than the form's fill routines, so
// these commands link beside a stand-in form in the shell's tests.
Table& CurrentTable() { return Tables().slot(1); }

void TellNoRoom(int text_id, int caption_id) {
  std::string text = NoRoomMessage(res::String(text_id), CurrentTablePath);
  win::MessageBox(nullptr, text.c_str(), res::String(caption_id).c_str(), win::MB_ICONEXCLAMATION);
}

void Reload() {
  DOGATHER(true);
  DODISPLAY();
}

// The focused control's id when it is a child of `dialog`, else 0.
int FocusedId(win::HWND dialog) {
  win::HWND focus = win::GetFocus();
  if (!focus || win::GetParent(focus) != dialog) return 0;
  return win::GetDlgCtrlID(focus);
}

// Puts the current record's value of the field behind control `id` into that control.
void CopyFieldInto(win::HWND dialog, ViewKind view, int id) {
  Table& table = CurrentTable();
  for (const FieldControl& c : TextControls(view)) {
    if (c.id != id) continue;
    std::string text = TrimRight(std::string(table.FieldText(c.field)));
    win::SetDlgItemText(dialog, id, OemToUtf8(text).c_str());
    return;
  }
  bool full = view == ViewKind::kFull;
  if (!full && view != ViewKind::kGeneric) return;
  if (id == ids::kMemo) {
    std::string memo = TrimRight(table.FieldMemo(full ? kAddressMemoField : kGenericMemoField));
    win::SetDlgItemText(dialog, id, OemToUtf8(memo).c_str());
  } else if (id == ids::kDate) {
    Date date = table.FieldDate(full ? kAddressDateField : kGenericDateField);
    DateFormat format = DateFormatInForce();
    win::SetDlgItemText(dialog, id, FormatDate(date, format).c_str());
  } else if (full && id >= ids::kList1 && id < ids::kList1 + 3) {
    bool flag = table.FieldLogical(kListField + (id - ids::kList1));
    win::CheckDlgButton(dialog, id, flag ? win::BST_CHECKED : win::BST_UNCHECKED);
  }
}

}  // namespace

void DONEWREC() {
  DOSCATTER();
  if (!RoomForRecord()) {
    TellNoRoom(res::kIdsNoSpaceForNewTable, res::kIdsNewGenericTitle);
    return;
  }
  if (TableKind == kAddressBook && !FullView) {
    // The main loop opens the full view in place of this one; it starts blank.
    NewRecord = true;
    ViewRequest = 2;
    win::DestroyWindow(RecordView);
    return;
  }
  DOGATHER(false);
  NewRecord = true;
  DODISPLAY();
}

void DODELREC() {
  DOSCATTER();
  Table& table = CurrentTable();
  if (table.is_open() && table.RecordCount() > 0 && !table.at_end() && table.LockRecord()) {
    if (table.Deleted()) {
      table.Recall();
    } else {
      table.Delete();
    }
  }
  Reload();
}

void DOUNDOREC() {
  XMESSAGE(RecordView, res::String(res::kIdsUndoRecord));
  NewRecord = false;
  Reload();
}

void DOGETMAILN() {
  // Composed on the stored bytes, so that the width rule counts what the table will hold.
  std::string parts[5];
  for (int i = 0; i < 5; ++i) {
    parts[i] = win::AnsiToOem(win::GetWindowTextString(win::GetDlgItem(RecordView, ids::kMrMs + i)));
  }
  std::string name =
      win::OemToAnsi(ComposeMailingName({parts[0], parts[1], parts[2], parts[3], parts[4]}));
  Buffer.address[ids::kMailName - ids::kMrMs] = name;
  if (win::GetDlgItem(RecordView, ids::kMailName)) {
    win::SetDlgItemText(RecordView, ids::kMailName, name.c_str());
  }
}

void DOCOPYNEW() {
  DOSCATTER();
  DOGATHER(true);
  if (RoomForRecord()) {
    NewRecord = true;
  } else {
    TellNoRoom(res::kIdsNoSpaceToCopyRecord, res::kIdsErrorCopyToNewRecord);
  }
  DODISPLAY();
}

bool EDITUNDO(win::HWND control) {
  return control && win::SendMessage(control, win::EM_UNDO, 0, 0) != 0;
}

bool EDITCANUND(win::HWND control) {
  return control && win::SendMessage(control, win::EM_CANUNDO, 0, 0) != 0;
}

void EDITSETSEL(win::HWND control, int start, int end, SelScroll scroll) {
  win::SendMessage(control, win::EM_SETSEL, scroll == SelScroll::kScroll ? 0 : 1,
                   win::MAKELONG(static_cast<win::WORD>(start), static_cast<win::WORD>(end)));
}

int XFLDCOPY(win::HWND dialog) {
  int id = FocusedId(dialog);
  Table& table = CurrentTable();
  if (!table.is_open()) return 1;
  RecordOrder* order = table.order();
  table.SetOrder(nullptr);
  if (NewRecord) {
    table.GoBottom();
    if (!table.at_end() && id != 0) CopyFieldInto(dialog, ViewOf(dialog), id);
  }
  table.SetOrder(order);
  return 1;
}

void XMAXHIT(win::HWND dialog) {
  if (!MaxReachedWarning) return;
  win::DialogBox(Instance, &MAXREACHED, dialog, MAXRDLGMOD);
}

win::BOOL MAXRDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  switch (message) {
    case win::WM_COMMAND:
      switch (win::LOWORD(wParam)) {
        case kMaxReachedOffBox:
          MaxReachedWarning = !MaxReachedWarning;
          win::CheckDlgButton(dialog, kMaxReachedOffBox,
                              MaxReachedWarning ? win::BST_UNCHECKED : win::BST_CHECKED);
          return 1;
        case win::IDOK:
          // Only "off" is ever written: switching the warning back on is the settings file's.
          if (!MaxReachedWarning) {
            win::WritePrivateProfileString(kSettingsSection, kMaxReachedKey, "0", IniFile.c_str());
          }
          win::EndDialog(dialog, win::IDOK);
          return 1;
        default:
          return 0;
      }
    case win::WM_SYSCOMMAND:
      if (wParam != win::SC_CLOSE) return 0;
      win::EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// clang-format off
const win::DialogTemplate MAXREACHED = {
    "Width of field Reached", 40, 40, 210, 76, "helv", 8,
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME,
    {
        {"STATIC", -1, "You have reached the Maximum width", 8, 8, 194, 8, win::SS_CENTER},
        {"STATIC", -1, "allowed for this field", 8, 18, 194, 8, win::SS_CENTER},
        {"BUTTON", win::IDOK, "OK", 81, 32, 48, 14,
         win::BS_DEFPUSHBUTTON | win::WS_TABSTOP | win::WS_GROUP},
        {"BUTTON", kMaxReachedOffBox, "Don't waste my time with this message again", 8, 54,
         194, 12, win::BS_CHECKBOX | win::WS_TABSTOP | win::WS_GROUP},
    },
    nullptr,
};
// clang-format on

}  // namespace rostelle
