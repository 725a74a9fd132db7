// The record view's command routines and the two id tables. Nearly every command saves the form
// first and fills and shows it again afterwards, so that it works on the stored record and the
// form shows what it did.
#include "app/commands.h"

#include "app/pending_routines.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "app/sort_menu.h"
#include "app/support/support.h"
#include "app/table_access.h"
#include "form/record_views.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

using pending::Transfer;

// Free space a new record needs.
constexpr long long kNewRecordSpace = 1500;

void Save() { DOSCATTER(); }
void Reload() {
  DOGATHER(true);
  DODISPLAY();
}
void CheckItem(int id, bool checked) {
  win::CheckMenuItem(win::GetMenu(RecordView), static_cast<win::UINT>(id),
                     win::MF_BYCOMMAND | (checked ? win::MF_CHECKED : win::MF_UNCHECKED));
}
void ClearSortTicks() { DOUNNDX(SortOrdersUnavailable, TableKind, win::GetMenu(RecordView)); }

// The table commands: New and Open of either kind.
win::BOOL TableCommand(win::HWND, int id, win::LPARAM) {
  Save();
  if (id == ids::kNewAddressBook || id == ids::kNewGeneric) {
    ClearSortTicks();
    XCLOSETV();
  } else {
    XCLOSETV();
    ClearSortTicks();
  }
  switch (id) {
    case ids::kNewAddressBook:
      pending::DONEWABX();
      break;
    case ids::kNewGeneric:
      pending::DONEWGEN();
      break;
    case ids::kOpenAddressBook:
      pending::DOUSEABX();
      break;
    default:
      pending::DOUSEGEN();
      break;
  }
  if (win::IsWindow(RecordView)) {
    DOCKNDX(SortOrdersUnavailable, TableKind, win::GetMenu(RecordView));
    Reload();
  }
  return 1;
}

Transfer TransferOf(int id) {
  switch (id) {
    case ids::kImportDbase:
    case ids::kExportDbase:
      return Transfer::kDbase;
    case ids::kImportDosList:
      return Transfer::kDosList;
    case ids::kImportDelimited:
    case ids::kExportDelimited:
      return Transfer::kDelimited;
    case ids::kImportFixed:
    case ids::kExportFixed:
      return Transfer::kFixed;
    case ids::kImportCardfile:
      return Transfer::kCardfile;
    default:
      return Transfer::kOwnKind;
  }
}

win::BOOL Import(win::HWND, int id, win::LPARAM) {
  Save();
  pending::DOIMPABX(TransferOf(id));
  Reload();
  return 1;
}

win::BOOL Export(win::HWND, int id, win::LPARAM) {
  Save();
  pending::DOEXPABX(TransferOf(id));
  Reload();
  return 1;
}

win::BOOL Print(win::HWND, int, win::LPARAM) {
  Save();
  pending::DOPRINTABX(RecordView, ProgramDir, CurrentTablePath, DefaultLabelFile, TableKind,
                      DefaultBitmapFile);
  Reload();
  return 1;
}

win::BOOL Exit(win::HWND, int, win::LPARAM) {
  RequestExit();
  return 1;
}

win::BOOL UndoField(win::HWND, int, win::LPARAM) {
  pending::EDITUNDO();
  return 1;
}
win::BOOL Cut(win::HWND, int, win::LPARAM) {
  pending::DOCUT();
  return 1;
}
win::BOOL Copy(win::HWND, int, win::LPARAM) {
  pending::DOCOPY(RecordView, TableKind);
  return 1;
}
win::BOOL Paste(win::HWND, int, win::LPARAM) {
  pending::DOPASTE();
  return 1;
}

win::BOOL CopyToNew(win::HWND, int, win::LPARAM) {
  Save();
  Reload();
  pending::DOCOPYNEW();
  return 1;
}

win::BOOL CopyField(win::HWND, int, win::LPARAM) {
  pending::XFLDCOPY(RecordView);
  return 1;
}

win::BOOL NewBlankRecord(win::HWND, int, win::LPARAM) {
  Save();
  long long free = win::GetDiskFreeSpace(CurrentTablePath.c_str());
  if (free >= 0 && free <= kNewRecordSpace) {
    std::string text =
        res::String(res::kIdsNoSpaceForNewTable) + " " + CurrentTablePath.substr(0, 1);
    win::MessageBox(nullptr, text.c_str(), res::String(res::kIdsNewGenericTitle).c_str(),
                    win::MB_ICONEXCLAMATION);
    return 1;
  }
  if (TableKind == kAddressBook && !FullView) {
    NewRecord = true;
    ViewRequest = 2;
    win::DestroyWindow(RecordView);
    return 1;
  }
  DOGATHER(false);
  NewRecord = true;
  DODISPLAY();
  return 1;
}

win::BOOL DeleteRecord(win::HWND, int, win::LPARAM) {
  Save();
  Table& table = Tables().slot(1);
  if (table.is_open() && table.RecordCount() > 0 && !table.at_end() && table.LockRecord()) {
    if (table.Deleted())
      table.Recall();
    else
      table.Delete();
  }
  Reload();
  return 1;
}

win::BOOL UndoRecord(win::HWND, int, win::LPARAM) {
  XMESSAGE(RecordView, res::String(res::kIdsUndoRecord));
  NewRecord = false;
  Reload();
  return 1;
}

win::BOOL Find(win::HWND, int, win::LPARAM) {
  Save();
  XCLOSETV();
  FindActive = pending::XLOCATE(RecordView, TableKind, ProgramDir);
  Reload();
  return 1;
}

win::BOOL FindNext(win::HWND, int, win::LPARAM) {
  if (!FindActive) return 1;
  Save();
  XCLOSETV();
  pending::XCONT(RecordView, TableKind);
  Reload();
  return 1;
}

win::BOOL Preferences(win::HWND, int, win::LPARAM) {
  Save();
  pending::DOPREF(RecordView, TableKind);
  Reload();
  DOBROWFOCU(RecordView);
  return 1;
}

win::BOOL TableView(win::HWND, int, win::LPARAM) {
  Save();
  if (TableViewOpen)
    DOBROWFOCU(RecordView);
  else
    pending::DOTABLE(MainWindow);
  return 1;
}

win::BOOL Zoom(win::HWND, int, win::LPARAM) {
  XCLOSETV();
  DOZOOM();
  return 1;
}

win::BOOL SelectRecords(win::HWND, int, win::LPARAM) {
  Save();
  if (pending::DOFILTER()) {
    CheckItem(ids::kShowAllRecords, false);
    DOBROWFOCU(RecordView);
  } else {
    CheckItem(ids::kShowAllRecords, true);
  }
  Reload();
  return 1;
}

win::BOOL ShowAll(win::HWND, int, win::LPARAM) {
  Save();
  Tables().slot(1).SetFilter(nullptr);
  CheckItem(ids::kShowAllRecords, true);
  Reload();
  DOBROWFOCU(RecordView);
  return 1;
}

win::BOOL HideDeletedRecords(win::HWND, int, win::LPARAM) {
  Save();
  if (HideDeleted) {
    pending::DODELOFF();
    CheckItem(ids::kHideDeleted, false);
  } else {
    pending::DODELON();
    CheckItem(ids::kHideDeleted, true);
  }
  Reload();
  DOBROWFOCU(RecordView);
  return 1;
}

win::BOOL Sort(win::HWND, int id, win::LPARAM) {
  DOSORTCMD(id);
  return 1;
}

win::BOOL Tools(win::HWND, int id, win::LPARAM) {
  Save();
  switch (id) {
    case ids::kCount:
      pending::DOCOUNT(RecordView, HideDeleted);
      break;
    case ids::kDeleteSelected:
      pending::DOMDELETE();
      break;
    case ids::kRestoreSelected:
      pending::DOMRECALL();
      break;
    default:
      Tables().slot(1).SetFilter(nullptr);
      pending::DOPACK(TableKind, RecordView, CurrentTablePath);
      CheckItem(ids::kShowAllRecords, true);
      break;
  }
  Reload();
  return 1;
}

win::BOOL Help(win::HWND, int id, win::LPARAM) {
  const char* topic = id == ids::kHelpSearch  ? "Search"
                      : id == ids::kHelpHowTo ? "How"
                                              : "Contents";
  XHELP(topic, RecordView, ProgramDir);
  return 1;
}

win::BOOL About(win::HWND, int, win::LPARAM) {
  Save();
  DOABOUT(RecordView);
  Reload();
  return 1;
}

win::BOOL Navigate(win::HWND, int id, win::LPARAM) {
  if (id == ids::kFirstRecord || id == ids::kLastRecord) XCLOSETV();
  DONAVIGATE(id);
  return 1;
}

// The edit controls: the field-width warning, and the mailing name built as a name field of a
// new record loses the focus.
win::BOOL EditNotification(win::HWND, int id, win::LPARAM lParam) {
  win::UINT code = win::CommandCode(lParam);
  if (code == win::EN_MAXTEXT) {
    pending::XMAXHIT(win::CommandWindow(lParam));
    return 1;
  }
  bool name_field = id >= ids::kMrMs && id <= ids::kHonors;
  if (code == win::EN_KILLFOCUS && name_field && NewRecord) pending::DOGETMAILN();
  return 0;
}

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
    {ids::kExportOwnKind, Export},
    {ids::kExportDbase, Export},
    {ids::kExportDelimited, Export},
    {ids::kExportFixed, Export},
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
  Save();
  XCLOSETV();
  ExitRequested = true;
  XHELP("Quit", RecordView, ProgramDir);
  win::DestroyWindow(RecordView);
}

}  // namespace rostelle
