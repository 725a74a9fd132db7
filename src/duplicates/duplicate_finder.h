// The duplicate finder: groups of records of the current record set that are probably one
// person. Candidates come from blocks (records sharing a postcode, a phone number, or the sound
// of the last name with the house number), never from comparing every pair; within a block the
// pair score of pair_score.h decides. Pairs the user called "not duplicates" are left out.
// Reads only: nothing in the table changes.
#ifndef ROSTELLE_DUPLICATES_DUPLICATE_FINDER_H_
#define ROSTELLE_DUPLICATES_DUPLICATE_FINDER_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "duplicates/contact_key.h"
#include "duplicates/pair_score.h"
#include "tables/table.h"

namespace rostelle {

// Pairs of record fingerprints (smaller first) never to be proposed again.
using NotDuplicatePairs = std::set<std::pair<uint64_t, uint64_t>>;
std::pair<uint64_t, uint64_t> FingerprintPair(uint64_t a, uint64_t b);

struct DuplicatePair {
  uint32_t a = 0, b = 0;  // record numbers, a < b
  int score = 0;
  std::vector<std::string> reasons;
};

struct DuplicateGroup {
  std::vector<uint32_t> records;  // record numbers, ascending
  int score = 0;                  // the best pair's
  std::vector<DuplicatePair> pairs;  // the pairs that joined the group
};

struct FinderStats {
  uint64_t records = 0;   // records looked at
  uint64_t compared = 0;  // pairs scored
};

// The groups over `keys` (any order), ascending by their first record number: pairs scoring at
// least `threshold` join their records.
std::vector<DuplicateGroup> GroupDuplicates(const std::vector<ContactKey>& keys, int threshold,
                                            const NotDuplicatePairs& not_duplicates,
                                            FinderStats* stats);

// The keys of the visible records of an Address Book table in its current order and selection,
// records marked for deletion left out; the current record is the same afterwards.
std::vector<ContactKey> ReadContactKeys(Table& table);

// ReadContactKeys then GroupDuplicates.
std::vector<DuplicateGroup> FindDuplicates(Table& table, int threshold,
                                           const NotDuplicatePairs& not_duplicates,
                                           FinderStats* stats);

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_DUPLICATE_FINDER_H_
