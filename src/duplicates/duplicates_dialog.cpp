// The Find Duplicates dialog and the Undo Merge command. The review shows at most three records
// of a group; a bigger group is merged three at a time (the rest come up again on the next
// search).
#include "duplicates/duplicates_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/services/shell_services.h"
#include "base/profile.h"
#include "duplicates/duplicate_finder.h"
#include "duplicates/duplicates_templates.h"
#include "duplicates/merge_journal.h"
#include "duplicates/record_merge.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/date.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr char kCaption[] = "Find Duplicates";
constexpr char kUndoCaption[] = "Undo Merge";
constexpr char kChosenMark[] = "\xC2\xBB ";  // », before the value the merged record takes

// What one opening of the dialog works through.
struct Review {
  std::vector<DuplicateGroup> groups;
  size_t current = 0;
  MergePlan plan;
  std::vector<std::string> memos;  // the records' memo texts, as the plan's records
  std::string journal;
  int merged = 0;
};

Review* review = nullptr;

Table& Main() { return Tables().slot(1); }

int Tell(win::HWND owner, const std::string& text, const char* caption, win::UINT style) {
  return win::MessageBox(owner, text.c_str(), caption, style);
}

std::string Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// A field of stored record bytes as the form shows it (ANSI).
std::string Shown(const RecordFormat& format, const std::string& record, int position,
                  const std::string& memo) {
  const FieldSlot& slot = format.field(position);
  std::string_view bytes = format.Bytes(record, position);
  switch (slot.desc.type) {
    case FieldType::kLogical:
      return bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y' ? "yes" : "";
    case FieldType::kDate: {
      Date date = DateFromStored(bytes);
      return date.empty() ? "" : FormatDate(date, DateFormatFromCode(ProfileNumber(DateFormatCode)));
    }
    case FieldType::kMemo:
      return win::OemToAnsi(memo.substr(0, memo.find_first_of("\r\n")));
    default:
      return win::OemToAnsi(Trimmed(bytes));
  }
}

// Whether the records of the plan hold different values for field `position`.
bool Differ(const MergePlan& plan, const std::vector<std::string>& memos, int position) {
  const RecordFormat& format = Main().format();
  for (size_t i = 1; i < plan.stored.size(); ++i) {
    if (format.field(position).desc.type == FieldType::kMemo ? memos[i] != memos[0]
        : format.Bytes(plan.stored[i], position) != format.Bytes(plan.stored[0], position)) {
      return true;
    }
  }
  return false;
}

void Fill(win::HWND dialog, int id, const std::vector<std::string>& lines) {
  win::SendDlgItemMessage(dialog, id, win::LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) {
    win::SendDlgItemMessage(dialog, id, win::LB_ADDSTRING, 0,
                            reinterpret_cast<win::LPARAM>(line.c_str()));
  }
}

// The columns from the plan: each record's values, the chosen ones marked, and the merged one.
void ShowPlan(win::HWND dialog) {
  const RecordFormat& format = Main().format();
  const MergePlan& plan = review->plan;
  std::vector<std::string> names;
  for (int p = 1; p <= format.field_count(); ++p) names.push_back(format.field(p).desc.name);
  Fill(dialog, dup::kFieldNames, names);
  for (size_t i = 0; i < static_cast<size_t>(dup::kColumns); ++i) {
    int id = dup::kRecordList1 + static_cast<int>(i);
    bool shown = i < plan.records.size();
    int show = shown ? win::SW_SHOWNORMAL : win::SW_HIDE;
    win::ShowWindow(win::GetDlgItem(dialog, id), show);
    win::ShowWindow(win::GetDlgItem(dialog, dup::kKeepRadio1 + static_cast<int>(i)), show);
    std::string keep = shown ? "Keep record " + std::to_string(plan.records[i]) : "";
    win::SetDlgItemText(dialog, dup::kKeepRadio1 + static_cast<int>(i), keep.c_str());
    win::CheckDlgButton(dialog, dup::kKeepRadio1 + static_cast<int>(i), shown && plan.kept == i);
    std::vector<std::string> lines;
    for (int p = 1; shown && p <= format.field_count(); ++p) {
      bool memo = format.field(p).desc.type == FieldType::kMemo;
      // Marked only where the records differ: there the click chooses.
      bool chosen = memo ? !review->memos[i].empty() && Differ(plan, review->memos, p)
                         : plan.choice[p - 1] == i && Differ(plan, review->memos, p);
      lines.push_back((chosen ? kChosenMark : "") +
                      Shown(format, plan.stored[i], p, review->memos[i]));
    }
    Fill(dialog, id, lines);
  }
  std::string merged = PlannedRecord(format, plan);
  std::vector<std::string> lines;
  for (int p = 1; p <= format.field_count(); ++p) lines.push_back(Shown(format, merged, p, plan.memo));
  Fill(dialog, dup::kMergedList, lines);
}

// Shows group review->current, or ends the dialog when none is left.
void ShowGroup(win::HWND dialog) {
  if (review->current >= review->groups.size()) {
    win::EndDialog(dialog, win::IDOK);
    return;
  }
  const DuplicateGroup& group = review->groups[review->current];
  std::vector<uint32_t> records = group.records;
  if (records.size() > static_cast<size_t>(dup::kColumns)) records.resize(dup::kColumns);
  review->plan = ProposeMerge(Main(), records);
  review->memos.clear();
  Table& table = Main();
  uint32_t remembered = table.RecordNumber();
  int memo = 0;
  for (int p = 1; p <= table.FieldCount(); ++p) {
    if (table.format().field(p).desc.type == FieldType::kMemo) memo = p;
  }
  for (uint32_t r : records) {
    table.GoTo(r);
    review->memos.push_back(memo != 0 ? table.FieldMemo(memo) : std::string());
  }
  table.GoTo(remembered);

  std::string title = "Group " + std::to_string(review->current + 1) + " of " +
                      std::to_string(review->groups.size()) + " (score " +
                      std::to_string(group.score) + ")";
  if (group.records.size() > records.size()) {
    title += ", " + std::to_string(group.records.size() - records.size()) +
             " more records of the group come up after this merge";
  }
  win::SetDlgItemText(dialog, dup::kGroupText, title.c_str());
  std::string reasons;
  for (const DuplicatePair& pair : group.pairs) {
    if (!reasons.empty()) reasons += "  |  ";
    reasons += std::to_string(pair.a) + " and " + std::to_string(pair.b) + ": ";
    for (size_t i = 0; i < pair.reasons.size(); ++i) reasons += (i ? "; " : "") + pair.reasons[i];
  }
  win::SetDlgItemText(dialog, dup::kReasonText, reasons.c_str());
  ShowPlan(dialog);
}

void Next(win::HWND dialog) {
  ++review->current;
  ShowGroup(dialog);
}

// The refusal or failure of a merge or an undo, in the program's words where it has them.
void TellOutcome(win::HWND owner, const MergeResult& result, const char* caption) {
  switch (result.outcome) {
    case MergeOutcome::kLocked:
      Tell(owner, res::String(res::kIdsCantWriteInUse) + " (record " + std::to_string(result.recno) + ")",
           caption, win::MB_ICONINFORMATION);
      break;
    case MergeOutcome::kChanged:
      Tell(owner,
           "Record " + std::to_string(result.recno) +
               " has changed since, or the table has been packed: nothing was changed.",
           caption, win::MB_ICONINFORMATION);
      break;
    case MergeOutcome::kNotFound:
      Tell(owner, "There is no merge to undo.", caption, win::MB_ICONINFORMATION);
      break;
    default:
      break;  // done, or the error handler has spoken
  }
}

win::BOOL Merge(win::HWND dialog) {
  MergeResult result = MergeRecords(Main(), review->journal, review->plan);
  if (result.outcome != MergeOutcome::kDone) {
    TellOutcome(dialog, result, kCaption);
    if (result.outcome == MergeOutcome::kChanged) Next(dialog);
    return 1;
  }
  ++review->merged;
  Next(dialog);
  return 1;
}

win::BOOL NotDuplicates(win::HWND dialog) {
  ErrorRecord error;
  if (!RememberNotDuplicates(Main().format(), review->plan.stored, review->journal, &error)) {
    RaiseError(error);
    return 1;
  }
  Next(dialog);
  return 1;
}

// A click in a record's list is taken once the list has settled its selection (the
// notification comes while the click is still being handled, and the lists are filled anew).
constexpr win::UINT kChooseLater = win::WM_USER + 1;

// That record's value for the field of the clicked row.
win::BOOL Choose(win::HWND dialog, int id) {
  size_t column = static_cast<size_t>(id - dup::kRecordList1);
  win::LRESULT row = win::SendDlgItemMessage(dialog, id, win::LB_GETCURSEL, 0, 0);
  MergePlan& plan = review->plan;
  if (row < 0 || static_cast<size_t>(row) >= plan.choice.size() || column >= plan.records.size()) {
    return 1;
  }
  plan.choice[static_cast<size_t>(row)] = column;
  ShowPlan(dialog);
  win::SendDlgItemMessage(dialog, id, win::LB_SETCURSEL, static_cast<win::WPARAM>(row), 0);
  return 1;
}

win::BOOL Keep(win::HWND dialog, int id) {
  size_t column = static_cast<size_t>(id - dup::kKeepRadio1);
  if (column < review->plan.records.size()) review->plan.kept = column;
  ShowPlan(dialog);
  return 1;
}

win::BOOL Command(win::HWND dialog, int id, win::LPARAM lParam) {
  switch (id) {
    case dup::kMergeButton:
      return Merge(dialog);
    case dup::kNotDuplicatesButton:
      return NotDuplicates(dialog);
    case dup::kSkipButton:
      Next(dialog);
      return 1;
    case win::IDCANCEL:
      win::EndDialog(dialog, win::IDCANCEL);
      return 1;
    case dup::kHelpButton:
      XHELP("Duplicates", dialog, ProgramDir);
      return 1;
    default:
      if (id >= dup::kRecordList1 && id < dup::kRecordList1 + dup::kColumns) {
        if (win::CommandCode(lParam) == win::LBN_SELCHANGE) {
          win::PostMessage(dialog, kChooseLater, static_cast<win::WPARAM>(id), 0);
        }
        return 1;
      }
      if (id >= dup::kKeepRadio1 && id < dup::kKeepRadio1 + dup::kColumns) return Keep(dialog, id);
      return 0;
  }
}

}  // namespace

win::BOOL DUPSDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam) {
  switch (message) {
    case win::WM_INITDIALOG:
      ShowGroup(dialog);
      return 1;
    case win::WM_COMMAND:
      return Command(dialog, static_cast<int>(wParam), lParam);
    case kChooseLater:
      return review != nullptr ? Choose(dialog, static_cast<int>(wParam)) : 1;
    case win::WM_SYSCOMMAND:
      if (wParam != win::SC_CLOSE) return 0;
      win::EndDialog(dialog, win::IDCANCEL);
      return 1;
    default:
      return 0;
  }
}

void DOFINDDUPS(win::HWND window) {
  Table& table = Main();
  if (!table.is_open()) return;
  Review r;
  r.journal = MergeJournalPath(table.path());
  JournalContents journal;
  ErrorRecord error;
  if (!ReadMergeJournal(r.journal, &journal, &error)) {
    RaiseError(error);
    return;
  }
  XMESSAGE(window, "Looking for duplicates");
  {
    win::WaitCursor wait;
    r.groups = FindDuplicates(table, kDefaultDuplicateThreshold, journal.not_duplicates, nullptr);
  }
  if (r.groups.empty()) {
    Tell(window, "No probable duplicates were found among the selected records.", kCaption,
         win::MB_ICONINFORMATION);
    return;
  }
  Review* outer = review;
  review = &r;
  win::DialogBox(Instance, &DialogDuplicates, window, DUPSDLGMOD);
  review = outer;
  XHOLDMSG(std::to_string(r.merged) + (r.merged == 1 ? " merge" : " merges") +
           " of duplicates");
}

void DOUNDOMERG(win::HWND window) {
  Table& table = Main();
  if (!table.is_open()) return;
  std::string path = MergeJournalPath(table.path());
  JournalContents journal;
  ErrorRecord error;
  if (!ReadMergeJournal(path, &journal, &error)) {
    RaiseError(error);
    return;
  }
  const MergeEntry* last = nullptr;
  for (const MergeEntry& m : journal.merges) {
    if (!m.undone) last = &m;
  }
  if (last == nullptr) {
    TellOutcome(window, {MergeOutcome::kNotFound, 0, 0}, kUndoCaption);
    return;
  }
  std::string records;
  for (const auto& [recno, bytes] : last->before) {
    if (recno == last->kept) continue;
    records += (records.empty() ? "" : ", ") + std::to_string(recno);
  }
  std::string question = "Undo the merge of record " + records + " into record " +
                         std::to_string(last->kept) +
                         "? Every record goes back as it was before the merge.";
  if (Tell(window, question, kUndoCaption, win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK) {
    return;
  }
  MergeResult result = UndoMerge(table, path, last->id);
  TellOutcome(window, result, kUndoCaption);
  if (result.outcome == MergeOutcome::kDone) {
    table.GoTo(result.recno);
    XHOLDMSG("Merge undone");
  }
}

}  // namespace rostelle
