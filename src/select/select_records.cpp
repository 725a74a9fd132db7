// The Select Records command: the dialog sequence and applying its expression to slot 1.
#include "select/select_records.h"

#include "expr/filter.h"
#include "expr/table_filter.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "select/dialog_support.h"
#include "select/select_state.h"
#include "select/select_templates.h"
#include "shell/services/shell_services.h"
#include "shell/services/tell.h"
#include "shell/state/shell_state.h"
#include "tables/error.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

// Turns the user's choices in the Select Records dialogs into a filter on the table in slot 1.
// DOFILTER picks the sequence by TableKind, and RunSequence opens dialogs until one ends with
// something other than kSelectSwitch; SelectDialogKind keeps the last switch, so the next call
// opens that dialog first. On kSelectApply the text in FilterExpression goes to ApplySelection,
// which compiles it, sets the filter and checks that some record passes.
void RunSequence(int kind) {
  const bool address_book = kind == 0;
  for (;;) {
    const bool simple = SelectDialogKind == 0;
    const win::DialogTemplate* tmpl =
        simple ? (address_book ? &SimpleZUDMask : &SimpleGENMask) : &AdvancedMask;
    win::DLGPROC proc = simple ? (address_book ? SIMPMASKAB : SIMPMASKGE)
                               : (address_book ? ADVMASKABX : ADVMASKGEN);
    const int end = win::DialogBox(Instance, tmpl, RecordView, proc);
    if (end == kSelectSwitch) {
      SelectDialogKind = simple ? 1 : 0;
      continue;
    }
    if (end == kSelectApply) ApplySelection(FilterExpression, kind);
    return;
  }
}

}  // namespace

bool ApplySelection(const std::string& expression, int kind) {
  Table& table = Tables().slot(1);
  if (!table.is_open()) return false;
  win::WaitCursor wait;
  if (kind == 0) XMESSAGE(RecordView, res::String(res::kIdsSettingMask));
  const std::string oem = win::AnsiToOem(expression);
  expr::CompileResult compiled = expr::Compile(oem, table.format(), DateFormatInForce());
  if (!compiled.ok()) {
    RaiseError(expr::ToErrorRecord(compiled.error, oem));
    return table.has_filter();
  }
  table.SetFilter(expr::MakeRecordFilter(std::move(*compiled.filter), table.file()));
  if (kind != 0) XMESSAGE(RecordView, res::String(res::kIdsSelectingRecords));
  table.GoTop();
  if (!table.eof()) return true;
  if (kind == 0) {
    Tell(RecordView, res::kIdsNoRecordsFound, res::kIdsShowOnlyRecords,
              win::MB_ICONINFORMATION);
  } else {
    Tell(RecordView, res::kIdsNoRecordsMatch, res::kIdsNoRecordsMatch,
              win::MB_ICONINFORMATION);
  }
  table.SetFilter(nullptr);
  table.GoTop();
  return false;
}

void DOASIMPLEM() { RunSequence(0); }
void DOGSIMPLEM() { RunSequence(1); }

bool DOFILTER() {
  XMESSAGE(RecordView, res::String(res::kIdsSelectRecords));
  if (TableKind == 0) {
    DOASIMPLEM();
  } else {
    DOGSIMPLEM();
  }
  return Tables().slot(1).has_filter();
}

}  // namespace rostelle
