// The Preferences templates. Geometry in dialog units: a 6-unit margin, name rows 15 units apart
// inside their group boxes (14 in the taller Generic group), the four radio buttons 12 apart.
#include "prefs/pref_templates.h"

#include <vector>

#include "platform/dialog_items.h"

namespace rostelle {
namespace {

using dlg::Label;
using win::DialogItem;
using win::DWORD;

// No ES_AUTOHSCROLL: a name is only as long as its box shows.
constexpr DWORD kNameStyle = win::ES_LEFT | win::WS_BORDER | win::WS_TABSTOP;

DialogItem NameBox(int id, int x, int y) {
  return DialogItem{"EDIT", id, "", x, y, pref::kNameBoxWidth, 12, kNameStyle};
}
// Both push buttons are 48 units wide.
DialogItem Push(int id, const char* text, int x, int y, DWORD type) {
  return dlg::PushButton(id, text, x, y, 48, type);
}

// Three labelled name boxes in a group box whose top left corner is (x, y).
void AddNameGroup(std::vector<DialogItem>* items, const char* caption,
                  const char* const (&labels)[3], int first_id, int x, int y) {
  items->push_back(dlg::GroupBox(caption, x, y, 130, 58, pref::kNamesGroup));
  for (int i = 0; i < 3; ++i) {
    int row = y + 12 + 15 * i;
    items->push_back(Label(labels[i], x + 6, row + 2, 30));
    items->push_back(NameBox(first_id + i, x + 38, row));
  }
}

// The "&Date Format" group with its four radio buttons, top left corner at (x, y).
void AddDateGroup(std::vector<DialogItem>* items, int x, int y) {
  items->push_back(dlg::GroupBox("&Date Format", x, y, 100, 64, pref::kDateGroup));
  struct Radio {
    int id;
    const char* text;
  };
  const Radio radios[] = {{pref::kAmericanRadio, "mm/dd/yy (American)"},
                          {pref::kBritishRadio, "dd/mm/yy (British)"},
                          {pref::kGermanRadio, "dd.mm.yy (German)"},
                          {pref::kItalianRadio, "dd-mm-yy (Italian)"}};
  for (int i = 0; i < 4; ++i) {
    DWORD style = win::BS_RADIOBUTTON | win::WS_TABSTOP | (i == 0 ? win::WS_GROUP : 0);
    items->push_back(
        DialogItem{"BUTTON", radios[i].id, radios[i].text, x + 6, y + 12 + 12 * i, 90, 10, style});
  }
}

std::vector<DialogItem> AddressBookItems() {
  static const char* const kUserLabels[3] = {"User 1", "User 2", "User 3"};
  static const char* const kListLabels[3] = {"List 1", "List 2", "List 3"};
  std::vector<DialogItem> v;
  AddNameGroup(&v, "&User Names", kUserLabels, pref::kUser1Box, 6, 4);
  AddNameGroup(&v, "&Sublist Names", kListLabels, pref::kList1Box, 6, 66);
  AddDateGroup(&v, 142, 4);
  v.push_back(Push(win::IDOK, "OK", 142, 110, win::BS_DEFPUSHBUTTON));
  v.push_back(Push(win::IDCANCEL, "Cancel", 194, 110, win::BS_PUSHBUTTON));
  return v;
}

std::vector<DialogItem> GenericItems() {
  static const char* const kLineLabels[6] = {"Line &1", "Line &2", "Line &3",
                                             "Line &4", "Line &5", "Line &6"};
  std::vector<DialogItem> v;
  AddDateGroup(&v, 6, 4);
  v.push_back(dlg::GroupBox("Line Names", 112, 4, 130, 100, pref::kNamesGroup));
  for (int i = 0; i < 6; ++i) {
    int row = 16 + 14 * i;
    v.push_back(Label(kLineLabels[i], 118, row + 2, 30));
    v.push_back(NameBox(pref::kLine1Box + i, 150, row));
  }
  v.push_back(Push(win::IDOK, "OK", 6, 90, win::BS_DEFPUSHBUTTON));
  v.push_back(Push(win::IDCANCEL, "Cancel", 58, 90, win::BS_PUSHBUTTON));
  return v;
}

}  // namespace

// Both dialogs are 248 units wide.
const win::DialogTemplate DialogPref =
    dlg::ModalTemplate("Preferences", 248, 130, AddressBookItems());
const win::DialogTemplate DialogPrefGen =
    dlg::ModalTemplate("Preferences", 248, 110, GenericItems());

}  // namespace rostelle
