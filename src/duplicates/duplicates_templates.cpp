// The Find Duplicates template. Geometry in dialog units: a 6-unit margin, columns 100 units
// wide, the buttons in one row along the bottom.
#include "duplicates/duplicates_templates.h"

#include <vector>

#include "platform/dialog_items.h"

namespace rostelle {
namespace {

using win::DialogItem;

constexpr int kTop = 44;
constexpr int kListHeight = 224;  // all 26 fields without scrolling
constexpr int kColumnWidth = 100;
constexpr int kNamesWidth = 60;

win::DialogItem List(int id, int x, int cx, win::DWORD extra) {
  return DialogItem{"LISTBOX", id, "", x, kTop, cx, kListHeight,
                    win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP | extra};
}

std::vector<DialogItem> DuplicatesItems() {
  using namespace dup;
  std::vector<DialogItem> items = {
      dlg::Label("", 6, 6, 462, kGroupText),
      dlg::Label("", 6, 16, 462, kReasonText),
      dlg::Label("Field:", 6, 32, kNamesWidth),
      List(kFieldNames, 6, kNamesWidth, 0),
  };
  for (int i = 0; i < kColumns; ++i) {
    int x = 70 + i * (kColumnWidth + 4);
    items.push_back(DialogItem{"BUTTON", kKeepRadio1 + i, "Keep", x, 31, kColumnWidth, 10,
                               win::BS_RADIOBUTTON | win::WS_TABSTOP | (i == 0 ? win::WS_GROUP : 0)});
    items.push_back(List(kRecordList1 + i, x, kColumnWidth, win::LBS_NOTIFY));
  }
  int merged_x = 70 + kColumns * (kColumnWidth + 4);
  items.push_back(dlg::Label("Merged record:", merged_x, 32, kColumnWidth));
  items.push_back(List(kMergedList, merged_x, kColumnWidth, 0));
  int y = kTop + kListHeight + 6;
  items.push_back(dlg::PushButton(kMergeButton, "&Merge", 6, y, 60, win::BS_DEFPUSHBUTTON));
  items.push_back(dlg::PushButton(kNotDuplicatesButton, "&Not Duplicates", 72, y, 66));
  items.push_back(dlg::PushButton(kSkipButton, "&Skip", 144, y, 60));
  items.push_back(dlg::PushButton(win::IDCANCEL, "Close", 210, y, 60));
  items.push_back(dlg::PushButton(kHelpButton, "&Help", 276, y, 60));
  return items;
}

}  // namespace

const win::DialogTemplate DialogDuplicates =
    dlg::ModalTemplate("Find Duplicates", 70 + 4 * 104 + 2, kTop + kListHeight + 26,
                       DuplicatesItems());

}  // namespace rostelle
