// The index files open with a table: building them, attaching several in order, choosing the
// active order, ordinal positions, and keeping every file in step with the table as it changes,
// here or in another program. TableIndexes is the table's RecordOrder (the active file) and
// RecordObserver (all files); it holds non-owning pointers into one Table and detaches itself
// when that table closes.
//
// In step: every index file records the table's record count and a stamp of the table file as
// of its last update (TableStamp). Opening a file and every positioning operation compare that
// with the table: records another program appended are indexed, any other difference rebuilds
// the file in place. A change made here locks every open index file exclusively before the
// record is written and releases them after each file has followed it, so a reader holding an
// index's shared lock always sees the record and its entry agree. Readers look without a lock
// while the file is unchanged; a disagreement they meet is looked at again under the lock, and
// one still seen there is damage, which is reported and marks the file for rebuilding.
#ifndef ROSTELLE_ORDERS_TABLE_INDEX_H_
#define ROSTELLE_ORDERS_TABLE_INDEX_H_

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/index/index_cursor.h"
#include "tables/index/index_file.h"
#include "tables/sort_keys.h"
#include "tables/table.h"

namespace rostelle {

// How the entries of one index are made from a record's stored bytes.
struct IndexKey {
  std::string text;  // the expression text stored in the file
  int length = 0;
  KeyType type = KeyType::kText;
  std::function<void(std::string_view record, std::string* key)> build;
  // Optional: the same key written into `length` bytes, allocating nothing (used by the
  // builds of whole files, on their worker threads).
  std::function<void(std::string_view record, char* key)> build_into;
};

// The key of a sort order (sort_keys.h) for records of `format`.
IndexKey KeyOfOrder(const OrderSpec& order_spec, const RecordFormat& format);
// The sort order whose expression text (compared without regard to case) is `text`, for records
// of `format`; nullopt when no order of either table kind has it (or `format` lacks its fields).
std::optional<IndexKey> KeyForExpression(std::string_view text, const RecordFormat& format);

// The table as an index file records it: record count, file size and modification time.
TableStamp StampOfTable(Table& table);

// The long steps of keeping index files, for the caller's progress words.
enum class IndexStep { kCreatingIndex, kCreatingIndexes, kOpeningIndex };
using IndexProgress = std::function<void(IndexStep step, const std::string& path)>;

// The memory the entries of an index build and their sorting may take before they are sorted
// a run at a time to scratch files beside the table and merged from there (the files come out
// the same): $ROSTELLE_INDEX_MEMORY in bytes when set, else half the physical memory.
size_t IndexBuildMemoryBudget();
// Overrides the budget in this process (0: back to the above).
void SetIndexBuildMemoryBudgetForTesting(size_t bytes);

class TableIndexes : public RecordOrder, public RecordObserver {
 public:
  TableIndexes() = default;
  ~TableIndexes() override;
  TableIndexes(const TableIndexes&) = delete;
  TableIndexes& operator=(const TableIndexes&) = delete;

  // Writes the index files `paths` (one per key of `keys`) over every record of `table`, visible
  // or not, from one pass over the table. A missing file is created; an existing one is rebuilt
  // in place, so a process that has it open keeps a whole file. Nothing is opened or closed.
  static bool BuildFiles(Table& table, const std::vector<std::string>& paths,
                         const std::vector<IndexKey>& keys);
  // Builds the index file at `path` over every record of `table`, then makes it the only open
  // index and the active order. The position stays.
  bool CreateIndex(Table& table, const std::string& path, IndexKey key);

  // Closes the open index files, then opens `paths` in order (their keys found from the stored
  // expression texts), with order 0 active. A file that is not a usable index any more is rebuilt;
  // one out of step with the table is brought in step. On a failure none stays open.
  bool OpenIndexes(Table& table, const std::vector<std::string>& paths);
  // The same with each file's key given: a file made for another key is rebuilt for this one.
  bool OpenIndexes(Table& table, const std::vector<std::string>& paths,
                   const std::vector<IndexKey>& keys);
  // Detaches all; the table is in record order.
  void CloseIndexes();

  // Told when bringing a file in step means rebuilding it (kCreatingIndex with its path).
  void SetProgress(IndexProgress progress) { progress_ = std::move(progress); }

  int count() const { return static_cast<int>(files_.size()); }
  const std::string& path(int n) const { return files_[n - 1].file->path(); }
  // Makes order n (0 = record order, 1..count()) active without moving; false for another n.
  bool SetOrder(int n);
  int active_order() const { return active_; }

  // The 1-based position of the current record among all entries of the active index (hidden
  // records included); size + 1 at the end position. Record number under order 0.
  uint64_t OrdinalPosition();
  // Makes the record at ordinal position k current (visible or not); with order 0, GoTo(k).
  void GoToOrdinal(uint64_t k);

  // RecordOrder over the active index. Each step moves from the entry the walk stands on, so a
  // walk always ends; a record met already in this walk (its key moved ahead of the walk while
  // it went on) is passed over, so no walk lists a record twice. A walk is the steps in one
  // direction from First, Last or the record the table went to.
  uint32_t First() override;
  uint32_t Last() override;
  uint32_t Next(uint32_t recno, std::string_view record) override;
  uint32_t Prev(uint32_t recno, std::string_view record) override;
  void BeginSteps() override;
  void EndSteps() override;
  // RecordObserver over all open indexes.
  bool BeginChange() override;
  bool MakeRoom(std::string_view before, std::string_view after) override;
  void EndChange() override;
  void RecordAppended(uint32_t recno, std::string_view record) override;
  void RecordChanged(uint32_t recno, std::string_view before, std::string_view after) override;
  // Through a run of appends every file stays locked and the appended records' entries are
  // kept, then written to each file in one commit with the table's stamp (at the run's end or
  // renewal, or before anything reads the files).
  void AppendRunBegun() override;
  void AppendRunEnded() override;

 private:
  struct OpenIndex {
    std::unique_ptr<IndexFile> file;
    IndexKey key;
    uint64_t inode = 0;  // of the file when opened, to notice a file replaced behind the path
    bool stale_reported = false;  // out of step and open read-only: reported once
    std::unique_ptr<FlatEntries> pending;  // appended in a run, not yet in the file
    // What CheckPrefixes found: whether the file held the entries of the records it covered,
    // for this coverage and this state of the table.
    bool prefix_known = false;
    bool prefix_ok = false;
    TableStamp prefix_covered, prefix_now;
  };
  void Attach(Table& table);
  OpenIndex& active() { return files_[active_ - 1]; }
  // Writes the entries kept during a run of appends, stamped with the table as it is now.
  void FlushPending();
  // Ends a run's hold of the files (after FlushPending).
  void DropPending();  // forgets the batch of a run whose entries did not go in
  void DropRun();
  // Brings `index` in step with the table: appended records indexed, otherwise rebuilt.
  bool CatchUp(OpenIndex& index);
  // Whether the file holds exactly the entries of records 1..records as the table has them
  // now: what catching up by appends alone takes for granted.
  bool PrefixIndexed(OpenIndex& index, uint32_t records);
  // PrefixIndexed for every file in `files` that another program's appends put behind, the
  // records read once for all of them (KeyBuild), the answers kept for CatchUp.
  void CheckPrefixes(std::vector<OpenIndex>& files);
  // Whether the file is still built for `index`'s key.
  bool HasItsKey(OpenIndex& index);
  bool Rebuild(OpenIndex& index);
  // Whether the table file is still as `index` last saw it (one fstat).
  bool TableUnchangedFor(OpenIndex& index);
  // The same against the table's `st` (one fstat serving several files).
  bool TableUnchangedFor(OpenIndex& index, const struct stat& st);
  // Now and then reopens the active file when another program replaced it behind its path.
  void ReopenIfReplaced();
  // Takes the active index's shared lock for a positioning operation, first bringing the file
  // in step with the table when it is not.
  void TakeStepsLock();
  // Lets the shared lock go for a moment after many steps under it.
  void LetWritersIn();
  // Whether the cursor stands on `recno`'s entry; when it does but the entry's key is not the
  // record's key read afresh, the active index is damaged: that is reported and the file marked.
  bool CursorOn(uint32_t recno, std::string_view record);
  // Positions the cursor by the record's key (after a move by record number).
  bool SeekRecord(uint32_t recno, std::string_view record);
  // The records met in the current walk: a new walk in `direction` (+1 or -1) from record
  // `from` (0 for an end) forgets them.
  void StartWalk(int direction, uint32_t from);
  // The cursor's record, marked as met, after stepping over records met already; 0 at an end.
  uint32_t Unmet(bool forward);

  Table* table_ = nullptr;
  std::vector<OpenIndex> files_;
  int active_ = 0;
  std::unique_ptr<IndexCursor> cursor_;
  int steps_depth_ = 0;
  uint32_t steps_taken_ = 0;  // under the current shared lock
  uint32_t lock_rounds_ = 0;  // shared locks taken, for the occasional replaced-file check
  bool damaged_ = false;      // the active file disagreed with a record during this operation
  std::vector<uint64_t> met_;  // bit per record number: met in the current walk
  int walk_direction_ = 0;
  std::optional<IndexFile::ReadScope> steps_scope_;  // held during one positioning operation
  std::vector<std::unique_ptr<IndexFile::WriteScope>> write_scopes_;  // during one change
  int run_depth_ = 0;       // nested AppendRunBegun calls
  bool run_held_ = false;   // the files are locked for the run (write_scopes_) and batch
  IndexProgress progress_;
  std::string key_, other_key_, fresh_;  // scratch
};

// The index files of table slots "1" and "2" (table_layer.h), one TableIndexes each.
TableIndexes& IndexesOfSlot(int slot);

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_INDEX_H_
