// Command, control and dialog-item ids of the menus and record views. The numbers are part of
// the program's interface: the help contexts and the key tables use them.
#ifndef ROSTELLE_RESOURCES_COMMAND_IDS_H_
#define ROSTELLE_RESOURCES_COMMAND_IDS_H_

namespace rostelle::ids {

// File menu.
inline constexpr int kNewAddressBook = 4001;
inline constexpr int kOpenAddressBook = 4002;
inline constexpr int kOpenGeneric = 4003;
inline constexpr int kNewGeneric = 4004;
inline constexpr int kImportOwnKind = 4005;
inline constexpr int kExportOwnKind = 4006;
inline constexpr int kPrint = 4007;
inline constexpr int kExit = 4008;
inline constexpr int kExportDbase = 4009;
inline constexpr int kExportDelimited = 4010;
inline constexpr int kExportFixed = 4011;
inline constexpr int kImportDbase = 4012;
inline constexpr int kImportDelimited = 4013;
inline constexpr int kImportFixed = 4014;
inline constexpr int kImportDosList = 4015;
inline constexpr int kImportCardfile = 4016;
inline constexpr int kExportUtf8 = 4017;  // comma-delimited text for other programs
inline constexpr int kImportVcard = 4018;
inline constexpr int kExportVcard = 4019;
// Edit menu.
inline constexpr int kUndoField = 4101;
inline constexpr int kCut = 4102;
inline constexpr int kCopy = 4103;
inline constexpr int kPaste = 4104;
inline constexpr int kNewRecord = 4105;
inline constexpr int kDeleteRecord = 4106;
inline constexpr int kFind = 4107;
inline constexpr int kFindNext = 4108;
inline constexpr int kPreferences = 4109;
inline constexpr int kUndoRecord = 4110;
inline constexpr int kCopyToNewRecord = 4111;
inline constexpr int kCopyFieldFromLast = 4112;
// View menu.
inline constexpr int kTableView = 4201;
inline constexpr int kSelectRecords = 4202;
inline constexpr int kShowAllRecords = 4203;
inline constexpr int kHideDeleted = 4204;
inline constexpr int kZoom = 4205;
// Sort menu.
inline constexpr int kSortRecordOrder = 4300;
inline constexpr int kSortFirstName = 4301;
inline constexpr int kSortDate = 4302;
inline constexpr int kSortLastName = 4303;
inline constexpr int kSortUser1 = 4304;
inline constexpr int kSortCompany = 4305;
inline constexpr int kSortPostCode = 4306;
inline constexpr int kSortLine1 = 4307;
// Tools menu.
inline constexpr int kCount = 4501;
inline constexpr int kDeleteSelected = 4502;
inline constexpr int kRestoreSelected = 4503;
inline constexpr int kRemoveDeleted = 4504;
inline constexpr int kFindDuplicates = 4505;
inline constexpr int kUndoMerge = 4506;
// Help menu.
inline constexpr int kHelpContents = 4601;
inline constexpr int kHelpSearch = 4602;
inline constexpr int kHelpHowTo = 4603;
inline constexpr int kAbout = 4605;
// F1 in a subclassed control.
inline constexpr int kHelpKey = 4606;

// Record view buttons.
inline constexpr int kFirstRecord = 8111;
inline constexpr int kPreviousRecord = 8112;
inline constexpr int kNextRecord = 8113;
inline constexpr int kLastRecord = 8114;
inline constexpr int kNewButton = 8115;
inline constexpr int kDeleteButton = 8116;
inline constexpr int kFindButton = 8117;
inline constexpr int kZoomButton = 8118;
inline constexpr int kSaveButton = 8119;
inline constexpr int kFindNextButton = 8120;
// Sublist check boxes.
inline constexpr int kList1 = 8204;
inline constexpr int kList2 = 8205;
inline constexpr int kList3 = 8206;

// Edit controls of the record views.
inline constexpr int kPhoneHome = 5001;
inline constexpr int kPhoneFax = 5002;
inline constexpr int kPhoneWork = 5003;
inline constexpr int kPhoneCar = 5004;
inline constexpr int kTitle = 5005;
inline constexpr int kCompany = 5006;
inline constexpr int kMrMs = 5007;
inline constexpr int kFirst = 5008;
inline constexpr int kMi = 5009;
inline constexpr int kLast = 5010;
inline constexpr int kHonors = 5011;
inline constexpr int kMailName = 5012;
inline constexpr int kAddress1 = 5013;
inline constexpr int kAddress2 = 5014;
inline constexpr int kTown = 5015;
inline constexpr int kCounty = 5016;
inline constexpr int kPostCode = 5017;
inline constexpr int kUser1 = 5018;
inline constexpr int kUser2 = 5019;
inline constexpr int kUser3 = 5020;
inline constexpr int kCountry = 5022;
inline constexpr int kDate = 5023;
inline constexpr int kLine1 = 5201;  // to kLine1 + 5 for LINE6
inline constexpr int kMemo = 5207;
// Labels replaced by display names.
inline constexpr int kLine1Label = 7001;  // to 7006
inline constexpr int kUser1Label = 7008;  // to 7010

}  // namespace rostelle::ids

#endif  // ROSTELLE_RESOURCES_COMMAND_IDS_H_
