// The dialog templates of printing, "DialogPrint" (Print Records), "Custom3_Print" (Layout),
// "Print_Ret3" (Return Address Print Definition) and "Postal_Setup" (Postal Barcode Setup), and
// the ids of their controls. Constant data
// in dialog units, owned by the print dialogs beside them.
#ifndef ROSTELLE_PRINT_PRINT_TEMPLATES_H_
#define ROSTELLE_PRINT_PRINT_TEMPLATES_H_

#include "platform/win.h"

namespace rostelle::prt {

// Print Records.
inline constexpr int kStyleList = 6005;
inline constexpr int kPrintButton = 8015;
inline constexpr int kPreviewButton = 8009;
inline constexpr int kSetupButton = 8124;
inline constexpr int kHelpButton = 8003;
inline constexpr int kLayoutButton = 8121;
inline constexpr int kBitmapButton = 8122;
inline constexpr int kReturnButton = 8123;
inline constexpr int kBulkMailBox = 8202;
inline constexpr int kOmitBlankBox = 8217;
inline constexpr int kAllRecordsRadio = 8203;
inline constexpr int kCurrentRecordRadio = 8209;
inline constexpr int kCopiesBox = 5803;
inline constexpr int kStartLabelBox = 5813;
inline constexpr int kAcrossText = 7007;
inline constexpr int kDownText = 7011;
inline constexpr int kPerPageText = 7012;
inline constexpr int kLinesText = 7013;
// One label per household, and the rule that names a household.
inline constexpr int kHouseholdBox = 8226;
inline constexpr int kHouseholdNameList = 6030;
inline constexpr int kPostalBarcodeBox = 8230;
inline constexpr int kSortForPostBox = 8231;
inline constexpr int kPostalButton = 8126;

// Postal Barcode Setup.
inline constexpr int kCountryBox = 5840;
inline constexpr int kImbBarcodeIdBox = 5841;
inline constexpr int kImbServiceBox = 5842;
inline constexpr int kImbMailerBox = 5843;
inline constexpr int kImbSerialBox = 5844;

// Layout: line n (1 to 12) has the label kLineLabel1 + n - 1, the text edit kLineText1 + n - 1
// and the report field combo box kLineField1 + n - 1. Return Address: edits kLineText1 to
// kLineText1 + 8.
inline constexpr int kLineLabel1 = 7014;
inline constexpr int kLineText1 = 5817;
inline constexpr int kLineField1 = 6012;
inline constexpr int kOkButton = 8001;

}  // namespace rostelle::prt

namespace rostelle {

// Items are listed in tab order.
extern const win::DialogTemplate DialogPrint;
extern const win::DialogTemplate Custom3_Print;
extern const win::DialogTemplate Print_Ret3;
extern const win::DialogTemplate Postal_Setup;

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_PRINT_TEMPLATES_H_
