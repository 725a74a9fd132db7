// The Import Match Fields dialog: the source and target field lists, the joins, the sample
// record, and the import run from OK. One modal dialog at a time; its state lives here while
// it is open, and the source table is open only while something is read from it.
#include <cstdio>

#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "tables/error.h"
#include "tables/table_layer.h"
#include "transfer/commands/command_support.h"
#include "transfer/commands/transfer_commands.h"
#include "transfer/commands/transfer_templates.h"
#include "transfer/core/charset.h"

namespace rostelle {

// Kept out of MatchState, which is new for every dialog, so the choice lasts. SetShowNames is what
// changes it here, and OnInit applies it to a new dialog.
bool matchShowsNames = true;

namespace {

using win::HWND;

struct MatchState {
  std::string source_file;
  const TemporaryTable* temporary = nullptr;  // set for a table this import built
  const ImportSettings* settings = nullptr;   // set by a text import
  const ImportJoins* preset = nullptr;        // the joins the dialog opens with
  int table_kind = 0;
  FieldList source_fields;
  std::vector<std::string> samples;
  ImportJoins joins;
  uint32_t sample_recno = 1;
  uint32_t source_count = 0;
  std::string charset = std::string(kOemCharset);
};
// Points to the MatchState of the running dialog and is null when there is none. The dialog's
// handlers use it without a test, so XIMATCHDLG may run only while XIMATCH has it set.
MatchState* state = nullptr;

// Opens the source quietly and reads its fields and the values of record `recno`.
bool ReadSample(MatchState* s, uint32_t recno) {
  ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
  Table source;
  if (!source.Open(s->source_file, OpenMode::kShared, Access::kReadOnly)) return false;
  if (s->temporary != nullptr && !s->temporary->NamesItsFile()) return false;
  s->source_fields = source.Structure();
  s->source_count = source.RecordCount();
  s->samples.assign(s->source_fields.size(), std::string());
  if (s->source_count == 0) return true;
  source.GoTo(recno);
  const DateFormat date_format = DateFormatInForce();
  for (int i = 1; i <= source.FieldCount(); ++i) {
    s->samples[static_cast<size_t>(i - 1)] = SampleValue(source, i, date_format, s->charset);
  }
  return true;
}

// The list box answers LB_ERR, which is -1, when no line is selected, so callers test for a
// negative result before they index with it.
int Selected(HWND dialog, int list) {
  return static_cast<int>(win::SendDlgItemMessage(dialog, list, win::LB_GETCURSEL, 0, 0));
}

// The texts are held in the OEM character set and the controls show ANSI. The converted copy need
// only last through the call, because the message is handled before it returns.
void AddLine(HWND dialog, int list, const std::string& oem) {
  const std::string text = win::OemToAnsi(oem);
  win::SendDlgItemMessage(dialog, list, win::LB_ADDSTRING, 0,
                          reinterpret_cast<win::LPARAM>(text.c_str()));
}

// Fills the Source Field list with names or sample values, keeping the selected position.
void FillSourceList(HWND dialog) {
  // Read before the list is emptied, since that drops the selection. Without one, the first line
  // is selected afterwards.
  const int selected = Selected(dialog, xfer::kSourceList);
  win::SendDlgItemMessage(dialog, xfer::kSourceList, win::LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < state->source_fields.size(); ++i) {
    AddLine(dialog, xfer::kSourceList,
            matchShowsNames ? state->source_fields[i].name : state->samples[i]);
  }
  win::SendDlgItemMessage(dialog, xfer::kSourceList, win::LB_SETCURSEL,
                          static_cast<win::WPARAM>(selected < 0 ? 0 : selected), 0);
}

// Lines are added in the order of `state->joins`; removing a join relies on a line number being
// the position in that vector.
void FillJoinList(HWND dialog) {
  win::SendDlgItemMessage(dialog, xfer::kJoinList, win::LB_RESETCONTENT, 0, 0);
  for (const ImportJoin& join : state->joins) AddLine(dialog, xfer::kJoinList, JoinLine(join));
}

// Puts the form the list is not showing into the status line: the sample value of a field listed
// by name, or the name of a field listed by value.
void ShowOtherForm(HWND dialog) {
  const int i = Selected(dialog, xfer::kSourceList);
  if (i < 0 || static_cast<size_t>(i) >= state->source_fields.size()) return;
  const std::string& other =
      matchShowsNames ? state->samples[static_cast<size_t>(i)] : state->source_fields[i].name;
  win::SetDlgItemText(dialog, xfer::kMatchStatus, win::OemToAnsi(other).c_str());
}

// `target` is a list position counted from 0, while the table format counts fields from 1: the
// third line is 2 here and field(3) below. A missing selection on either side is -1 and adds
// nothing.
void Join(HWND dialog, int target) {
  const int source = Selected(dialog, xfer::kSourceList);
  const Table& table = Tables().slot(1);
  if (source < 0 || target < 0 || target >= table.FieldCount() ||
      static_cast<size_t>(source) >= state->source_fields.size()) {
    return;
  }
  ImportJoin join{state->source_fields[static_cast<size_t>(source)].name,
                  table.format().field(target + 1).desc.name};
  state->joins.push_back(join);
  AddLine(dialog, xfer::kJoinList, JoinLine(join));
}

// The flag must change before the refill, which reads it to decide between names and values.
void SetShowNames(HWND dialog, bool names) {
  matchShowsNames = names;
  win::CheckDlgButton(dialog, xfer::kShowNames, names ? win::BST_CHECKED : win::BST_UNCHECKED);
  win::CheckDlgButton(dialog, xfer::kShowContent, names ? win::BST_UNCHECKED : win::BST_CHECKED);
  FillSourceList(dialog);
}

// Works in signed 64-bit, so stepping back from record 1 gives 0 and not a huge unsigned number.
// With 5 records, a step on from 5 is held at 5 and a step back from 1 at 1. An empty source
// brings the number down to 0, and nothing is read.
void StepSample(HWND dialog, int step) {
  int64_t recno = static_cast<int64_t>(state->sample_recno) + step;
  if (recno < 1) recno = 1;
  if (recno > state->source_count) recno = state->source_count;
  if (recno < 1) return;
  state->sample_recno = static_cast<uint32_t>(recno);
  ReadSample(state, state->sample_recno);
  // The names are the same for every record, so the list is refilled only when it shows values.
  if (!matchShowsNames) FillSourceList(dialog);
}

win::BOOL OnInit(HWND dialog) {
  const Table& table = Tables().slot(1);
  for (int i = 1; i <= table.FieldCount(); ++i) {
    AddLine(dialog, xfer::kTargetList, table.format().field(i).desc.name);
  }
  state->charset = std::string(kOemCharset);
  if (state->temporary == nullptr) {
    ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
    Table source;
    if (source.Open(state->source_file, OpenMode::kShared, Access::kReadOnly)) {
      state->charset = TableCharset(source, state->source_file);
    }
  }
  if (!ReadSample(state, 1) || state->source_count == 0) {
    win::MessageBox(dialog, res::String(res::kIdsImportFileEmpty).c_str(),
                    res::String(res::kIdsErrorImport).c_str(), win::MB_ICONSTOP);
    win::EndDialog(dialog, 0);
    return 1;
  }
  state->joins = state->preset != nullptr ? *state->preset : ImportJoins();
  FillJoinList(dialog);
  state->sample_recno = 1;
  SetShowNames(dialog, matchShowsNames);
  win::SendDlgItemMessage(dialog, xfer::kSourceList, win::LB_SETCURSEL, 0, 0);
  win::SendDlgItemMessage(dialog, xfer::kTargetList, win::LB_SETCURSEL, 0, 0);
  return 1;
}

win::BOOL OnCommand(HWND dialog, int id, win::UINT code) {
  switch (id) {
    case xfer::kMatchAll:
      // Replaces the joins made so far instead of adding to them, which is why the whole list is
      // redrawn.
      state->joins = MatchAllJoins(state->source_fields, Tables().slot(1).Structure());
      FillJoinList(dialog);
      return 1;
    case xfer::kJoinField:
      Join(dialog, Selected(dialog, xfer::kTargetList));
      return 1;
    case xfer::kTargetList:
      if (code == win::LBN_DBLCLK) Join(dialog, Selected(dialog, xfer::kTargetList));
      return 1;
    case xfer::kRemoveJoin: {
      const int line = Selected(dialog, xfer::kJoinList);
      if (line < 0 || static_cast<size_t>(line) >= state->joins.size()) return 1;
      // The vector and the list box lose the same position together, so that later line numbers
      // still fit.
      state->joins.erase(state->joins.begin() + line);
      win::SendDlgItemMessage(dialog, xfer::kJoinList, win::LB_DELETESTRING,
                              static_cast<win::WPARAM>(line), 0);
      return 1;
    }
    case xfer::kSourceList:
      ShowOtherForm(dialog);
      return 1;
    case xfer::kShowNames:
    case xfer::kShowContent:
      SetShowNames(dialog, id == xfer::kShowNames);
      return 1;
    case xfer::kNextSample:
    case xfer::kPreviousSample:
      StepSample(dialog, id == xfer::kNextSample ? 1 : -1);
      return 1;
    case win::IDOK:
      // Runs while the dialog is still open, because progress goes to its status line and it owns
      // the message box. With no joins the import returns at once and the dialog simply closes.
      XIMPDBF(state->joins, dialog);
      win::EndDialog(dialog, 1);
      return 1;
    case win::IDCANCEL:
      win::EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

win::BOOL XIMATCHDLG(HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  switch (message) {
    case win::WM_INITDIALOG:
      return OnInit(dialog);
    case win::WM_COMMAND:
      return OnCommand(dialog, static_cast<int>(wParam), win::CommandCode(lParam));
    case win::WM_SYSCOMMAND:
      // Closing the window counts as Cancel. Other system commands, such as moving it, get 0 and
      // so their default handling.
      if (wParam != win::SC_CLOSE) return 0;
      win::EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

void XIMPDBF(const ImportJoins& joins, HWND dialog) {
  if (joins.empty() || state == nullptr) return;
  ImportOutcome outcome;
  std::string failure;
  {
    win::WaitCursor wait;
    ImportSettings settings = state->settings != nullptr
                                  ? *state->settings
                                  : AskingImportSettings(state->table_kind, dialog);
    settings.source_checked = state->temporary != nullptr;
    settings.temporary_source = state->temporary;
    const std::string word = res::String(res::kIdsImportingCount);
    settings.progress = [&](uint64_t count) {
      char number[24];
      std::snprintf(number, sizeof number, "%10llu", static_cast<unsigned long long>(count));
      win::SetDlgItemText(dialog, xfer::kMatchStatus, (word + " " + number).c_str());
    };
    // A failure of the table layer is noted and reported here: nothing is thrown through the
    // dialog, and the records appended before it stay.
    ScopedErrorHandler note(NoteFirstFailure(&failure));
    ImportMatched(state->source_file, joins, Tables().slot(1), settings, &outcome);
  }
  const std::string& problem = outcome.problem.empty() ? failure : outcome.problem;
  if (!problem.empty()) {
    win::MessageBox(dialog, problem.c_str(),
                    res::String(res::kIdsErrorImport).c_str(), win::MB_ICONEXCLAMATION);
    return;
  }
  TellImportChanges(dialog, outcome);
}

void XIMATCH(const std::string&, const std::string& source_file, HWND form, int table_kind,
             const TemporaryTable* temporary, const ImportSettings* settings,
             const ImportJoins* preset) {
  MatchState s;
  s.source_file = source_file;
  s.temporary = temporary;
  s.settings = settings;
  s.preset = preset;
  s.table_kind = table_kind;
  MatchState* outer = std::exchange(state, &s);
  win::DialogBox(Instance, &IMPORT_MATCH, form, XIMATCHDLG);
  state = outer;
}

}  // namespace rostelle
