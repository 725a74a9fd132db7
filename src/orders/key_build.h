// KeyBuild: the sorted entries of every key of a table's sort orders from one pass over its
// records, on worker threads and within a memory budget (runs written to unnamed scratch files
// when the entries would not fit). What the index files are written from.
#ifndef ROSTELLE_ORDERS_KEY_BUILD_H_
#define ROSTELLE_ORDERS_KEY_BUILD_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "orders/table_index.h"
#include "tables/index/flat_entries.h"
#include "tables/index/sorted_runs.h"
#include "tables/table.h"

namespace rostelle {

// The sorted entries of every key over records 1..count of `table`, from one pass. The records
// are read on the calling thread in batches of kBuildBatch into a ring of kBuildBuffers
// buffers; one worker thread per key builds that key's entries from each batch into flat
// entries and sorts them once the pass is over. When the entries of all keys would take more
// than IndexBuildMemoryBudget(), each key holds an equal number of entries at a time instead:
// whenever they are that many, they are sorted and written out as a run to the key's scratch
// file (an unnamed file beside the table, made on the calling thread), and the runs
// are merged as the file is written. Workers compute and write their runs; every error (a
// read, a run's write, no memory) is raised on the calling thread. A key whose worker cannot
// be started is built on the calling thread. The destructor waits for the workers.
class KeyBuild {
 public:
  KeyBuild(Table& table, uint32_t count, const std::vector<const IndexKey*>& keys);
  ~KeyBuild();
  KeyBuild(const KeyBuild&) = delete;
  KeyBuild& operator=(const KeyBuild&) = delete;

  // The pass over the table; false after a reported failure.
  bool Read();
  // After Read(): waits for a key not taken yet to be sorted (the first to finish) and moves
  // its entries to *entries, or its runs to *runs when they went to disk; *k is its number.
  // False after a reported failure.
  bool TakeSorted(size_t* k, FlatEntries* entries, std::unique_ptr<SortedRuns>* runs);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_KEY_BUILD_H_
