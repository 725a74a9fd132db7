// The vCard source of the import command: the cards read into a temporary table (the user
// asked whether to import the readable cards of a partly valid file, and once what becomes of
// characters code page 437 lacks), then the Import Match Fields dialog with the joins preset.
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/services/tell.h"
#include "shell/state/shell_state.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/table_layer.h"
#include "transfer/commands/command_support.h"
#include "transfer/commands/transfer_commands.h"
#include "transfer/core/vcard_import.h"

namespace rostelle {
namespace {

using win::HWND;

// The refused cards shown at most; the rest are counted.
constexpr size_t kRefusalsShown = 12;

bool AcceptPartial(HWND form, const std::vector<std::string>& refused) {
  std::string text = std::to_string(refused.size()) +
                     (refused.size() == 1 ? " card of this file cannot be read:\n"
                                          : " cards of this file cannot be read:\n");
  for (size_t i = 0; i < refused.size() && i < kRefusalsShown; ++i) text += refused[i] + "\n";
  if (refused.size() > kRefusalsShown) {
    text += "and " + std::to_string(refused.size() - kRefusalsShown) + " more\n";
  }
  text += "\nImport the other cards?";
  return Tell(form, text, res::kIdsImportFrom, win::MB_OKCANCEL | win::MB_ICONQUESTION) ==
         win::IDOK;
}

}  // namespace

void ImportVcardFile(HWND form, int table_kind, const std::string& file) {
  XMESSAGE(form, res::String(res::kIdsCreatingTempImportFile));
  // The same once-only choice for characters the table cannot hold as the text imports ask.
  ImportSettings asking = AskingImportSettings(table_kind, form);
  for (int i = 0; i < 3; ++i) asking.sublists[static_cast<size_t>(i)] = ListNames[i];
  asking.accept_partial = [form](const std::vector<std::string>& refused) {
    return AcceptPartial(form, refused);
  };
  TemporaryTable temporary;
  VcardImportReport report;
  ImportSettings used;
  std::string problem;
  bool built;
  {
    win::WaitCursor wait;
    built = BuildVcardImport(file, DirectoryOf(Tables().slot(1).path()), asking, &temporary,
                             &report, &used, &problem);
  }
  if (!built) {
    if (!problem.empty()) {
      Tell(form, problem, res::kIdsErrorImportFrom, win::MB_ICONEXCLAMATION);
    }
    return;
  }
  XMESSAGE(form, res::String(res::kIdsImporting));
  const ImportJoins joins = VcardDefaultJoins(table_kind);
  XIMATCH("DBF", temporary.path(), form, table_kind, &temporary, &used, &joins);
}

}  // namespace rostelle
