// The import dialog templates. Geometry in dialog units: a 6-unit margin, the three lists of
// the match dialog side by side, the buttons in one row below them.
#include "transfer/commands/transfer_templates.h"

#include <vector>

#include "platform/dialog_items.h"

namespace rostelle {
namespace {

using dlg::Label;
using dlg::PushButton;
using win::DialogItem;
using win::DWORD;

constexpr DWORD kListStyle = win::LBS_NOTIFY | win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP;

std::vector<DialogItem> MatchItems() {
  using namespace xfer;
  std::vector<DialogItem> v;
  v.push_back(Label("&Source Field:", 6, 4, 90));
  v.push_back(DialogItem{"LISTBOX", kSourceList, "", 6, 14, 90, 104, kListStyle});
  v.push_back(Label("&Target Field:", 102, 4, 80));
  v.push_back(DialogItem{"LISTBOX", kTargetList, "", 102, 14, 80, 104, kListStyle});
  v.push_back(Label("&Joined Fields:", 188, 4, 130));
  v.push_back(DialogItem{"LISTBOX", kJoinList, "", 188, 14, 130, 104, kListStyle});
  v.push_back(PushButton(win::IDOK, "OK", 6, 124, 50, win::BS_DEFPUSHBUTTON));
  v.push_back(PushButton(win::IDCANCEL, "Cancel", 62, 124, 50, win::BS_PUSHBUTTON));
  v.push_back(PushButton(kMatchAll, "&Match All", 118, 124, 62, win::BS_PUSHBUTTON));
  v.push_back(PushButton(kJoinField, "&Join Field", 186, 124, 62, win::BS_PUSHBUTTON));
  v.push_back(PushButton(kRemoveJoin, "&Remove Join", 254, 124, 64, win::BS_PUSHBUTTON));
  v.push_back(Label("Display:", 6, 146, 40));
  v.push_back(DialogItem{"BUTTON", kShowNames, "Field &Names", 48, 145, 62, 10,
                         win::BS_RADIOBUTTON | win::WS_TABSTOP | win::WS_GROUP});
  v.push_back(DialogItem{"BUTTON", kShowContent, "Field &Content", 112, 145, 66, 10,
                         win::BS_RADIOBUTTON | win::WS_TABSTOP});
  v.push_back(PushButton(kPreviousSample, "<<", 186, 142, 30, win::BS_PUSHBUTTON));
  v.push_back(PushButton(kNextSample, ">>", 220, 142, 30, win::BS_PUSHBUTTON));
  v.push_back(dlg::GroupBox("", 6, 160, 312, 20));
  v.push_back(Label("", 12, 168, 300, kMatchStatus));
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
  v.push_back(DialogItem{"LISTBOX", kSampleList, "", 6, 58, 300, 80, kListStyle | win::WS_HSCROLL});
  v.push_back(PushButton(win::IDOK, "&Ok", 6, 144, 50, win::BS_DEFPUSHBUTTON));
  v.push_back(PushButton(win::IDCANCEL, "C&ancel", 62, 144, 50, win::BS_PUSHBUTTON));
  v.push_back(PushButton(kSelectField, "&Select", 118, 144, 50, win::BS_PUSHBUTTON));
  v.push_back(PushButton(kSdfHelp, "&Help", 174, 144, 50, win::BS_PUSHBUTTON));
  return v;
}

std::vector<DialogItem> TextImportItems() {
  using namespace xfer;
  constexpr DWORD kCombo = win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP;
  std::vector<DialogItem> v;
  v.push_back(Label("&Character set:", 6, 7, 60));
  v.push_back(DialogItem{"COMBOBOX", kCharsetCombo, "", 68, 5, 170, 120, kCombo});
  v.push_back(Label("&Separator:", 6, 24, 60));
  v.push_back(DialogItem{"COMBOBOX", kSeparatorCombo, "", 68, 22, 80, 60, kCombo});
  v.push_back(DialogItem{"BUTTON", kHeadingsCheck, "First line holds &headings", 156, 23, 120, 10,
                         win::BS_AUTOCHECKBOX | win::WS_TABSTOP});
  v.push_back(Label("&Preview:", 6, 40, 60));
  v.push_back(DialogItem{"LISTBOX", kPreviewList, "", 6, 50, 300, 80, kListStyle | win::WS_HSCROLL});
  v.push_back(PushButton(win::IDOK, "OK", 6, 136, 50, win::BS_DEFPUSHBUTTON));
  v.push_back(PushButton(win::IDCANCEL, "Cancel", 62, 136, 50, win::BS_PUSHBUTTON));
  return v;
}

std::vector<DialogItem> LackingItems() {
  using namespace xfer;
  std::vector<DialogItem> v;
  v.push_back(DialogItem{"STATIC", kLackingText, "", 6, 6, 248, 34, win::SS_LEFT});
  v.push_back(PushButton(kNearestLetters, "&Nearest Letters", 6, 46, 76, win::BS_DEFPUSHBUTTON));
  v.push_back(PushButton(kSkipRecords, "&Skip Those Records", 88, 46, 86, win::BS_PUSHBUTTON));
  v.push_back(PushButton(win::IDCANCEL, "Cancel", 180, 46, 74, win::BS_PUSHBUTTON));
  return v;
}

}  // namespace

const win::DialogTemplate IMPORT_MATCH =
    dlg::ModalTemplate("Import Match Fields", 324, 186, MatchItems());
const win::DialogTemplate SDF_IMPORT =
    dlg::ModalTemplate("SDF Import Structure", 312, 164, SdfItems(), "Courier New");
const win::DialogTemplate TEXT_IMPORT =
    dlg::ModalTemplate("Text Import", 312, 156, TextImportItems());
const win::DialogTemplate LACKING_CHARS =
    dlg::ModalTemplate("Characters the Table Cannot Hold", 260, 66, LackingItems());

}  // namespace rostelle
