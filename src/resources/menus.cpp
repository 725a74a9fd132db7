// The menu resources. Text after "\t" is only shown: the Ctrl keys work through the subclassed
// controls of the record view, not through accelerators.
#include "resources/menus.h"

#include "resources/command_ids.h"

namespace rostelle::res {
namespace {

using win::MenuItemTemplate;
using win::MenuTemplate;
using win::MF_CHECKED;
using win::MF_POPUP;
using win::MF_SEPARATOR;
using win::MF_STRING;

MenuItemTemplate Item(int id, const char* text, win::UINT flags = MF_STRING) {
  return MenuItemTemplate{static_cast<win::UINT>(id), text, flags, {}};
}
MenuItemTemplate Separator() { return MenuItemTemplate{0, "", MF_SEPARATOR, {}}; }
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items) {
  return MenuItemTemplate{0, text, MF_POPUP, std::move(items)};
}

// The table's own kind is "Address Book..." in one menu and "Generic..." in the other.
MenuItemTemplate FileMenu(const char* own_kind) {
  return Popup("&File",
               {Item(ids::kNewAddressBook, "&New Address Book..."),
                Item(ids::kNewGeneric, "New &Generic..."),
                Item(ids::kOpenAddressBook, "&Open Address Book...\tCtrl+A"),
                Item(ids::kOpenGeneric, "Open Gene&ric...\tCtrl+G"),
                Separator(),
                Popup("&Import From",
                      {Item(ids::kImportOwnKind, own_kind),
                       Item(ids::kImportDbase, "&dBASE..."),
                       Item(ids::kImportDosList, "&Velliran Rostelle for DOS..."),
                       Item(ids::kImportDelimited, "ASCII &Comma Delimited..."),
                       Item(ids::kImportFixed, "ASCII &Fixed Length..."),
                       Item(ids::kImportCardfile, "&Windows Cardfile..."),
                       Item(ids::kImportVcard, "vCa&rd...")}),
                Popup("&Export To",
                      {Item(ids::kExportOwnKind, own_kind),
                       Item(ids::kExportDbase, "&dBASE..."),
                       Item(ids::kExportDelimited, "ASCII &Comma Delimited..."),
                       Item(ids::kExportFixed, "ASCII &Fixed Length..."),
                       Item(ids::kExportUtf8, "Comma Delimited (&UTF-8)..."),
                       Item(ids::kExportVcard, "vCa&rd...")}),
                Separator(),
                Item(ids::kPrint, "&Print...\tCtrl+P"),
                Separator(),
                Item(ids::kExit, "E&xit\tCtrl+Q")});
}

MenuItemTemplate EditMenu() {
  return Popup("&Edit", {Item(ids::kUndoField, "&Undo Field\tCtrl+Z"),
                         Separator(),
                         Item(ids::kCut, "Cu&t\tCtrl+X"),
                         Item(ids::kCopy, "&Copy\tCtrl+C"),
                         Item(ids::kPaste, "&Paste\tCtrl+V"),
                         Separator(),
                         Item(ids::kCopyToNewRecord, "Copy to Ne&w Record\tCtrl+Y"),
                         Item(ids::kCopyFieldFromLast, "Copy Field from &Last Record\tCtrl+E"),
                         Separator(),
                         Item(ids::kNewRecord, "&New Record\tCtrl+N"),
                         Item(ids::kDeleteRecord, "&Delete Record\tCtrl+D"),
                         Item(ids::kUndoRecord, "Undo &Record\tCtrl+B"),
                         Separator(),
                         Item(ids::kFind, "&Find...\tCtrl+F"),
                         Item(ids::kFindNext, "Find Ne&xt\tCtrl+L"),
                         Separator(),
                         Item(ids::kPreferences, "Pr&eferences...")});
}

enum class Zoom { kWith, kWithout };

MenuItemTemplate ViewMenu(Zoom zoom) {
  std::vector<MenuItemTemplate> items{Item(ids::kTableView, "&Table View\tCtrl+T")};
  if (zoom == Zoom::kWith) items.push_back(Item(ids::kZoom, "&Zoom\tCtrl+O"));
  items.push_back(Separator());
  items.push_back(Item(ids::kSelectRecords, "&Select Records...\tCtrl+S"));
  items.push_back(Item(ids::kShowAllRecords, "Show &All Records\tCtrl+R", MF_CHECKED));
  items.push_back(Item(ids::kHideDeleted, "&Hide Deleted Records"));
  return Popup("&View", std::move(items));
}

// Duplicates are looked for among people: only in the Address Book menu.
enum class Duplicates { kWith, kWithout };

MenuItemTemplate ToolsMenu(Duplicates duplicates) {
  std::vector<MenuItemTemplate> items{Item(ids::kCount, "&Count Selected Records"),
                                      Separator(),
                                      Item(ids::kDeleteSelected, "&Delete Selected Records"),
                                      Item(ids::kRestoreSelected, "&Restore Selected Records"),
                                      Separator(),
                                      Item(ids::kRemoveDeleted, "Re&move Deleted Records")};
  if (duplicates == Duplicates::kWith) {
    items.push_back(Separator());
    items.push_back(Item(ids::kFindDuplicates, "&Find Duplicates..."));
    items.push_back(Item(ids::kUndoMerge, "&Undo Merge"));
  }
  return Popup("&Tools", std::move(items));
}

MenuItemTemplate HelpMenu() {
  return Popup("&Help", {Item(ids::kHelpContents, "&Contents\tF1"),
                         Item(ids::kHelpSearch, "&Search for Help On..."),
                         Item(ids::kHelpHowTo, "&How to Use Help"),
                         Separator(),
                         Item(ids::kAbout, "&About Rostelle...")});
}

}  // namespace

const win::MenuTemplate MAIN_MENU{{
    FileMenu("&Address Book..."),
    EditMenu(),
    ViewMenu(Zoom::kWith),
    Popup("&Sort", {Item(ids::kSortRecordOrder, "&Record Order", MF_CHECKED),
                    Separator(),
                    Item(ids::kSortFirstName, "&First Name"),
                    Item(ids::kSortLastName, "&Last Name"),
                    Item(ids::kSortCompany, "&Company"),
                    Item(ids::kSortPostCode, "&PostCode"),
                    Item(ids::kSortUser1, "&User 1"),
                    Item(ids::kSortDate, "&Date")}),
    ToolsMenu(Duplicates::kWith),
    HelpMenu(),
}};

const win::MenuTemplate GENMAIN_MENU{{
    FileMenu("&Generic..."),
    EditMenu(),
    ViewMenu(Zoom::kWithout),
    Popup("&Sort", {Item(ids::kSortRecordOrder, "&Record Order", MF_CHECKED),
                    Separator(),
                    Item(ids::kSortLine1, "Line&1")}),
    ToolsMenu(Duplicates::kWithout),
    HelpMenu(),
}};

}  // namespace rostelle::res
