// Merging a group of duplicates into one record and undoing it. A merge writes the kept record
// once (each field the value chosen for it, the memo texts joined) and marks the others deleted;
// nothing is removed. Before any record changes, the group as it was goes to the merge journal,
// so that Undo Merge puts every record back byte for byte until the table is packed.
//
// Every write is a whole-record write of the table layer under the record's lock; a record
// another program holds refuses the merge (or the undo) before anything is written. A kill at
// any write leaves the records either as they were or as merged, and the journal able to put
// them back.
#ifndef ROSTELLE_DUPLICATES_RECORD_MERGE_H_
#define ROSTELLE_DUPLICATES_RECORD_MERGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "duplicates/merge_journal.h"
#include "tables/table.h"

namespace rostelle {

// What the review shows and the user chooses for one group.
struct MergePlan {
  std::vector<uint32_t> records;     // record numbers of the group
  std::vector<std::string> stored;   // their stored bytes as reviewed, same order
  size_t kept = 0;                   // index of the record kept
  std::vector<size_t> choice;        // per field (index position - 1): the record whose value
                                     // the kept record takes; memo fields are joined instead
  std::string memo;                  // the joined memo text (the memo field's new text)
};

// Reads the group's records and proposes: kept = the record with the most filled fields (the
// first of those on a tie); each character field the fullest value (the longest without
// trailing blanks, the kept record's on a tie), a date the kept record's unless it is empty, a
// sublist flag true when any record has it; the memo texts that are not empty and not already
// contained in another, joined with a blank line between, the kept record's first.
MergePlan ProposeMerge(Table& table, const std::vector<uint32_t>& records);

// The kept record's stored bytes as the plan makes them (its memo reference unchanged).
std::string PlannedRecord(const RecordFormat& format, const MergePlan& plan);

enum class MergeOutcome {
  kDone,
  kLocked,    // another program holds record `recno`
  kChanged,   // record `recno` is no longer as reviewed (or as merged, for an undo)
  kNotFound,  // no such merge, or it is undone already
  kFailed,    // the journal or the table could not be written (the error was raised)
};

struct MergeResult {
  MergeOutcome outcome = MergeOutcome::kFailed;
  uint32_t recno = 0;
  uint32_t id = 0;  // the merge's journal id
};

// Merges the plan's group in `table` (open shared or exclusive, read-write) with the journal at
// `journal_path`. The current record is the kept one afterwards, unlocked.
MergeResult MergeRecords(Table& table, const std::string& journal_path, const MergePlan& plan);

// Puts the records of merge `id` back as they were; the last merge not undone when `id` is 0.
// Refused (kChanged) when a record has changed since the merge, except for a date the merge
// left empty on the kept record and a save has filled in since.
MergeResult UndoMerge(Table& table, const std::string& journal_path, uint32_t id);

// Remembers every pair of the records (by their fingerprints) as not duplicates.
bool RememberNotDuplicates(const RecordFormat& format, const std::vector<std::string>& stored,
                           const std::string& journal_path, ErrorRecord* error);

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_RECORD_MERGE_H_
