// Sorted rows for the tree writer, from memory or merged from disk: a build whose entries do not
// fit its memory budget sorts them a run at a time and writes each run to a scratch file, then
// merges the runs while the tree is written.
//
// Scratch file layout: the runs one after another, each a sequence of rows (the FlatEntries row
// layout: key bytes, then the record number little-endian) ascending by (key bytes, record
// number). Nothing else: the file has no name (removed at creation) and lives only as long as
// the build that writes it.
#ifndef ROSTELLE_TABLES_INDEX_SORTED_RUNS_H_
#define ROSTELLE_TABLES_INDEX_SORTED_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tables/index/flat_entries.h"

namespace rostelle {

// Rows in ascending order without duplicates, read from the first one on, as often as needed.
class SortedRows {
 public:
  virtual ~SortedRows() = default;
  virtual int key_length() const = 0;
  size_t row_size() const { return size_t(key_length()) + 4; }
  virtual size_t size() const = 0;
  // Back to the first row.
  virtual void Rewind() = 0;
  // Copies the next `n` rows to `out`. False on a read failure (errno set).
  virtual bool Read(size_t n, uint8_t* out) = 0;
};

// The rows of FlatEntries after Sort() (or strictly ascending); `entries` must outlive this.
class FlatRows final : public SortedRows {
 public:
  explicit FlatRows(const FlatEntries& entries) : entries_(entries) {}
  int key_length() const override { return entries_.key_length(); }
  size_t size() const override { return entries_.size(); }
  void Rewind() override { next_ = 0; }
  bool Read(size_t n, uint8_t* out) override;

 private:
  const FlatEntries& entries_;
  size_t next_ = 0;
};

// Runs written to a scratch file and merged on reading. The runs must hold disjoint rows (a
// build adds each record once), so that size() is the sum of their sizes.
class SortedRuns final : public SortedRows {
 public:
  // The runs go to the file open read-write at `fd` (not owned; it must stay open while this
  // lives), from its start; reading back uses about `buffer_bytes` of memory in all.
  SortedRuns(int key_length, int fd, size_t buffer_bytes);

  // Appends the rows of `sorted` (after FlatEntries::Sort()) as one run. False with errno on
  // a failed write.
  bool AddRun(const FlatEntries& sorted);
  size_t run_count() const { return runs_.size(); }

  int key_length() const override { return key_length_; }
  size_t size() const override { return rows_; }
  void Rewind() override;
  bool Read(size_t n, uint8_t* out) override;

 private:
  struct Run {
    uint64_t offset = 0;  // of its first row in the file
    size_t rows = 0;
    size_t read = 0;      // rows read into the buffer so far
    std::vector<uint8_t> buffer;
    size_t at = 0;        // next row in the buffer
    size_t held = 0;      // rows in the buffer
  };
  bool Refill(Run& run);
  const uint8_t* Head(const Run& run) const { return run.buffer.data() + run.at * row_size(); }
  bool Less(size_t a, size_t b) const;  // the head of run a before the head of run b
  void SiftDown(size_t i);

  int key_length_;
  int fd_;
  size_t buffer_bytes_;
  uint64_t end_ = 0;  // bytes written
  size_t rows_ = 0;
  std::vector<Run> runs_;
  std::vector<size_t> heap_;  // runs with rows left, smallest head first
  bool loaded_ = false;       // the heads are read and heap_ ordered (after Rewind)
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_INDEX_SORTED_RUNS_H_
