// The import dialog templates. Geometry in dialog units: a 6-unit margin, the three lists of
// the match dialog side by side, the buttons in one row below them.
#include "transfer/commands/transfer_templates.h"

#include <vector>

namespace rostelle {
namespace {

using win::DialogItem;
using win::DWORD;

constexpr DWORD kDialogStyle =
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME;
constexpr DWORD kListStyle = win::LBS_NOTIFY | win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP;

DialogItem Label(const char* text, int x, int y, int cx) {
  return DialogItem{"STATIC", -1, text, x, y, cx, 8, win::SS_LEFT};
}
DialogItem Push(int id, const char* text, int x, int y, int cx, DWORD type) {
  return DialogItem{"BUTTON", id, text, x, y, cx, 14, type | win::WS_TABSTOP | win::WS_GROUP};
}

std::vector<DialogItem> MatchItems() {
  using namespace xfer;
  std::vector<DialogItem> v;
  v.push_back(Label("&Source Field:", 6, 4, 90));
  v.push_back(DialogItem{"LISTBOX", kSourceList, "", 6, 14, 90, 104, kListStyle});
  v.push_back(Label("&Target Field:", 102, 4, 80));
  v.push_back(DialogItem{"LISTBOX", kTargetList, "", 102, 14, 80, 104, kListStyle});
  v.push_back(Label("&Joined Fields:", 188, 4, 130));
  v.push_back(DialogItem{"LISTBOX", kJoinList, "", 188, 14, 130, 104, kListStyle});
  v.push_back(Push(win::IDOK, "OK", 6, 124, 50, win::BS_DEFPUSHBUTTON));
  v.push_back(Push(win::IDCANCEL, "Cancel", 62, 124, 50, win::BS_PUSHBUTTON));
  v.push_back(Push(kMatchAll, "&Match All", 118, 124, 62, win::BS_PUSHBUTTON));
  v.push_back(Push(kJoinField, "&Join Field", 186, 124, 62, win::BS_PUSHBUTTON));
  v.push_back(Push(kRemoveJoin, "&Remove Join", 254, 124, 64, win::BS_PUSHBUTTON));
  v.push_back(Label("Display:", 6, 146, 40));
  v.push_back(DialogItem{"BUTTON", kShowNames, "Field &Names", 48, 145, 62, 10,
                         win::BS_RADIOBUTTON | win::WS_TABSTOP | win::WS_GROUP});
  v.push_back(DialogItem{"BUTTON", kShowContent, "Field &Content", 112, 145, 66, 10,
                         win::BS_RADIOBUTTON | win::WS_TABSTOP});
  v.push_back(Push(kPreviousSample, "<<", 186, 142, 30, win::BS_PUSHBUTTON));
  v.push_back(Push(kNextSample, ">>", 220, 142, 30, win::BS_PUSHBUTTON));
  v.push_back(DialogItem{"BUTTON", -1, "", 6, 160, 312, 20, win::BS_GROUPBOX});
  v.push_back(DialogItem{"STATIC", kMatchStatus, "", 12, 168, 300, 8, win::SS_LEFT});
  return v;
}

std::vector<DialogItem> SdfItems() {
  using namespace xfer;
  std::vector<DialogItem> v;
  v.push_back(Label("Select &Field:", 6, 4, 120));
  v.push_back(DialogItem{"EDIT", kSampleEdit, "", 6, 14, 300, 28,
                         win::ES_LEFT | win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_BORDER |
                             win::WS_VSCROLL | win::WS_TABSTOP});
  v.push_back(Label("Select &Record:", 6, 48, 120));
  v.push_back(DialogItem{"LISTBOX", kSampleList, "", 6, 58, 300, 80,
                         kListStyle | win::WS_HSCROLL});
  v.push_back(Push(win::IDOK, "&Ok", 6, 144, 50, win::BS_DEFPUSHBUTTON));
  v.push_back(Push(win::IDCANCEL, "C&ancel", 62, 144, 50, win::BS_PUSHBUTTON));
  v.push_back(Push(kSelectField, "&Select", 118, 144, 50, win::BS_PUSHBUTTON));
  v.push_back(Push(kSdfHelp, "&Help", 174, 144, 50, win::BS_PUSHBUTTON));
  return v;
}

}  // namespace

const win::DialogTemplate IMPORT_MATCH{"Import Match Fields", 20, 20, 324, 186, "Helv", 8,
                                       kDialogStyle, MatchItems()};
const win::DialogTemplate SDF_IMPORT{"SDF Import Structure", 20, 20, 312, 164, "Courier New", 8,
                                     kDialogStyle, SdfItems()};

}  // namespace rostelle
