// The record views' templates. Geometry is in dialog units: a 6-unit margin, a button row at
// the top, 15 units from one field row to the next, labels 2 units below their box's top.
#include "resources/dialogs.h"

#include "resources/command_ids.h"
#include "resources/menus.h"

namespace rostelle::res {
namespace {

using win::DialogItem;
using win::DWORD;

constexpr DWORD kViewStyle =
    win::WS_POPUP | win::WS_VISIBLE | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX;
// The record views' boxes hold what the table stores: text in its character set only.
constexpr DWORD kEditStyle =
    win::ES_LEFT | win::ES_AUTOHSCROLL | win::ES_OEMCONVERT | win::WS_BORDER | win::WS_TABSTOP;
constexpr DWORD kMemoStyle = win::ES_LEFT | win::ES_MULTILINE | win::ES_AUTOVSCROLL |
                             win::ES_OEMCONVERT | win::WS_VSCROLL | win::WS_BORDER |
                             win::WS_TABSTOP;
constexpr int kRow = 12;  // height of a single-line box, a button row is 14

DialogItem Edit(int id, int x, int y, int cx) {
  return DialogItem{"EDIT", id, "", x, y, cx, kRow, kEditStyle};
}
DialogItem Memo(int x, int y, int cx, int cy) {
  return DialogItem{"EDIT", ids::kMemo, "", x, y, cx, cy, kMemoStyle};
}
DialogItem Label(const char* text, int x, int y, int cx, int id = -1) {
  return DialogItem{"STATIC", id, text, x, y, cx, 8, win::SS_LEFT};
}
DialogItem Group(const char* text, int x, int y, int cx, int cy) {
  return DialogItem{"BUTTON", -1, text, x, y, cx, cy, win::BS_GROUPBOX};
}
DialogItem Check(int id, const char* text, int x, int y, int cx) {
  return DialogItem{"BUTTON", id, text, x, y, cx, 10, win::BS_AUTOCHECKBOX | win::WS_TABSTOP};
}
DialogItem Button(int id, const char* text, int x, int cx) {
  return DialogItem{"BUTTON", id, text, x, 4, cx, 14, win::BS_PUSHBUTTON | win::WS_TABSTOP};
}

struct ButtonSpec {
  int id;
  const char* text;
  int cx;
};

// The button row: the four navigation buttons close together, a wider gap, then the rest.
void AddButtons(std::vector<DialogItem>* items, int nav_width, int gap,
                const std::vector<ButtonSpec>& rest) {
  const ButtonSpec nav[] = {{ids::kFirstRecord, "|<", nav_width},
                            {ids::kPreviousRecord, "<<", nav_width},
                            {ids::kNextRecord, ">>", nav_width},
                            {ids::kLastRecord, ">|", nav_width}};
  int x = 6;
  for (const ButtonSpec& b : nav) {
    items->push_back(Button(b.id, b.text, x, b.cx));
    x += b.cx + 2;
  }
  x += gap;
  for (const ButtonSpec& b : rest) {
    items->push_back(Button(b.id, b.text, x, b.cx));
    x += b.cx + 2;
  }
}

std::vector<DialogItem> FullViewItems() {
  std::vector<DialogItem> v{
      // The name line, each box labelled above; the date at its right end comes later in the
      // tab order.
      Label("M&r./Ms.", 6, 24, 40), Edit(ids::kMrMs, 6, 33, 40),
      Label("First", 48, 24, 62), Edit(ids::kFirst, 48, 33, 62),
      Label("MI", 112, 24, 16), Edit(ids::kMi, 112, 33, 16),
      Label("Last", 130, 24, 78), Edit(ids::kLast, 130, 33, 78),
      Label("Honors", 210, 24, 50), Edit(ids::kHonors, 210, 33, 50),
      // The address block, labelled on the left.
      Label("Mailing &Name", 6, 52, 50), Edit(ids::kMailName, 58, 50, 150),
      Label("T&itle", 6, 67, 50), Edit(ids::kTitle, 58, 65, 150),
      Label("&Company", 6, 82, 50), Edit(ids::kCompany, 58, 80, 150),
      Label("Address &1", 6, 97, 50), Edit(ids::kAddress1, 58, 95, 150),
      Label("Address &2", 6, 112, 50), Edit(ids::kAddress2, 58, 110, 150),
      Label("Town, Count&y", 6, 127, 50), Edit(ids::kTown, 58, 125, 88),
      Edit(ids::kCounty, 148, 125, 60),
      Label("Code/C&ountry", 6, 142, 50), Edit(ids::kPostCode, 58, 140, 50),
      Edit(ids::kCountry, 110, 140, 98),
      // The three groups on the right.
      Group("&Phone Numbers", 216, 48, 131, 70),
      Label("Home", 222, 61, 30), Edit(ids::kPhoneHome, 254, 59, 87),
      Label("Work", 222, 76, 30), Edit(ids::kPhoneWork, 254, 74, 87),
      Label("Fax", 222, 91, 30), Edit(ids::kPhoneFax, 254, 89, 87),
      Label("Car", 222, 106, 30), Edit(ids::kPhoneCar, 254, 104, 87),
      Group("&User Fields", 216, 122, 131, 56),
      Label("User 1", 222, 135, 30, ids::kUser1Label), Edit(ids::kUser1, 254, 133, 87),
      Label("User 2", 222, 150, 30, ids::kUser1Label + 1), Edit(ids::kUser2, 254, 148, 87),
      Label("User 3", 222, 165, 30, ids::kUser1Label + 2), Edit(ids::kUser3, 254, 163, 87),
      Group("Sub&lists", 216, 182, 131, 68),
      Check(ids::kList1, "List 1", 224, 196, 117),
      Check(ids::kList2, "List 2", 224, 212, 117),
      Check(ids::kList3, "List 3", 224, 228, 117),
      // The memo across the lower left, then the date.
      Label("&Memo", 6, 158, 50), Memo(6, 168, 202, 82),
      Label("&Date", 297, 24, 50), Edit(ids::kDate, 297, 33, 50),
  };
  AddButtons(&v, 20, 8,
             {{ids::kSaveButton, "Save", 32},
              {ids::kNewButton, "New", 32},
              {ids::kDeleteButton, "Delete", 34},
              {ids::kFindButton, "Find", 32},
              {ids::kFindNextButton, "Find Next", 42},
              {ids::kZoomButton, "&Zoom", 32}});
  return v;
}

std::vector<DialogItem> ShortViewItems() {
  std::vector<DialogItem> v{
      Edit(ids::kMrMs, 6, 24, 34),
      Edit(ids::kFirst, 42, 24, 58),
      Edit(ids::kMi, 102, 24, 14),
      Edit(ids::kLast, 118, 24, 80),
      Edit(ids::kHonors, 200, 24, 76),
      Label("T&itle", 6, 44, 36), Edit(ids::kTitle, 44, 42, 232),
      Label("&Company", 6, 59, 36), Edit(ids::kCompany, 44, 57, 232),
      Label("H&ome", 6, 76, 36), Edit(ids::kPhoneHome, 44, 74, 94),
      Label("Fa&x", 144, 76, 36), Edit(ids::kPhoneFax, 182, 74, 94),
      Label("&Work", 6, 91, 36), Edit(ids::kPhoneWork, 44, 89, 94),
      Label("C&ar", 144, 91, 36), Edit(ids::kPhoneCar, 182, 89, 94),
  };
  AddButtons(&v, 18, 4,
             {{ids::kSaveButton, "Save", 28},
              {ids::kNewButton, "New", 28},
              {ids::kDeleteButton, "Delete", 30},
              {ids::kFindButton, "Find", 28},
              {ids::kFindNextButton, "Find Next", 38},
              {ids::kZoomButton, "&Zoom", 24}});
  return v;
}

std::vector<DialogItem> GenericViewItems() {
  static const char* const kLineLabels[6] = {"Line &1", "Line &2", "Line &3",
                                             "Line &4", "Line &5", "Line &6"};
  std::vector<DialogItem> v;
  for (int i = 0; i < 6; ++i) {
    int y = 24 + 15 * i;
    v.push_back(Label(kLineLabels[i], 6, y + 2, 36, ids::kLine1Label + i));
    v.push_back(Edit(ids::kLine1 + i, 44, y, 150));
  }
  v.push_back(Label("&Memo", 6, 116, 36));
  v.push_back(Memo(44, 114, 226, 42));
  v.push_back(Label("&Date", 202, 26, 22));
  v.push_back(Edit(ids::kDate, 226, 24, 44));
  AddButtons(&v, 18, 6,
             {{ids::kSaveButton, "Save", 30},
              {ids::kNewButton, "New", 30},
              {ids::kDeleteButton, "Delete", 32},
              {ids::kFindButton, "Find", 30},
              {ids::kFindNextButton, "Find Next", 42}});
  return v;
}

}  // namespace

const win::DialogTemplate DIALOG_1{"Address Book", 12, -3, 353, 270, "Helv", 8, kViewStyle,
                                   FullViewItems(), &MAIN_MENU};
const win::DialogTemplate DIALOG_2{"Address Book", 12, -3, 282, 120, "Helv", 8, kViewStyle,
                                   ShortViewItems(), &MAIN_MENU};
const win::DialogTemplate DIALOG_3{"Address Book (Generic)", 12, -3, 276, 173, "Helv", 8,
                                   kViewStyle, GenericViewItems(), &GENMAIN_MENU};

}  // namespace rostelle::res
