// Named ids of the string table (9001 to 9248), so that application code never writes a bare
// number. The texts themselves are in strings.cpp; res::String(id) returns them.
#ifndef ROSTELLE_RESOURCES_STRING_IDS_H_
#define ROSTELLE_RESOURCES_STRING_IDS_H_

namespace rostelle::res {

// Status bar: the record position and the progress words.
inline constexpr int kIdsRecord = 9001;             // "Record"
inline constexpr int kIdsOf = 9002;                 // "of"
inline constexpr int kIdsMarkedForDeletion = 9003;  // "is marked for deletion"
inline constexpr int kIdsIsNewRecord = 9004;        // "is a new record"
inline constexpr int kIdsRestore = 9005;            // caption of the Delete/Restore button
inline constexpr int kIdsDelete = 9006;
inline constexpr int kIdsSaving = 9007;
inline constexpr int kIdsAbandoning = 9008;
inline constexpr int kIdsFinding = 9009;
inline constexpr int kIdsFindingNext = 9010;
inline constexpr int kIdsFind = 9011;               // status word and message caption
inline constexpr int kIdsCounting = 9012;
inline constexpr int kIdsSelectRecords = 9013;      // status word and message caption
inline constexpr int kIdsSelectingRecords = 9014;
inline constexpr int kIdsBuildingTable = 9015;
inline constexpr int kIdsSettingMask = 9016;

// Tables: file dialogs, captions and the messages of New and Open.
inline constexpr int kIdsAddressBooksFilter = 9017;         // "Address Books"
inline constexpr int kIdsAddressBookCaption = 9018;         // "Rostelle (Address Book) -"
inline constexpr int kIdsNewAddressBookTitle = 9019;
inline constexpr int kIdsOpenAddressBookTitle = 9020;
inline constexpr int kIdsErrorNewAddressBook = 9021;
inline constexpr int kIdsErrorOpenAddressBook = 9022;
inline constexpr int kIdsGenericFilter = 9023;              // "Generic"
inline constexpr int kIdsGenericCaption = 9024;             // "Rostelle (Generic) -"
inline constexpr int kIdsNewGenericTitle = 9025;
inline constexpr int kIdsOpenGenericTitle = 9026;
inline constexpr int kIdsErrorNewGeneric = 9027;
inline constexpr int kIdsErrorOpenGeneric = 9028;
inline constexpr int kIdsIsNotAnAddressBook = 9029;
inline constexpr int kIdsIsNotAGeneric = 9030;
inline constexpr int kIdsMissingMemoFile = 9031;

// Import and export.
inline constexpr int kIdsImportFrom = 9032;                 // status word and dialog title
inline constexpr int kIdsErrorImportFrom = 9033;
inline constexpr int kIdsImportingCount = 9034;             // "Importing..." + count
inline constexpr int kIdsCreatingTempImportFile = 9035;
inline constexpr int kIdsWritingTempImportFile = 9036;
inline constexpr int kIdsImporting = 9037;
inline constexpr int kIdsErrorImport = 9038;
inline constexpr int kIdsExportTo = 9039;                   // status word and dialog title
inline constexpr int kIdsErrorExportTo = 9040;
inline constexpr int kIdsCantExportToOpenTable = 9041;
inline constexpr int kIdsExporting = 9042;
inline constexpr int kIdsNoSpaceToExport = 9043;
inline constexpr int kIdsDbaseImportFilter = 9044;          // "dBase"
inline constexpr int kIdsDbaseExportFilter = 9045;          // "dBASE"
inline constexpr int kIdsCommaDelimitedFilter = 9046;
inline constexpr int kIdsFixedLengthFilter = 9047;          // "ASCII SDF"
inline constexpr int kIdsCardfileFilter = 9048;
inline constexpr int kIdsVcardFilter = 9230;
inline constexpr int kIdsBitmapsFilter = 9049;              // title and filter of the bitmap dialog
inline constexpr int kIdsCantImportOpenTable = 9050;
inline constexpr int kIdsErrorTryingToImport = 9051;
inline constexpr int kIdsNoSpaceToImport = 9052;

// Printing and editing.
inline constexpr int kIdsPrint = 9053;
inline constexpr int kIdsUndoRecord = 9054;

// Sort orders.
inline constexpr int kIdsCreatingIndex = 9055;              // status word and message caption
inline constexpr int kIdsCreatingIndexes = 9056;
inline constexpr int kIdsOpeningIndex = 9057;
inline constexpr int kIdsNoSpaceForIndex = 9058;

// Deleted records and packing.
inline constexpr int kIdsRecordsCounted = 9059;
inline constexpr int kIdsCount = 9060;
inline constexpr int kIdsConfirmMarkAll = 9061;
inline constexpr int kIdsDeleteSelectedRecords = 9062;
inline constexpr int kIdsMarkingSelected = 9063;
inline constexpr int kIdsCantMarkInUse = 9064;
inline constexpr int kIdsErrorDeleteSelected = 9065;
inline constexpr int kIdsRestoringSelected = 9066;
inline constexpr int kIdsCantRestoreInUse = 9067;
inline constexpr int kIdsErrorRestoreSelected = 9068;
inline constexpr int kIdsRemoveSelectedRecords = 9069;      // status word and message caption

// Find.
inline constexpr int kIdsAllFields = 9070;                  // "< All Fields >"

inline constexpr int kIdsConfirmRemoveDeleted = 9071;
inline constexpr int kIdsRemovingSelected = 9072;

// Report engine.
inline constexpr int kIdsEngineUnavailable = 9073;

inline constexpr int kIdsCantRemoveInUse = 9074;
inline constexpr int kIdsErrorRemoveSelected = 9075;
inline constexpr int kIdsErrorPrintEngine = 9076;
inline constexpr int kIdsErrorFind = 9077;
inline constexpr int kIdsMustEnterDate = 9078;
inline constexpr int kIdsMustEnterTorF = 9079;
inline constexpr int kIdsNoMoreRecordsFound = 9080;

// Custom layouts.
inline constexpr int kIdsEmptyReportField = 9081;           // "< Empty >"

inline constexpr int kIdsFindNext = 9082;                   // message caption

// Record layouts: each field's name, then its width as decimal digits.
inline constexpr int kIdsTownName = 9083;
inline constexpr int kIdsTownWidth = 9084;
inline constexpr int kIdsCountyName = 9085;
inline constexpr int kIdsCountyWidth = 9086;
inline constexpr int kIdsPostcodeName = 9087;
inline constexpr int kIdsPostcodeWidth = 9088;
inline constexpr int kIdsMrMsName = 9089;
inline constexpr int kIdsMrMsWidth = 9090;
inline constexpr int kIdsFirstName = 9091;
inline constexpr int kIdsFirstWidth = 9092;
inline constexpr int kIdsMiName = 9093;
inline constexpr int kIdsMiWidth = 9094;
inline constexpr int kIdsLastName = 9095;
inline constexpr int kIdsLastWidth = 9096;
inline constexpr int kIdsHonorsName = 9097;
inline constexpr int kIdsHonorsWidth = 9098;
inline constexpr int kIdsMailNameName = 9099;
inline constexpr int kIdsMailNameWidth = 9100;
inline constexpr int kIdsTitleName = 9101;
inline constexpr int kIdsTitleWidth = 9102;
inline constexpr int kIdsCompanyName = 9103;
inline constexpr int kIdsCompanyWidth = 9104;
inline constexpr int kIdsAddress1Name = 9105;
inline constexpr int kIdsAddress1Width = 9106;
inline constexpr int kIdsAddress2Name = 9107;
inline constexpr int kIdsAddress2Width = 9108;
inline constexpr int kIdsCountryName = 9109;
inline constexpr int kIdsCountryWidth = 9110;
inline constexpr int kIdsPhoneHomeName = 9111;
inline constexpr int kIdsPhoneHomeWidth = 9112;
inline constexpr int kIdsPhoneWorkName = 9113;
inline constexpr int kIdsPhoneWorkWidth = 9114;
inline constexpr int kIdsPhoneFaxName = 9115;
inline constexpr int kIdsPhoneFaxWidth = 9116;
inline constexpr int kIdsPhoneCarName = 9117;
inline constexpr int kIdsPhoneCarWidth = 9118;
inline constexpr int kIdsUser1Name = 9119;
inline constexpr int kIdsUser1Width = 9120;
inline constexpr int kIdsUser2Name = 9121;
inline constexpr int kIdsUser2Width = 9122;
inline constexpr int kIdsUser3Name = 9123;
inline constexpr int kIdsUser3Width = 9124;
inline constexpr int kIdsList1Name = 9125;
inline constexpr int kIdsList1Width = 9126;
inline constexpr int kIdsList2Name = 9127;
inline constexpr int kIdsList2Width = 9128;
inline constexpr int kIdsList3Name = 9129;
inline constexpr int kIdsList3Width = 9130;
inline constexpr int kIdsMemoName = 9131;
inline constexpr int kIdsMemoWidth = 9132;
inline constexpr int kIdsDateName = 9133;
inline constexpr int kIdsDateWidth = 9134;
inline constexpr int kIdsLine1Name = 9135;
inline constexpr int kIdsLine1Width = 9136;
inline constexpr int kIdsLine2Name = 9137;
inline constexpr int kIdsLine2Width = 9138;
inline constexpr int kIdsLine3Name = 9139;
inline constexpr int kIdsLine3Width = 9140;
inline constexpr int kIdsLine4Name = 9141;
inline constexpr int kIdsLine4Width = 9142;
inline constexpr int kIdsLine5Name = 9143;
inline constexpr int kIdsLine5Width = 9144;
inline constexpr int kIdsLine6Name = 9145;
inline constexpr int kIdsLine6Width = 9146;

// Start-up, shutdown, About and the 3D library.
inline constexpr int kIdsProductName = 9147;                // window title, DOS-list caption
inline constexpr int kIdsErrorCreateWindow = 9148;          // text and caption
inline constexpr int kIdsErrorTryingToOpen = 9149;
inline constexpr int kIdsRecoveringWithNewTable = 9150;
inline constexpr int kIdsKnx3dMissing = 9151;
inline constexpr int kIdsErrorKnx3d = 9152;
inline constexpr int kIdsAboutCaption = 9153;
inline constexpr int kIdsAboutText = 9154;

// Record form.
inline constexpr int kIdsNoSpaceForNewTable = 9155;         // also New Record's message
inline constexpr int kIdsNoSpaceToCopyRecord = 9156;
inline constexpr int kIdsErrorCopyToNewRecord = 9157;
inline constexpr int kIdsCantWriteInUse = 9158;
inline constexpr int kIdsErrorSaving = 9159;
inline constexpr int kIdsAlteringDate = 9160;
inline constexpr int kIdsErrorDate = 9161;

// Table view.
inline constexpr int kIdsCantCreateWindow = 9162;
inline constexpr int kIdsMemoCell = 9163;                   // "  <Memo>  "

// Record selection.
inline constexpr int kIdsNoRecordsFound = 9164;
inline constexpr int kIdsShowOnlyRecords = 9165;
inline constexpr int kIdsNoRecordsMatch = 9166;
inline constexpr int kIdsErrorSelectRecords = 9167;
inline constexpr int kIdsMustEnterLogical = 9168;           // "You must enter .T. or .F."

// Import sources and field matching.
inline constexpr int kIdsImportFileEmpty = 9169;
inline constexpr int kIdsJoinArrow = 9170;                  // "  ->  "
inline constexpr int kIdsNotACardfile = 9171;
inline constexpr int kIdsCardfileEmpty = 9172;
inline constexpr int kIdsNotADosList = 9173;

// Run-time error alerts.
inline constexpr int kIdsFileHandleLimit = 9174;
inline constexpr int kIdsPrintErrorInfo = 9175;
inline constexpr int kIdsPrinterNotResponding = 9176;
inline constexpr int kIdsEnterFilename = 9177;

// Settings, table view title, text import progress, print dialog, engine errors.
inline constexpr int kIdsSettingsFile = 9188;               // "VELR.INI"
inline constexpr int kIdsTableViewOf = 9202;
inline constexpr int kIdsCreatingTempFileWait = 9210;
inline constexpr int kIdsCountingDelimitedWait = 9211;
inline constexpr int kIdsAcross = 9214;
inline constexpr int kIdsDown = 9215;
inline constexpr int kIdsToAPage = 9216;
inline constexpr int kIdsLines = 9217;
inline constexpr int kIdsAlreadyPrinting = 9218;
inline constexpr int kIdsErrorRunningEngine = 9219;
inline constexpr int kIdsStyleLinesOutOfRange = 9220;
inline constexpr int kIdsErrorPrintStyle = 9221;
inline constexpr int kIdsPrintedTo = 9222;                  // "Printed to " + the PDF file
inline constexpr int kIdsPrintToPdfFile = 9223;             // the PDF file dialog's title
inline constexpr int kIdsPdfFiles = 9224;
inline constexpr int kIdsLabelsWithoutBarcode = 9234;
inline constexpr int kIdsPostalBarcode = 9235;
inline constexpr int kIdsImbIdsMissing = 9236;

// Advanced selection: the operator labels.
inline constexpr int kIdsEqualTo = 9240;
inline constexpr int kIdsLessThan = 9241;
inline constexpr int kIdsGreaterThan = 9242;
inline constexpr int kIdsLessOrEqual = 9243;
inline constexpr int kIdsGreaterOrEqual = 9244;
inline constexpr int kIdsNotEqualTo = 9245;
inline constexpr int kIdsContains = 9246;

}  // namespace rostelle::res

#endif  // ROSTELLE_RESOURCES_STRING_IDS_H_
