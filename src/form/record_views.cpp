// Creating the three record views and initialising one on WM_INITDIALOG: caption, edit limits,
// the buffer, the menu marks and the subclassed controls.
#include "form/record_views.h"

#include "base/codepage.h"
#include "form/form_support.h"
#include "form/stand_ins.h"
#include "form/view_controls.h"
#include "resources/command_ids.h"
#include "resources/dialogs.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"

namespace rostelle {

// Opens a record view and prepares it. Creating the dialog leads to DOINITVIEW, which fills Buffer
// and sets up the caption, limits, menu and subclassing; control then returns to OpenView, where
// DODISPLAY shows the values. DOINITVIEW sets RecordView itself because WM_INITDIALOG arrives
// before CreateDialog has returned the window. A dialog procedure has to be registered before a
// view is opened.
RecordBuffer Buffer;

namespace {

win::DLGPROC record_view_proc = nullptr;

win::HWND OpenView(const win::DialogTemplate& view) {
  // Must come before CreateDialog: the controls are subclassed while the dialog is being created,
  // and clearing the table afterwards would lose them.
  INITINFOCW();
  win::HWND dialog = win::CreateDialog(Instance, &view, MainWindow, record_view_proc);
  if (dialog == nullptr) return nullptr;
  RecordView = dialog;
  DODISPLAY();
  return dialog;
}

}  // namespace

void SetRecordViewProc(win::DLGPROC proc) { record_view_proc = proc; }

win::HWND OPEN1MODEL() {
  return stand_ins::open_view ? stand_ins::open_view(1) : OpenView(res::DIALOG_2);
}
win::HWND OPEN2MODEL() {
  return stand_ins::open_view ? stand_ins::open_view(2) : OpenView(res::DIALOG_3);
}
win::HWND OPEN3MODEL() {
  return stand_ins::open_view ? stand_ins::open_view(3) : OpenView(res::DIALOG_1);
}

void DOINITVIEW(win::HWND dialog) {
  if (stand_ins::doinitview) return stand_ins::doinitview(dialog);
  RecordView = dialog;
  ViewKind view = ViewOf(dialog);

  int caption_id =
      TableKind == kAddressBook ? res::kIdsAddressBookCaption : res::kIdsGenericCaption;
  std::string caption = res::String(caption_id) + " " + OemToUtf8(CurrentTablePath);
  win::SetWindowText(dialog, caption.c_str());
  for (const EditLimit& e : EditLimits(view)) {
    win::SendDlgItemMessage(dialog, e.id, win::EM_LIMITTEXT, static_cast<win::WPARAM>(e.limit),
                            0);
  }

  DOGATHER(!NewRecord);

  win::HMENU menu = win::GetMenu(dialog);
  if (!SortOrdersUnavailable) {
    DOUNNDX(SortOrdersUnavailable, TableKind, menu);
    DOCKNDX(SortOrdersUnavailable, TableKind, menu);
  }
  win::EnableMenuItem(menu, ids::kCopyFieldFromLast,
                      win::MF_BYCOMMAND | (NewRecord ? win::MF_ENABLED : win::MF_GRAYED));
  win::EnableMenuItem(menu, ids::kZoom,
                      win::MF_BYCOMMAND | (NewRecord ? win::MF_GRAYED : win::MF_ENABLED));
  win::CheckMenuItem(menu, ids::kHideDeleted,
                     win::MF_BYCOMMAND | (HideDeleted ? win::MF_CHECKED : win::MF_UNCHECKED));

  for (int id : SubclassedControls(TableKind, view)) {
    if (win::HWND control = win::GetDlgItem(dialog, id)) SUBCLSCW(Instance, control, dialog);
  }
}

}  // namespace rostelle
