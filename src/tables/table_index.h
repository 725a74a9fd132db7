// The index files open with a table: building one, attaching several in order, choosing the
// active order, ordinal positions, and keeping every file up to date as the table changes.
// TableIndexes is the table's RecordOrder (the active file) and RecordObserver (all files); it
// holds non-owning pointers into one Table and detaches itself when that table closes.
#ifndef ROSTELLE_TABLES_TABLE_INDEX_H_
#define ROSTELLE_TABLES_TABLE_INDEX_H_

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
};

// The key of a sort order (sort_keys.h) for records of `format`.
IndexKey KeyOfOrder(const OrderSpec& order_spec, const RecordFormat& format);
// The sort order whose expression text (compared without regard to case) is `text`, for records
// of `format`; nullopt when no order of either table kind has it (or `format` lacks its fields).
std::optional<IndexKey> KeyForExpression(std::string_view text, const RecordFormat& format);

class TableIndexes : public RecordOrder, public RecordObserver {
 public:
  TableIndexes() = default;
  ~TableIndexes() override;
  TableIndexes(const TableIndexes&) = delete;
  TableIndexes& operator=(const TableIndexes&) = delete;

  // Builds the index file at `path` over every record of `table` (visible or not), replacing
  // a file there, then makes it the only open index and the active order. The position stays.
  bool CreateIndex(Table& table, const std::string& path, IndexKey key);
  // Writes the file only (nothing is opened or closed).
  static bool BuildFile(Table& table, const std::string& path, const IndexKey& key);

  // Closes the open index files, then opens `paths` in order (their keys found from the stored
  // expression texts), with order 0 active. On a failure none stays open.
  bool OpenIndexes(Table& table, const std::vector<std::string>& paths);
  // Detaches all; the table is in record order.
  void CloseIndexes();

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

  // Holds the active index's shared lock for a long walk made by this process (no record
  // changes through the table while it is alive).
  class WalkScope {
   public:
    explicit WalkScope(TableIndexes& indexes);
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    std::optional<IndexFile::ReadScope> scope_;
  };

  // RecordOrder over the active index.
  uint32_t First() override;
  uint32_t Last() override;
  uint32_t Next(uint32_t recno, std::string_view record) override;
  uint32_t Prev(uint32_t recno, std::string_view record) override;
  void BeginSteps() override;
  void EndSteps() override;
  // RecordObserver over all open indexes.
  void RecordAppended(uint32_t recno, std::string_view record) override;
  void RecordChanged(uint32_t recno, std::string_view before, std::string_view after) override;

 private:
  struct OpenIndex {
    std::unique_ptr<IndexFile> file;
    IndexKey key;
  };
  void Attach(Table& table);
  // Stands the cursor on (key of record, recno) or the first entry after it; true when exact.
  bool SeekRecord(uint32_t recno, std::string_view record);
  OpenIndex& active() { return files_[active_ - 1]; }

  Table* table_ = nullptr;
  std::vector<OpenIndex> files_;
  int active_ = 0;
  std::unique_ptr<IndexCursor> cursor_;
  int steps_depth_ = 0;
  std::optional<IndexFile::ReadScope> steps_scope_;  // held during one positioning operation
  std::string key_, other_key_;                      // scratch
};

// The index files of table slots "1" and "2" (table_layer.h), one TableIndexes each.
TableIndexes& IndexesOfSlot(int slot);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_TABLE_INDEX_H_
