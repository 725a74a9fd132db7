// The merge journal: a text file beside the table (its name with the extension ".mrj") that
// remembers every merge of duplicates, so that Undo Merge can put the records back byte for
// byte, and the pairs the user called "not duplicates".
//
// Format. Lines end with LF. The file opens with comment lines that start with "#" (written once,
// when the file is made; readers skip every "#" line). Every other line is one entry, fields
// separated by one blank, the last field the CRC-32 (8 lower-case hex digits) of everything
// before that blank:
//   M <id> <kept> <recno>=<hex> ... plan=<hex> <crc>   a merge begins: every record of the group
//                                                     as it was (hex of its stored bytes), the
//                                                     record kept, and the kept record as
//                                                     planned (its memo references as before)
//   W <id> <hex> <crc>                                the merge is written: the kept record as
//                                                     it now stands
//   U <id> <crc>                                      the merge is undone
//   N <fingerprint> <fingerprint> <crc>               two records (16 hex digits each, smaller
//                                                     first) are not duplicates
// Ids count up from 1. A line whose CRC does not match (the end of a write a kill cut short) is
// skipped; the next append starts on a line of its own.
//
// Safety. The file is only ever appended to, each entry in one write, under an exclusive flock
// (bounded wait) and made durable before the table is touched; it is opened without following
// a link and must be a regular file.
#ifndef ROSTELLE_DUPLICATES_MERGE_JOURNAL_H_
#define ROSTELLE_DUPLICATES_MERGE_JOURNAL_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "duplicates/duplicate_finder.h"
#include "tables/error.h"

namespace rostelle {

struct MergeEntry {
  uint32_t id = 0;
  uint32_t kept = 0;
  std::vector<std::pair<uint32_t, std::string>> before;  // record number, stored bytes
  std::string planned;  // the kept record as planned
  std::string written;  // the kept record as written; empty until the W entry
  bool undone = false;
};

struct JournalContents {
  std::vector<MergeEntry> merges;  // in id order
  NotDuplicatePairs not_duplicates;
  uint32_t next_id = 1;
};

// The journal's path for a table: an existing companion ".mrj" found without regard to case,
// else the table's name with the extension ".mrj".
std::string MergeJournalPath(const std::string& table_path);

// Reads the journal; a missing file is an empty journal. False with *error filled when the file
// cannot be read (or is a link or not a regular file).
bool ReadMergeJournal(const std::string& path, JournalContents* contents, ErrorRecord* error);

// The entries of a journal's text (what ReadMergeJournal reads from the file): lines without
// their end, with a wrong CRC or malformed are skipped.
void ParseMergeJournal(std::string_view text, JournalContents* contents);
// One entry's line as AppendMergeJournal writes it: the entry, its CRC, the line end.
std::string MergeJournalLine(std::string_view entry);

// Appends one entry, made by `make` from the journal as it stands under the lock (so that ids
// stay unique between programs), then fdatasync. `make` returns the entry without its CRC and
// line end. False with *error filled when the file cannot be locked in time, read or written.
bool AppendMergeJournal(const std::string& path,
                        const std::function<std::string(const JournalContents&)>& make,
                        ErrorRecord* error);

// The entry texts for AppendMergeJournal.
std::string MergeBeginEntry(uint32_t id, const MergeEntry& merge);
std::string MergeWrittenEntry(uint32_t id, const std::string& written);
std::string MergeUndoneEntry(uint32_t id);
std::string NotDuplicatesEntry(uint64_t a, uint64_t b);

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_MERGE_JOURNAL_H_
