// The string table's texts, by the ids of string_ids.h. Texts are byte-exact: the program
// composes messages from them ("Record" + number ...) and builds the record layouts from the
// field names and widths, so a localised build edits only this file.
#include "resources/strings.h"

#include <cctype>
#include <map>

#include "resources/string_ids.h"

namespace rostelle::res {
namespace {

const std::map<int, std::string>& Table() {
  static const std::map<int, std::string> table = {
      // Status bar.
      {kIdsRecord, "Record"},
      {kIdsOf, "of"},
      {kIdsMarkedForDeletion, "is marked for deletion"},
      {kIdsIsNewRecord, "is a new record"},
      {kIdsRestore, "Restore"},
      {kIdsDelete, "Delete"},
      {kIdsSaving, "Saving"},
      {kIdsAbandoning, "Abandoning"},
      {kIdsFinding, "Finding"},
      {kIdsFindingNext, "Finding Next"},
      {kIdsFind, "Find"},
      {kIdsCounting, "Counting"},
      {kIdsSelectRecords, "Select Records"},
      {kIdsSelectingRecords, "Selecting Records"},
      {kIdsBuildingTable, "Building Table"},
      {kIdsSettingMask, "Setting Mask..."},

      // Tables.
      {kIdsAddressBooksFilter, "Address Books"},
      {kIdsAddressBookCaption, "Rostelle (Address Book) -"},
      {kIdsNewAddressBookTitle, "New Address Book"},
      {kIdsOpenAddressBookTitle, "Open an Address Book"},
      {kIdsErrorNewAddressBook, "Error: New Address Book"},
      {kIdsErrorOpenAddressBook, "Error: Open Address Book"},
      {kIdsGenericFilter, "Generic"},
      {kIdsGenericCaption, "Rostelle (Generic) -"},
      {kIdsNewGenericTitle, "New Generic"},
      {kIdsOpenGenericTitle, "Open Generic"},
      {kIdsErrorNewGeneric, "Error: New Generic"},
      {kIdsErrorOpenGeneric, "Error: Open Generic"},
      {kIdsIsNotAnAddressBook, "is not an Address Book"},
      {kIdsIsNotAGeneric, "is not a Generic"},
      {kIdsMissingMemoFile, "Missing memo file"},

      // Import and export.
      {kIdsImportFrom, "Import From"},
      {kIdsErrorImportFrom, "Error: Import From"},
      {kIdsImportingCount, "Importing..."},
      {kIdsCreatingTempImportFile, "Creating Temporary Import File"},
      {kIdsWritingTempImportFile, "Writing Temporary Import File"},
      {kIdsImporting, "Importing"},
      {kIdsErrorImport, "Error: Import"},
      {kIdsExportTo, "Export To"},
      {kIdsErrorExportTo, "Error: Export To"},
      {kIdsCantExportToOpenTable, "You can't export to the file you are currently working on!"},
      {kIdsExporting, "Exporting"},
      {kIdsNoSpaceToExport, "There is not enough space to export the file in the folder"},
      {kIdsDbaseImportFilter, "dBase"},
      {kIdsDbaseExportFilter, "dBASE"},
      {kIdsCommaDelimitedFilter, "ASCII Comma Delimited"},
      {kIdsFixedLengthFilter, "ASCII SDF"},
      {kIdsCardfileFilter, "Windows Cardfile"},
      {kIdsVcardFilter, "vCard Contacts"},
      {kIdsBitmapsFilter, "BitMaps"},
      {kIdsCantImportOpenTable, "You can't import the file you are currently working on!"},
      {kIdsErrorTryingToImport, "An error occurred trying to import"},
      {kIdsNoSpaceToImport, "There is not enough space to import in the folder"},

      {kIdsPrint, "Print"},
      {kIdsUndoRecord, "Undo Record"},

      // Sort orders.
      {kIdsCreatingIndex, "Creating Index"},
      {kIdsCreatingIndexes, "Creating Indexes"},
      {kIdsOpeningIndex, "Opening Index"},
      {kIdsNoSpaceForIndex, "Error: There is not enough space to create the index in the folder"},

      // Deleted records and packing.
      {kIdsRecordsCounted, "Records Counted"},
      {kIdsCount, "Count"},
      {kIdsConfirmMarkAll,
       "Are you sure you want to mark for deletion every record in the database?"},
      {kIdsDeleteSelectedRecords, "Delete Selected Records"},
      {kIdsMarkingSelected, "Marking Selected Records for deletion"},
      {kIdsCantMarkInUse, "Record cannot be marked for deletion when someone is using it"},
      {kIdsErrorDeleteSelected, "Error: Delete Selected Records"},
      {kIdsRestoringSelected, "Restoring Selected Records from deletion"},
      {kIdsCantRestoreInUse, "Record cannot be restored from deletion when someone is using it"},
      {kIdsErrorRestoreSelected, "Error: Restore Selected Records"},
      {kIdsRemoveSelectedRecords, "Remove Selected Records"},
      {kIdsConfirmRemoveDeleted, "Are you sure you want to remove all records marked for deletion?"},
      {kIdsRemovingSelected, "Removing Selected Records"},
      {kIdsCantRemoveInUse,
       "Selected Records cannot be Removed when someone else is using the database"},
      {kIdsErrorRemoveSelected, "Error: Remove Selected Records"},

      // Find.
      {kIdsAllFields, "< All Fields >"},
      {kIdsErrorFind, "Error: Find"},
      {kIdsMustEnterDate, "You must enter a date"},
      {kIdsMustEnterTorF, "You must enter T or F"},
      {kIdsNoMoreRecordsFound, "No more records found"},
      {kIdsFindNext, "Find Next"},

      // Report engine.
      {kIdsEngineUnavailable,
       "Error: Unable to print or preview, make sure the report engine is closed"},
      {kIdsErrorPrintEngine, "Error: Print/Preview Engine"},

      {kIdsEmptyReportField, "< Empty >"},

      // Record layouts: name, then width. The town, county and postcode come first.
      {kIdsTownName, "TOWN"}, {kIdsTownWidth, "21"},
      {kIdsCountyName, "COUNTY"}, {kIdsCountyWidth, "15"},
      {kIdsPostcodeName, "POSTCODE"}, {kIdsPostcodeWidth, "10"},
      {kIdsMrMsName, "MR_MS"}, {kIdsMrMsWidth, "10"},
      {kIdsFirstName, "FIRST"}, {kIdsFirstWidth, "13"},
      {kIdsMiName, "MI"}, {kIdsMiWidth, "2"},
      {kIdsLastName, "LAST"}, {kIdsLastWidth, "18"},
      {kIdsHonorsName, "HONORS"}, {kIdsHonorsWidth, "12"},
      {kIdsMailNameName, "MAIL_NAME"}, {kIdsMailNameWidth, "36"},
      {kIdsTitleName, "TITLE"}, {kIdsTitleWidth, "36"},
      {kIdsCompanyName, "COMPANY"}, {kIdsCompanyWidth, "36"},
      {kIdsAddress1Name, "ADDRESS1"}, {kIdsAddress1Width, "36"},
      {kIdsAddress2Name, "ADDRESS2"}, {kIdsAddress2Width, "36"},
      {kIdsCountryName, "COUNTRY"}, {kIdsCountryWidth, "36"},
      {kIdsPhoneHomeName, "PHONE_HOME"}, {kIdsPhoneHomeWidth, "36"},
      {kIdsPhoneWorkName, "PHONE_WORK"}, {kIdsPhoneWorkWidth, "36"},
      {kIdsPhoneFaxName, "PHONE_FAX"}, {kIdsPhoneFaxWidth, "36"},
      {kIdsPhoneCarName, "PHONE_CAR"}, {kIdsPhoneCarWidth, "36"},
      {kIdsUser1Name, "USER1"}, {kIdsUser1Width, "36"},
      {kIdsUser2Name, "USER2"}, {kIdsUser2Width, "36"},
      {kIdsUser3Name, "USER3"}, {kIdsUser3Width, "36"},
      {kIdsList1Name, "LIST1"}, {kIdsList1Width, "1"},
      {kIdsList2Name, "LIST2"}, {kIdsList2Width, "1"},
      {kIdsList3Name, "LIST3"}, {kIdsList3Width, "1"},
      {kIdsMemoName, "MEMO"}, {kIdsMemoWidth, "10"},
      {kIdsDateName, "DATE"}, {kIdsDateWidth, "8"},
      {kIdsLine1Name, "LINE1"}, {kIdsLine1Width, "36"},
      {kIdsLine2Name, "LINE2"}, {kIdsLine2Width, "36"},
      {kIdsLine3Name, "LINE3"}, {kIdsLine3Width, "36"},
      {kIdsLine4Name, "LINE4"}, {kIdsLine4Width, "36"},
      {kIdsLine5Name, "LINE5"}, {kIdsLine5Width, "36"},
      {kIdsLine6Name, "LINE6"}, {kIdsLine6Width, "36"},

      // Start-up, shutdown, About and the 3D library. "recoverring" is spelt as the
      // recovery message has always shown it.
      {kIdsProductName, "Velliran Rostelle"},
      {kIdsErrorCreateWindow, "Error: Create Window"},
      {kIdsErrorTryingToOpen, "An error occurred trying to open"},
      {kIdsRecoveringWithNewTable, "recoverring with new address book"},
      {kIdsKnx3dMissing, "Unable to find KNX3D.DLL"},
      {kIdsErrorKnx3d, "Error: KNX3D.DLL"},
      {kIdsAboutCaption, "About Rostelle"},
      {kIdsAboutText,
       "Programmer: The Rostelle developers\r\n"
       "Designer: The Rostelle developers\r\n"
       "Product Manager: The Rostelle developers\r\n"
       "Project Manager: The Rostelle developers\r\n"
       "Tester: The Rostelle developers\r\n"
       "\r\n"
       "Velliran Rostelle is a trademark of Velliran.\r\n"
       "\r\n"
       "The RAZEZUZU report engine is a trademark of Velliran.\r\n"
       "\r\n"
       "Version 1.0"},

      // Record form.
      {kIdsNoSpaceForNewTable, "There is not enough space to create a New database in the folder"},
      {kIdsNoSpaceToCopyRecord, "There is not enough space to copy to a new record in the folder"},
      {kIdsErrorCopyToNewRecord, "Error: Copy to new record"},
      {kIdsCantWriteInUse, "Can't write record when someone else is using it"},
      {kIdsErrorSaving, "Error: Saving"},
      {kIdsAlteringDate, "Altering Date to system date"},
      {kIdsErrorDate, "Error: Date"},

      // Table view.
      {kIdsCantCreateWindow, "Can't create window"},
      {kIdsMemoCell, "  <Memo>  "},
      {kIdsTableViewOf, "Table View of"},

      // Record selection.
      {kIdsNoRecordsFound, "No records found"},
      {kIdsShowOnlyRecords, "Show only records"},
      {kIdsNoRecordsMatch, "There are no records that match"},
      {kIdsErrorSelectRecords, "Error: Select Records"},
      {kIdsMustEnterLogical, "You must enter .T. or .F."},

      // Import sources and field matching.
      {kIdsImportFileEmpty, "The import file is empty"},
      {kIdsJoinArrow, "  ->  "},
      {kIdsNotACardfile, "Not a Windows Cardfile (Text)"},
      {kIdsCardfileEmpty, "The Windows Cardfile is empty"},
      {kIdsNotADosList, "Not Velliran Rostelle (DOS) structure or no records"},
      {kIdsCreatingTempFileWait, "Creating temporary import file...Please wait"},
      {kIdsCountingDelimitedWait, "Counting Comma Delimited Records...Please wait"},

      // Run-time error alerts.
      {kIdsFileHandleLimit, "File handle limit exceeded..."},
      {kIdsPrintErrorInfo, "Print error information?"},
      {kIdsPrinterNotResponding, "The printer is not responding!"},
      {kIdsEnterFilename, "Enter filename:"},

      {kIdsSettingsFile, "VELR.INI"},

      // Print dialog: the geometry words of a style, and the engine-busy message.
      {kIdsAcross, "Across"},
      {kIdsDown, "Down"},
      {kIdsToAPage, "to a Page"},
      {kIdsLines, "Lines"},
      {kIdsAlreadyPrinting,
       "You are already Printing or Previewing, close the Report Engine before you try to "
       "Print or Preview."},
      {kIdsErrorRunningEngine, "Error: Running Report Engine"},
      {kIdsStyleLinesOutOfRange,
       "This print style cannot be printed: a style prints 1 to 12 lines on each label."},
      {kIdsErrorPrintStyle, "Error: Print Style"},
      {kIdsPrintedTo, "Printed to "},
      {kIdsPrintToPdfFile, "Print to PDF File"},
      {kIdsPdfFiles, "PDF Files"},
      {kIdsLabelsWithoutBarcode,
       "These labels were printed without a postal barcode, because their postcode (or, for "
       "US addresses, the Intelligent Mail ids in Postal Details) cannot be encoded: "},
      {kIdsPostalBarcode, "Postal Barcode"},
      {kIdsImbIdsMissing,
       "US addresses among them got none because the Intelligent Mail ids are not set: enter "
       "them in Postal Details."},

      // Advanced selection operators.
      {kIdsEqualTo, "Equal to"},
      {kIdsLessThan, "Less than"},
      {kIdsGreaterThan, "Greater than"},
      {kIdsLessOrEqual, "Less than or Equal to"},
      {kIdsGreaterOrEqual, "Greater than or Equal to"},
      {kIdsNotEqualTo, "Not Equal to"},
      {kIdsContains, "Contains"},
  };
  return table;
}

}  // namespace

const std::string& String(int id) {
  static const std::string empty;
  auto it = Table().find(id);
  return it == Table().end() ? empty : it->second;
}

int StringNumber(int id) {
  const std::string& text = String(id);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace rostelle::res
