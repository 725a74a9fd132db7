// The merge, its proposal and its undo.
#include "duplicates/record_merge.h"

#include <algorithm>

#include "duplicates/contact_key.h"
#include "tables/error.h"

namespace rostelle {
namespace {

std::string_view Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool Filled(const FieldSlot& slot, std::string_view bytes) {
  switch (slot.desc.type) {
    case FieldType::kLogical:
      return bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y';
    default:
      return !Trimmed(bytes).empty();
  }
}

int MemoPosition(const RecordFormat& format) {
  for (int p = 1; p <= format.field_count(); ++p) {
    if (format.field(p).desc.type == FieldType::kMemo) return p;
  }
  return 0;
}

bool Raised(MergeResult* result, const ErrorRecord& error) {
  RaiseError(error);
  result->outcome = MergeOutcome::kFailed;
  return false;
}

// The record `recno` current and locked, its bytes in *stored.
MergeOutcome LockAt(Table& table, uint32_t recno, std::string* stored) {
  if (recno == 0 || recno > table.RecordCount()) return MergeOutcome::kChanged;
  table.GoTo(recno);
  if (!table.LockRecord()) return MergeOutcome::kLocked;
  stored->assign(table.Record());
  return MergeOutcome::kDone;
}

// Writes `bytes` as record `recno` (locked now), unless it holds them already.
MergeOutcome WriteBack(Table& table, uint32_t recno, const std::string& bytes) {
  std::string now;
  MergeOutcome o = LockAt(table, recno, &now);
  if (o != MergeOutcome::kDone || now == bytes) return o;
  Table::RecordEdit edit(table);
  return edit.PutStored(bytes) && edit.Commit() ? MergeOutcome::kDone : MergeOutcome::kFailed;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Whether the kept record `now` is as the merge left it (`merged`): the same bytes, but for the
// memo reference when `any_memo` (a merge cut short before its written entry), and for a date
// the merge left empty that a save of the record form has since filled in (the form gives every
// record it stores a date, so the next command after a merge would otherwise rule out its undo).
bool KeptAsMerged(const RecordFormat& format, std::string_view now, std::string_view merged,
                  bool any_memo) {
  if (now.size() != merged.size() || now.substr(0, 1) != merged.substr(0, 1)) return false;
  for (int p = 1; p <= format.field_count(); ++p) {
    const FieldSlot& slot = format.field(p);
    std::string_view a = now.substr(slot.offset, slot.desc.width);
    std::string_view b = merged.substr(slot.offset, slot.desc.width);
    if (a == b || (any_memo && slot.desc.type == FieldType::kMemo)) continue;
    if (slot.desc.type == FieldType::kDate && IsBlank(b)) continue;
    return false;
  }
  return true;
}

}  // namespace

MergePlan ProposeMerge(Table& table, const std::vector<uint32_t>& records) {
  MergePlan plan;
  plan.records = records;
  const RecordFormat& format = table.format();
  std::vector<std::string> memos;
  int memo = MemoPosition(format);
  uint32_t remembered = table.RecordNumber();
  for (uint32_t r : records) {
    table.GoTo(r);
    plan.stored.emplace_back(table.Record());
    memos.push_back(memo != 0 ? table.FieldMemo(memo) : std::string());
  }
  table.GoTo(remembered);
  int best = -1;
  for (size_t i = 0; i < plan.stored.size(); ++i) {
    int filled = 0;
    for (const FieldSlot& slot : format.fields()) {
      filled += Filled(slot, format.Bytes(plan.stored[i], &slot - format.fields().data() + 1));
    }
    if (!memos[i].empty()) ++filled;
    if (filled > best) {
      best = filled;
      plan.kept = i;
    }
  }
  for (int p = 1; p <= format.field_count(); ++p) {
    const FieldSlot& slot = format.field(p);
    size_t chosen = plan.kept;
    for (size_t i = 0; i < plan.stored.size(); ++i) {
      std::string_view value = format.Bytes(plan.stored[i], p);
      std::string_view current = format.Bytes(plan.stored[chosen], p);
      bool better = false;
      switch (slot.desc.type) {
        case FieldType::kLogical:
        case FieldType::kDate:
          better = !Filled(slot, current) && Filled(slot, value);
          break;
        default:
          better = Trimmed(value).size() > Trimmed(current).size();
          break;
      }
      if (better) chosen = i;
    }
    plan.choice.push_back(chosen);
  }
  // Memo texts: the kept record's first, each other one unless it is empty or contained in one
  // already taken.
  std::vector<size_t> order{plan.kept};
  for (size_t i = 0; i < memos.size(); ++i) {
    if (i != plan.kept) order.push_back(i);
  }
  for (size_t i : order) {
    const std::string& text = memos[i];
    if (text.empty() || plan.memo.find(text) != std::string::npos) continue;
    if (!plan.memo.empty()) plan.memo += "\r\n\r\n";
    plan.memo += text;
  }
  return plan;
}

std::string PlannedRecord(const RecordFormat& format, const MergePlan& plan) {
  std::string record = plan.stored[plan.kept];
  record[0] = kRecordLive;
  for (int p = 1; p <= format.field_count(); ++p) {
    const FieldSlot& slot = format.field(p);
    if (slot.desc.type == FieldType::kMemo) continue;
    size_t from = plan.choice.size() >= static_cast<size_t>(p) ? plan.choice[p - 1] : plan.kept;
    if (from >= plan.stored.size()) from = plan.kept;
    record.replace(slot.offset, slot.desc.width, format.Bytes(plan.stored[from], p));
  }
  return record;
}

MergeResult MergeRecords(Table& table, const std::string& journal_path, const MergePlan& plan) {
  MergeResult result;
  const RecordFormat& format = table.format();
  // Every record free and as reviewed, before anything is written.
  std::string now;
  for (size_t i = 0; i < plan.records.size(); ++i) {
    MergeOutcome o = LockAt(table, plan.records[i], &now);
    if (o == MergeOutcome::kDone && now != plan.stored[i]) o = MergeOutcome::kChanged;
    if (o != MergeOutcome::kDone) {
      table.UnlockRecord();
      return {o, plan.records[i], 0};
    }
  }
  table.UnlockRecord();
  MergeEntry entry;
  entry.kept = plan.records[plan.kept];
  for (size_t i = 0; i < plan.records.size(); ++i) {
    entry.before.emplace_back(plan.records[i], plan.stored[i]);
  }
  entry.planned = PlannedRecord(format, plan);
  ErrorRecord error;
  uint32_t id = 0;
  bool begun = AppendMergeJournal(
      journal_path,
      [&](const JournalContents& c) {
        id = c.next_id;
        return MergeBeginEntry(id, entry);
      },
      &error);
  if (!begun) {
    Raised(&result, error);
    return result;
  }
  result.id = id;
  // The others marked, then the kept record; a refusal half way puts back what was written.
  auto put_back = [&](MergeOutcome why, uint32_t recno) {
    bool all_back = true;
    for (const auto& [r, bytes] : entry.before) {
      all_back = WriteBack(table, r, bytes) == MergeOutcome::kDone && all_back;
    }
    table.UnlockRecord();
    // While a record is not back, the journal keeps the merge for Undo Merge.
    ErrorRecord ignored;
    if (table.Commit() && all_back) {
      AppendMergeJournal(journal_path,
                         [&](const JournalContents&) { return MergeUndoneEntry(id); }, &ignored);
    }
    return MergeResult{why, recno, id};
  };
  for (size_t i = 0; i < plan.records.size(); ++i) {
    if (i == plan.kept) continue;
    std::string marked = plan.stored[i];
    marked[0] = kRecordDeleted;
    MergeOutcome o = WriteBack(table, plan.records[i], marked);
    if (o != MergeOutcome::kDone) return put_back(o, plan.records[i]);
  }
  MergeOutcome kept = LockAt(table, entry.kept, &now);
  if (kept == MergeOutcome::kDone) {
    Table::RecordEdit edit(table);
    int memo = MemoPosition(format);
    bool written = edit.PutStored(entry.planned) &&
                   (memo == 0 || edit.PutMemo(memo, plan.memo)) && edit.Commit();
    if (!written) kept = MergeOutcome::kFailed;
  }
  if (kept != MergeOutcome::kDone) return put_back(kept, entry.kept);
  std::string written(table.Record());
  table.UnlockRecord();
  if (!table.Commit()) return {MergeOutcome::kFailed, 0, id};
  if (!AppendMergeJournal(
          journal_path, [&](const JournalContents&) { return MergeWrittenEntry(id, written); },
          &error)) {
    // The records are merged and the begin entry can still undo them.
    RaiseError(error);
  }
  return {MergeOutcome::kDone, entry.kept, id};
}

MergeResult UndoMerge(Table& table, const std::string& journal_path, uint32_t id) {
  MergeResult result;
  JournalContents contents;
  ErrorRecord error;
  if (!ReadMergeJournal(journal_path, &contents, &error)) {
    Raised(&result, error);
    return result;
  }
  const MergeEntry* entry = nullptr;
  for (const MergeEntry& m : contents.merges) {
    if (!m.undone && (id == 0 || m.id == id)) entry = &m;
  }
  if (entry == nullptr) return {MergeOutcome::kNotFound, 0, id};
  result.id = entry->id;
  const RecordFormat& format = table.format();
  // Every record as the merge left it (or still as it was), and free.
  std::string now;
  for (const auto& [recno, before] : entry->before) {
    MergeOutcome o = LockAt(table, recno, &now);
    if (o == MergeOutcome::kDone && now != before) {
      bool as_merged;
      if (recno == entry->kept) {
        as_merged = entry->written.empty() ? KeptAsMerged(format, now, entry->planned, true)
                                           : KeptAsMerged(format, now, entry->written, false);
      } else {
        std::string marked = before;
        marked[0] = kRecordDeleted;
        as_merged = now == marked;
      }
      if (!as_merged) o = MergeOutcome::kChanged;
    }
    if (o != MergeOutcome::kDone) {
      table.UnlockRecord();
      return {o, recno, entry->id};
    }
  }
  for (const auto& [recno, before] : entry->before) {
    MergeOutcome o = WriteBack(table, recno, before);
    if (o != MergeOutcome::kDone) {
      table.UnlockRecord();
      return {o, recno, entry->id};
    }
  }
  table.GoTo(entry->kept);
  table.UnlockRecord();
  if (!table.Commit()) return {MergeOutcome::kFailed, 0, entry->id};
  uint32_t undone = entry->id;
  if (!AppendMergeJournal(journal_path,
                          [&](const JournalContents&) { return MergeUndoneEntry(undone); },
                          &error)) {
    Raised(&result, error);
    return result;
  }
  return {MergeOutcome::kDone, entry->kept, undone};
}

bool RememberNotDuplicates(const RecordFormat& format, const std::vector<std::string>& stored,
                           const std::string& journal_path, ErrorRecord* error) {
  for (size_t i = 0; i < stored.size(); ++i) {
    for (size_t j = i + 1; j < stored.size(); ++j) {
      uint64_t a = RecordFingerprint(format, stored[i]);
      uint64_t b = RecordFingerprint(format, stored[j]);
      if (!AppendMergeJournal(journal_path,
                              [&](const JournalContents&) { return NotDuplicatesEntry(a, b); },
                              error)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace rostelle
