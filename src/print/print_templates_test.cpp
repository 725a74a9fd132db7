// The print dialogs as they come up: every control inside its dialog, none over another, every
// caption whole, each mnemonic once per dialog, and the Print Records dialog's Tab order.
#include "print/print_templates.h"

#include "print/print_dialog.h"
#include "print/print_test_support.h"
#include "tables/layouts.h"

namespace rostelle::testing {
namespace {

using win::HWND;
using win::testing::ExpectSoundLayout;
using win::testing::TabOrder;

class PrintTemplatesTest : public PrintTest {
 protected:
  // Opens the dialog `button` of the Print Records dialog starts, checks it, then closes it.
  void CheckNested(HWND dialog, int button, const char* caption) {
    Later([caption] {
      HWND nested = DialogNamed(caption);
      ASSERT_NE(nested, nullptr) << caption;
      ExpectSoundLayout(nested, caption);
      Click(nested, win::IDCANCEL);
    });
    Click(dialog, button);
  }
};

TEST_F(PrintTemplatesTest, EveryPrintDialogIsLaidOutWholeWithItsOwnMnemonics) {
  MakeTable(kAddressBook, {{{"MAIL_NAME", "Ann Archer"}}});
  Store("ZUD", "LastRet", std::to_string(kEnvelopeStyle));
  Run([this](HWND dialog) {
    ExpectSoundLayout(dialog, "Print Records");
    CheckNested(dialog, prt::kLayoutButton, "Layout");
    CheckNested(dialog, prt::kReturnButton, "Return Address Print Definition");
    CheckNested(dialog, prt::kPostalButton, "Postal Barcode Setup");
    Click(dialog, win::IDCANCEL);
  });
}

// Tab goes down the options on the left, as they read, then down the buttons on the right.
TEST_F(PrintTemplatesTest, TabGoesDownTheOptionsThenDownTheButtons) {
  MakeTable(kAddressBook, {{{"MAIL_NAME", "Ann Archer"}}});
  Store("ZUD", "LastRet", std::to_string(kPostalStyle));
  PrintHeld.upper_case = true;
  PrintHeld.households = true;
  std::vector<int> order;
  Run([&](HWND dialog) {
    order = TabOrder(dialog);
    Click(dialog, win::IDCANCEL);
  });
  using namespace prt;
  EXPECT_EQ(order, (std::vector<int>{kStyleList, kAllRecordsRadio, kCurrentRecordRadio,
                                     kBulkMailBox, kOmitBlankBox, kCopiesBox, kStartLabelBox,
                                     kPostalBarcodeBox, kSortForPostBox, kHouseholdBox,
                                     kHouseholdNameList, kPrintButton, kPreviewButton,
                                     kSetupButton, win::IDCANCEL, kHelpButton, kLayoutButton,
                                     kPostalButton}));
}

}  // namespace
}  // namespace rostelle::testing
