// Stand-ins for the form routines the dispatch calls, registered for the dispatch's tests. The
// view is a small dialog with the controls the key tables care about, the Sort, Edit and View
// menus, and OPENDLGMOD as its procedure; the form routines only note that they were called.
#include "app/fake_record_views.h"

#include "app/dispatch.h"
#include "form/clipboard.h"
#include "form/record_views.h"
#include "form/stand_ins.h"
#include "resources/command_ids.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"

namespace rostelle {

namespace fake {
namespace {

win::MenuItemTemplate Item(int id, const char* text, win::UINT flags = win::MF_STRING) {
  win::MenuItemTemplate item;
  item.id = static_cast<win::UINT>(id);
  item.text = text;
  item.flags = flags;
  return item;
}

win::MenuItemTemplate Popup(const char* text, std::vector<win::MenuItemTemplate> items) {
  win::MenuItemTemplate popup = Item(0, text, win::MF_POPUP);
  popup.items = std::move(items);
  return popup;
}

const win::MenuTemplate& Menu() {
  static const win::MenuTemplate menu{{
      Popup("&File", {Item(ids::kPrint, "&Print"), Item(ids::kExit, "E&xit"),
                      Item(ids::kExportOwnKind, "Export"), Item(ids::kExportDbase, "dBASE"),
                      Item(ids::kExportDelimited, "Comma"), Item(ids::kExportFixed, "Fixed")}),
      Popup("&Edit",
            {Item(ids::kUndoField, "&Undo Field"), Item(ids::kCut, "Cu&t"),
             Item(ids::kPaste, "&Paste"), Item(ids::kDeleteRecord, "&Delete Record"),
             Item(ids::kFindNext, "Find &Next"), Item(ids::kCopyFieldFromLast, "Copy &Field")}),
      Popup("&View", {Item(ids::kTableView, "&Table View"), Item(ids::kZoom, "&Zoom"),
                      Item(ids::kShowAllRecords, "Show &All", win::MF_CHECKED),
                      Item(ids::kHideDeleted, "&Hide Deleted")}),
      Popup("&Sort", {Item(ids::kSortRecordOrder, "&Record Order", win::MF_CHECKED),
                      Item(ids::kSortFirstName, "&First Name"),
                      Item(ids::kSortLastName, "&Last Name"), Item(ids::kSortCompany, "&Company"),
                      Item(ids::kSortPostCode, "&PostCode"), Item(ids::kSortUser1, "&User 1"),
                      Item(ids::kSortDate, "&Date"), Item(ids::kSortLine1, "L&ine1")}),
  }};
  return menu;
}

const win::DialogTemplate& Template() {
  static const win::DialogTemplate view = [] {
    win::DialogTemplate t;
    t.caption = "Test view";
    t.cx = 300;
    t.cy = 140;
    t.style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_VISIBLE;
    t.menu = &Menu();
    t.items = {
        {"EDIT", ids::kLast, "", 4, 4, 80, 12,
         win::WS_BORDER | win::ES_AUTOHSCROLL | win::WS_TABSTOP},
        {"EDIT", ids::kMemo, "", 4, 20, 120, 40,
         win::WS_BORDER | win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL |
             win::WS_TABSTOP},
        {"BUTTON", ids::kNewButton, "New", 130, 4, 40, 14, win::BS_PUSHBUTTON | win::WS_TABSTOP},
        {"BUTTON", ids::kList1, "List 1", 130, 22, 50, 12, win::BS_AUTOCHECKBOX | win::WS_TABSTOP},
        {"BUTTON", ids::kFindNextButton, "Find Next", 180, 4, 50, 14,
         win::BS_PUSHBUTTON | win::WS_TABSTOP},
        {"BUTTON", ids::kSaveButton, "Save", 240, 4, 40, 14, win::BS_PUSHBUTTON | win::WS_TABSTOP},
    };
    return t;
  }();
  return view;
}

}  // namespace

const int kViewControls[] = {ids::kLast, ids::kMemo, ids::kNewButton, ids::kList1,
                             ids::kFindNextButton};
const int kViewControlCount = sizeof kViewControls / sizeof kViewControls[0];

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

win::HWND MakeView() {
  INITINFOCW();
  win::HWND view = win::CreateDialog(Instance, &Template(), MainWindow, &OPENDLGMOD);
  RecordView = view;
  return view;
}

}  // namespace fake

namespace fake {

void InstallFakeForm() {
  stand_ins::open_view.Set([](int which) {
    Calls().push_back("OPEN" + std::to_string(which) + "MODEL");
    return MakeView();
  });
  stand_ins::doinitview.Set([](win::HWND dialog) {
    RecordView = dialog;
    for (int id : kViewControls) SUBCLSCW(Instance, win::GetDlgItem(dialog, id), dialog);
  });
  stand_ins::dogather.Set([](bool from_record) {
    Calls().push_back(std::string("DOGATHER(") + (from_record ? "1" : "0") + ")");
  });
  stand_ins::dodisplay.Set([] { Calls().push_back("DODISPLAY"); });
  stand_ins::doscatter.Set([] { Calls().push_back("DOSCATTER"); });
  stand_ins::doblankche.Set([] { return true; });
  stand_ins::donavigate.Set(
      [](int command) { Calls().push_back("DONAVIGATE(" + std::to_string(command) + ")"); });
  stand_ins::dozoom.Set([] { Calls().push_back("DOZOOM"); });
  stand_ins::docut.Set([] { Calls().push_back("DOCUT"); });
  stand_ins::docopy.Set([](win::HWND, int) { Calls().push_back("DOCOPY"); });
  stand_ins::dopaste.Set([] { Calls().push_back("DOPASTE"); });
}

}  // namespace fake
}  // namespace rostelle
