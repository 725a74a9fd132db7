// The record view's two id tables (menu commands and control commands), the dispatch through
// them, and the common steps around a command. Nearly every command saves the form first and
// fills and shows it again afterwards, so that it works on the stored record and the form shows
// what it did.
#include "app/commands.h"

#include "app/command_routines.h"
#include "form/record_views.h"
#include "resources/command_ids.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"

namespace rostelle {
namespace cmd {

void Save() { DOSCATTER(); }
void Reload() {
  DOGATHER(true);
  DODISPLAY();
  XHELDMSG(RecordView);
}
void CheckItem(int id, bool checked) {
  win::CheckMenuItem(win::GetMenu(RecordView), static_cast<win::UINT>(id),
                     win::MF_BYCOMMAND | (checked ? win::MF_CHECKED : win::MF_UNCHECKED));
}
void ClearSortTicks() { DOUNNDX(SortOrdersUnavailable, TableKind, win::GetMenu(RecordView)); }

}  // namespace cmd

namespace {

using namespace cmd;

constexpr CommandEntry kMenuCommands[] = {
    {ids::kNewAddressBook, TableCommand},
    {ids::kNewGeneric, TableCommand},
    {ids::kOpenAddressBook, TableCommand},
    {ids::kOpenGeneric, TableCommand},
    {ids::kImportOwnKind, Import},
    {ids::kImportDbase, Import},
    {ids::kImportDosList, Import},
    {ids::kImportDelimited, Import},
    {ids::kImportFixed, Import},
    {ids::kImportCardfile, Import},
    {ids::kImportVcard, Import},
    {ids::kExportOwnKind, Export},
    {ids::kExportDbase, Export},
    {ids::kExportDelimited, Export},
    {ids::kExportFixed, Export},
    {ids::kExportUtf8, Export},
    {ids::kExportVcard, Export},
    {ids::kPrint, Print},
    {ids::kExit, Exit},
    {ids::kUndoField, UndoField},
    {ids::kCut, Cut},
    {ids::kCopy, Copy},
    {ids::kPaste, Paste},
    {ids::kCopyToNewRecord, CopyToNew},
    {ids::kCopyFieldFromLast, CopyField},
    {ids::kNewRecord, NewBlankRecord},
    {ids::kDeleteRecord, DeleteRecord},
    {ids::kUndoRecord, UndoRecord},
    {ids::kFind, Find},
    {ids::kFindNext, FindNext},
    {ids::kPreferences, Preferences},
    {ids::kTableView, TableView},
    {ids::kZoom, Zoom},
    {ids::kSelectRecords, SelectRecords},
    {ids::kShowAllRecords, ShowAll},
    {ids::kHideDeleted, HideDeletedRecords},
    {ids::kSortRecordOrder, Sort},
    {ids::kSortFirstName, Sort},
    {ids::kSortLastName, Sort},
    {ids::kSortCompany, Sort},
    {ids::kSortPostCode, Sort},
    {ids::kSortUser1, Sort},
    {ids::kSortDate, Sort},
    {ids::kSortLine1, Sort},
    {ids::kCount, Tools},
    {ids::kDeleteSelected, Tools},
    {ids::kRestoreSelected, Tools},
    {ids::kRemoveDeleted, Tools},
    {ids::kFindDuplicates, Tools},
    {ids::kUndoMerge, Tools},
    {ids::kHelpContents, Help},
    {ids::kHelpSearch, Help},
    {ids::kHelpHowTo, Help},
    {ids::kAbout, About},
};

constexpr CommandEntry kControlCommands[] = {
    {ids::kFirstRecord, Navigate},
    {ids::kPreviousRecord, Navigate},
    {ids::kNextRecord, Navigate},
    {ids::kLastRecord, Navigate},
    {ids::kSaveButton, Navigate},
    {ids::kNewButton, NewBlankRecord},
    {ids::kDeleteButton, DeleteRecord},
    {ids::kFindButton, Find},
    {ids::kFindNextButton, FindNext},
    {ids::kZoomButton, Zoom},
    {ids::kHelpKey, Help},
    {ids::kPhoneHome, EditNotification},
    {ids::kPhoneFax, EditNotification},
    {ids::kPhoneWork, EditNotification},
    {ids::kPhoneCar, EditNotification},
    {ids::kTitle, EditNotification},
    {ids::kCompany, EditNotification},
    {ids::kMrMs, EditNotification},
    {ids::kFirst, EditNotification},
    {ids::kMi, EditNotification},
    {ids::kLast, EditNotification},
    {ids::kHonors, EditNotification},
    {ids::kMailName, EditNotification},
    {ids::kAddress1, EditNotification},
    {ids::kAddress2, EditNotification},
    {ids::kTown, EditNotification},
    {ids::kCounty, EditNotification},
    {ids::kPostCode, EditNotification},
    {ids::kUser1, EditNotification},
    {ids::kUser2, EditNotification},
    {ids::kUser3, EditNotification},
    {ids::kCountry, EditNotification},
    {ids::kDate, EditNotification},
    {ids::kLine1, EditNotification},
    {ids::kLine1 + 1, EditNotification},
    {ids::kLine1 + 2, EditNotification},
    {ids::kLine1 + 3, EditNotification},
    {ids::kLine1 + 4, EditNotification},
    {ids::kLine1 + 5, EditNotification},
    {ids::kMemo, EditNotification},
};

}  // namespace

std::span<const CommandEntry> MenuCommands() { return kMenuCommands; }
std::span<const CommandEntry> ControlCommands() { return kControlCommands; }

win::BOOL DispatchCommand(std::span<const CommandEntry> table, win::HWND dialog, int id,
                          win::LPARAM lParam) {
  for (const CommandEntry& entry : table) {
    if (entry.id == id) return entry.routine(dialog, id, lParam);
  }
  return 0;
}

void RequestExit() {
  cmd::Save();
  XCLOSETV();
  ExitRequested = true;
  XHELP("Quit", RecordView, ProgramDir);
  win::DestroyWindow(RecordView);
}

}  // namespace rostelle
