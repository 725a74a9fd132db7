// DOEXPABX: the records the open table shows (selection, Hide Deleted Records, sort order)
// written to a table of the same layout, to one of the two text formats or to a vCard file.
#include "base/free_space.h"
#include "orders/table_copy.h"
#include "orders/table_text.h"
#include "orders/table_vcard.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "select/find_scan.h"
#include "shell/services/shell_services.h"
#include "shell/services/tell.h"
#include "shell/state/shell_state.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/table_layer.h"
#include "transfer/commands/command_support.h"
#include "transfer/commands/transfer_commands.h"

namespace rostelle {
namespace {

using win::HWND;

// An export of n records needs more than 2000 + 1500 * n bytes free: for 10 records, 17000 free
// bytes are refused and 17001 are enough.
constexpr long long kExportSpace = 2000;
constexpr long long kSpacePerRecord = 1500;

constexpr FileType kTargetTypes[] = {
    {"ABXGEN", 0, "*.dbf"},
    {"DBF", res::kIdsDbaseExportFilter, "*.dbf"},
    {"CSV", res::kIdsCommaDelimitedFilter, "*.csv"},
    {"SDF", res::kIdsFixedLengthFilter, "*.sdf"},
    {"CSV8", res::kIdsCommaDelimitedFilter, "*.csv"},
    {"VCF", res::kIdsVcardFilter, "*.vcf"},
};

// DOEXPABX passes 0 when the table stood at its end. That, or a number past the last record, goes
// to the bottom, so GoTo gets only numbers from 1 to RecordCount.
void ReturnTo(Table& table, uint32_t recno) {
  if (recno == 0 || recno > table.RecordCount()) {
    table.GoBottom();
  } else {
    table.GoTo(recno);
  }
}

}  // namespace

void DOEXPABX(const std::string& type_text) {
  const FileType* type = FindFileType(kTargetTypes, type_text);
  Table& table = Tables().slot(1);
  if (type == nullptr || !table.is_open()) return;
  std::string failure;
  ScopedErrorHandler note(NoteFirstFailure(&failure));
  const uint32_t recno = table.at_end() ? 0 : table.RecordNumber();
  XMESSAGE(RecordView, res::String(res::kIdsExportTo));
  std::string path;
  for (;;) {
    win::OPENFILENAME ofn =
        FileDialogFor(*type, TableKind, res::kIdsExportTo, RecordView, CurrentTablePath);
    ofn.flags = win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR;
    if (!win::GetSaveFileName(&ofn)) {
      ReturnTo(table, recno);
      return;
    }
    path = ofn.file;
    if (SameFile(path, CurrentTablePath)) {
      Tell(RecordView, res::kIdsCantExportToOpenTable, res::kIdsErrorExportTo,
           win::MB_ICONEXCLAMATION);
      continue;
    }
    const uint64_t count = select::CountVisibleRecords(table);
    if (!HasRoomFor(path, kExportSpace + kSpacePerRecord * static_cast<long long>(count))) {
      Tell(RecordView, NoRoomMessage(res::String(res::kIdsNoSpaceToExport), path),
           res::kIdsErrorExportTo, win::MB_ICONEXCLAMATION);
      ReturnTo(table, recno);
      continue;
    }
    break;
  }
  XMESSAGE(RecordView, res::String(res::kIdsExporting));
  {
    win::WaitCursor wait;
    const std::string_view t = type->type;
    // A table copy replaces an existing table and removes its index files once it is in place.
    if (t == "ABXGEN" || t == "DBF") {
      CopyToTable(table, path);
    } else if (t == "CSV8") {
      CopyToText(table, path, TextKind::kDelimited, {.for_others = true, .headings = true});
    } else if (t == "VCF") {
      VcardExportOptions options;
      for (int i = 0; i < 3; ++i) options.sublists[static_cast<size_t>(i)] = ListNames[i];
      CopyToVcard(table, path, options);
    } else {
      CopyToText(table, path, t == "CSV" ? TextKind::kDelimited : TextKind::kFixedLength);
    }
  }
  if (!failure.empty()) Tell(RecordView, failure, res::kIdsErrorExportTo, win::MB_ICONEXCLAMATION);
  ReturnTo(table, recno);
}

}  // namespace rostelle
