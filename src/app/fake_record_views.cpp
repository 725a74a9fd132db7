// Stand-ins for form/record_views.h and form/clipboard.h in the shell's tests. The view is a small dialog with the
// controls the key tables care about, the Sort, Edit and View menus, and OPENDLGMOD as its
// procedure; the form routines only note that they were called.
#include "app/fake_record_views.h"

#include "app/shell.h"
#include "form/clipboard.h"
#include "form/record_views.h"
#include "resources/command_ids.h"
#include "shell/state/shell_state.h"

namespace rostelle {

RecordBuffer Buffer;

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

win::HWND OPEN1MODEL() {
  fake::Calls().push_back("OPEN1MODEL");
  return fake::MakeView();
}
win::HWND OPEN2MODEL() {
  fake::Calls().push_back("OPEN2MODEL");
  return fake::MakeView();
}
win::HWND OPEN3MODEL() {
  fake::Calls().push_back("OPEN3MODEL");
  return fake::MakeView();
}

void DOINITVIEW(win::HWND dialog) {
  RecordView = dialog;
  for (int id : fake::kViewControls) SUBCLSCW(Instance, win::GetDlgItem(dialog, id), dialog);
}

void DOGATHER(bool from_record) {
  fake::Calls().push_back(std::string("DOGATHER(") + (from_record ? "1" : "0") + ")");
}
void DODISPLAY() { fake::Calls().push_back("DODISPLAY"); }
void DOSCATTER() { fake::Calls().push_back("DOSCATTER"); }
bool DOBLANKCHE() { return true; }
void DONAVIGATE(int command) {
  fake::Calls().push_back("DONAVIGATE(" + std::to_string(command) + ")");
}
void DOZOOM() { fake::Calls().push_back("DOZOOM"); }
void DOCUT() { fake::Calls().push_back("DOCUT"); }
void DOCOPY(win::HWND, int) { fake::Calls().push_back("DOCOPY"); }
void DOPASTE() { fake::Calls().push_back("DOPASTE"); }

}  // namespace rostelle
