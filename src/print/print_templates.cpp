// The print templates. Geometry in dialog units: a 6-unit margin, a column of push buttons on
// the right of each dialog, line rows 14 units apart in the Layout and Return Address dialogs.
#include "print/print_templates.h"

#include <vector>

#include "platform/dialog_items.h"

namespace rostelle {
namespace {

using dlg::Label;
using dlg::TextBox;
using win::DialogItem;
using win::DWORD;

// Every push button here is 56 units wide.
DialogItem Push(int id, const char* text, int x, int y, DWORD type = win::BS_PUSHBUTTON) {
  return dlg::PushButton(id, text, x, y, 56, type);
}

// The options down the left as they are read, then the buttons down the right: Tab visits
// them in that order. The list is wide enough for the longest style name.
std::vector<DialogItem> PrintItems() {
  using namespace prt;
  std::vector<DialogItem> items = {
      Label("Pr&int Style:", 6, 6, 190),
      DialogItem{"LISTBOX", kStyleList, "", 6, 16, 190, 76,
                 win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP},
      dlg::GroupBox("", 6, 92, 190, 20),
      Label("", 10, 101, 44, kAcrossText, win::SS_LEFT),
      Label("", 56, 101, 40, kDownText, win::SS_CENTER),
      Label("", 98, 101, 52, kPerPageText, win::SS_CENTER),
      Label("", 152, 101, 40, kLinesText, win::SS_RIGHT),
      dlg::GroupBox("Records", 6, 116, 80, 38),
      DialogItem{"BUTTON", kAllRecordsRadio, "&All Records", 12, 126, 70, 10,
                 win::BS_RADIOBUTTON | win::WS_TABSTOP | win::WS_GROUP},
      DialogItem{"BUTTON", kCurrentRecordRadio, "Current &Record", 12, 139, 70, 10,
                 win::BS_RADIOBUTTON | win::WS_TABSTOP},
      DialogItem{"BUTTON", kBulkMailBox, "&Bulk Mail", 100, 120, 80, 10,
                 win::BS_CHECKBOX | win::WS_TABSTOP | win::WS_GROUP},
      DialogItem{"BUTTON", kOmitBlankBox, "O&mit Blank Lines", 100, 133, 80, 10,
                 win::BS_CHECKBOX | win::WS_TABSTOP | win::WS_GROUP},
      Label("&Copies:", 6, 162, 30),
      TextBox(kCopiesBox, 38, 160, 30),
      Label("Starting &Label:", 100, 162, 56),
      TextBox(kStartLabelBox, 158, 160, 38),
      DialogItem{"BUTTON", kPostalBarcodeBox, "P&ostal Barcode", 6, 180, 76, 10,
                 win::BS_CHECKBOX | win::WS_TABSTOP | win::WS_GROUP},
      DialogItem{"BUTTON", kSortForPostBox, "Sort &for the Post", 100, 180, 80, 10,
                 win::BS_CHECKBOX | win::WS_TABSTOP | win::WS_GROUP},
      DialogItem{"BUTTON", kHouseholdBox, "One label per hous&ehold", 6, 194, 160, 10,
                 win::BS_CHECKBOX | win::WS_TABSTOP | win::WS_GROUP},
      Label("&Name:", 18, 209, 28),
      DialogItem{"COMBOBOX", kHouseholdNameList, "", 48, 207, 148, 60,
                 win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP},
      Push(kPrintButton, "&Print", 204, 6, win::BS_DEFPUSHBUTTON),
      Push(kPreviewButton, "Pre&view", 204, 24),
      Push(kSetupButton, "Print &Setup", 204, 42),
      Push(win::IDCANCEL, "Cancel", 204, 60),
      Push(kHelpButton, "&Help", 204, 78),
      Push(kLayoutButton, "La&yout", 204, 106),
      Push(kBitmapButton, "&Use Bitmap", 204, 124),
      Push(kReturnButton, "Re&turn Address", 204, 142),
      Push(kPostalButton, "Postal &Details", 204, 160),
  };
  return items;
}

const char* const kLineLabels[12] = {
    "Line &1:", "Line &2:", "Line &3:", "Line &4:", "Line &5:", "Line &6:",
    "Line &7:", "Line &8:", "Line &9:", "Line 10:", "Line 11:", "Line 12:"};

std::vector<DialogItem> LayoutItems() {
  using namespace prt;
  std::vector<DialogItem> items = {Label("&Text:", 42, 6, 100),
                                   Label("&Report Fields:", 156, 6, 100)};
  for (int i = 0; i < 12; ++i) {
    int y = 18 + 14 * i;
    items.push_back(Label(kLineLabels[i], 6, y + 2, 34, kLineLabel1 + i));
    items.push_back(TextBox(kLineText1 + i, 42, y, 108));
    items.push_back(DialogItem{"COMBOBOX", kLineField1 + i, "", 156, y, 116, 120,
                               win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP});
  }
  items.push_back(Push(kOkButton, "OK", 280, 18, win::BS_DEFPUSHBUTTON));
  items.push_back(Push(win::IDCANCEL, "Cancel", 280, 36));
  return items;
}

std::vector<DialogItem> ReturnItems() {
  using namespace prt;
  std::vector<DialogItem> items = {Label("&Text:", 42, 6, 100)};
  for (int i = 0; i < 9; ++i) {
    int y = 18 + 14 * i;
    items.push_back(Label(kLineLabels[i], 6, y + 2, 34));
    items.push_back(TextBox(kLineText1 + i, 42, y, 160));
  }
  items.push_back(Push(kOkButton, "OK", 210, 18, win::BS_DEFPUSHBUTTON));
  items.push_back(Push(win::IDCANCEL, "Cancel", 210, 36));
  return items;
}

std::vector<DialogItem> PostalItems() {
  using namespace prt;
  return {
      Label("Default &Country:", 6, 8, 70),
      TextBox(kCountryBox, 80, 6, 100),
      Label("(for addresses without a country)", 80, 20, 110),
      dlg::GroupBox("USPS Intelligent Mail", 6, 34, 184, 78),
      Label("&Barcode ID:", 12, 48, 64),
      TextBox(kImbBarcodeIdBox, 80, 46, 24),
      Label("&Service Type:", 12, 64, 64),
      TextBox(kImbServiceBox, 80, 62, 30),
      Label("&Mailer ID:", 12, 80, 64),
      TextBox(kImbMailerBox, 80, 78, 60),
      Label("Next Se&rial:", 12, 96, 64),
      TextBox(kImbSerialBox, 80, 94, 60),
      Push(kOkButton, "OK", 198, 6, win::BS_DEFPUSHBUTTON),
      Push(win::IDCANCEL, "Cancel", 198, 24),
  };
}

}  // namespace

const win::DialogTemplate DialogPrint = dlg::ModalTemplate("Print Records", 266, 226, PrintItems());
const win::DialogTemplate Custom3_Print = dlg::ModalTemplate("Layout", 342, 190, LayoutItems());
const win::DialogTemplate Print_Ret3 =
    dlg::ModalTemplate("Return Address Print Definition", 272, 148, ReturnItems());
const win::DialogTemplate Postal_Setup =
    dlg::ModalTemplate("Postal Barcode Setup", 260, 118, PostalItems());

}  // namespace rostelle
