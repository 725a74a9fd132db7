// Fuzz target for the merge journal's reader: any text parses without a crash, into merges of
// distinct ids below next_id; and an entry appended as AppendMergeJournal writes it (after a
// line end, as an append after a cut line starts) is read back whatever came before.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "duplicates/merge_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  rostelle::JournalContents contents;
  rostelle::ParseMergeJournal(text, &contents);
  std::set<uint32_t> ids;
  for (const rostelle::MergeEntry& m : contents.merges) {
    if (!ids.insert(m.id).second || m.id >= contents.next_id) std::abort();
  }
  text += "\n" + rostelle::MergeJournalLine(rostelle::NotDuplicatesEntry(0x1234, 0x42));
  rostelle::ParseMergeJournal(text, &contents);
  if (contents.not_duplicates.count({0x42, 0x1234}) == 0) std::abort();
  return 0;
}
