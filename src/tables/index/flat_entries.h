// The entries of one index as flat fixed-width rows with no allocation per key: what a build
// collects from a pass over the table, sorts (on any thread: nothing here reports errors or
// does I/O) and hands to IndexFile::Create or IndexFile::Rebuild.
//
// Row layout (row_size() = key length L + 4 bytes): the L key bytes, then the record number
// little-endian: exactly a leaf item of the index file (index_format.h), so that a sorted run of
// rows is copied into a leaf page as it is.
#ifndef ROSTELLE_TABLES_INDEX_FLAT_ENTRIES_H_
#define ROSTELLE_TABLES_INDEX_FLAT_ENTRIES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace rostelle {

class FlatEntries {
 public:
  explicit FlatEntries(int key_length) : key_length_(key_length), row_size_(key_length + 4) {}
  FlatEntries(FlatEntries&&) noexcept = default;
  FlatEntries& operator=(FlatEntries&&) noexcept = default;
  FlatEntries(const FlatEntries&) = delete;
  FlatEntries& operator=(const FlatEntries&) = delete;

  int key_length() const { return key_length_; }
  size_t row_size() const { return row_size_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Makes room for `count` entries in all (throws std::bad_alloc when there is none).
  void Reserve(size_t count);
  // Appends an entry of record `recno` and returns its key_length() key bytes to fill in.
  uint8_t* Append(uint32_t recno);
  // Appends (key, recno); `key` must be key_length() bytes long.
  void Add(std::string_view key, uint32_t recno);
  // Drops every entry, keeping the memory for the next ones.
  void Clear() {
    count_ = 0;
    sorted_ = true;
  }

  // Sorts by (key bytes unsigned, then record number) and drops exact duplicates. Entries
  // appended in ascending record order sort fastest, and many of them on up to `threads`
  // threads (started and ended here).
  void Sort(int threads = 1);
  // Whether Sort() ran after the last entry was appended.
  bool sorted() const { return sorted_; }
  // Whether every entry is below the next one: sorted without duplicates.
  bool StrictlyAscending() const;

  const uint8_t* row(size_t i) const { return data_.get() + i * row_size_; }
  std::string_view key(size_t i) const {
    return {reinterpret_cast<const char*>(row(i)), size_t(key_length_)};
  }
  uint32_t recno(size_t i) const;

 private:
  void Grow(size_t count);

  struct Free {
    void operator()(uint8_t* p) const;
  };
  using Buffer = std::unique_ptr<uint8_t[], Free>;
  // `bytes` of memory, uninitialised; large ones on huge pages where the system has them
  // (a build fills hundreds of MB once: far fewer page faults).
  static Buffer Allocate(size_t bytes);

  int key_length_;
  size_t row_size_;
  Buffer data_;
  size_t count_ = 0;
  size_t capacity_ = 0;
  bool sorted_ = true;
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_INDEX_FLAT_ENTRIES_H_
