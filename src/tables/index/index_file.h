// One index file of a sort order: a B+tree of (key, record number) entries on disk, shared
// between handles and processes through a lock on the file. An IndexFile owns its descriptor,
// lock and page cache; it is used from one thread. Failures are error records (subSystem
// "DBFNTX") handed to RaiseError; operations then return false (or 0). The file layout is in
// index_format.h; walking the entries is IndexCursor (index_cursor.h).
//
// A table keeps one IndexFile per sort order open with it: BuildIndex() writes a missing or
// stale file from one pass over the records; an appended record is Insert(key, recno), a changed
// key Replace(old, new, recno); the active order is walked with an IndexCursor positioned by
// Seek(key of the current record, recno); OrdinalOf() and IndexCursor::GoToOrdinal() serve
// the table view's scroll position. Walks over many records hold a ReadScope.
#ifndef ROSTELLE_TABLES_INDEX_INDEX_FILE_H_
#define ROSTELLE_TABLES_INDEX_INDEX_FILE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/index/index_format.h"
#include "tables/index/page_file.h"

namespace rostelle {

// One entry: `key` has exactly the index's key length. Ordered by key bytes (unsigned), then
// record number, which is the order of the index.
struct IndexEntry {
  std::string key;
  uint32_t recno = 0;
  friend bool operator<(const IndexEntry& a, const IndexEntry& b) {
    return CompareEntry(a.key, a.recno, b.key, b.recno) < 0;
  }
  friend bool operator==(const IndexEntry& a, const IndexEntry& b) {
    return a.recno == b.recno && a.key == b.key;
  }
};

class IndexFile {
 public:
  IndexFile();
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // Writes a new index file at `path` (replacing any file there only once it is complete) from
  // `sorted` entries in strictly ascending order, each key `key_length` bytes long. The file is
  // not opened. Returns false after reporting a failure.
  static bool Create(const std::string& path, int key_length, std::string_view key_text,
                     const std::vector<IndexEntry>& sorted, KeyType key_type = KeyType::kText);

  // Opens an existing index file; closes what was open before.
  bool Open(const std::string& path, IndexOpenMode mode = IndexOpenMode::kReadWrite);
  void Close();
  bool is_open() const { return file_.is_open(); }

  const std::string& path() const { return path_; }
  int key_length() const { return layout_.key_length; }
  const std::string& key_text() const { return key_text_; }
  KeyType key_type() const { return key_type_; }

  // Number of entries, as the file says now.
  uint64_t size();
  // Adds the entry; an entry already there is left as it is. `key` must be key_length() long.
  bool Insert(std::string_view key, uint32_t recno);
  // Removes the entry; an entry that is not there is not an error.
  bool Erase(std::string_view key, uint32_t recno);
  // A record's key changed: erases (old_key, recno) and inserts (new_key, recno).
  bool Replace(std::string_view old_key, std::string_view new_key, uint32_t recno);
  // 1-based position of the first entry >= (key, recno): the entry's ordinal when it is there,
  // size() + 1 when every entry is smaller. 0 after a reported failure.
  uint64_t OrdinalOf(std::string_view key, uint32_t recno);
  // Walks the whole tree checking order, counts and separators; false after reporting damage.
  bool Verify();

  // Holds the shared lock across many reads (a walk over the table), so that each step does not
  // lock and re-read the header again. No Insert/Erase on this handle while a scope is open.
  class ReadScope {
   public:
    explicit ReadScope(IndexFile* index);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    IndexFile* index_;
    bool held_ = false;
  };

 private:
  friend class IndexCursor;
  friend class IndexTransaction;
  // The shared lock for the length of one read operation (nests inside a ReadScope).
  class SharedLock {
   public:
    explicit SharedLock(IndexFile* index) : index_(index) { index_->AcquireShared(); }
    ~SharedLock() { index_->ReleaseShared(); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

   private:
    IndexFile* index_;
  };
  // The exclusive lock for the length of one change; refuses a read-only handle.
  class ExclusiveLock {
   public:
    explicit ExclusiveLock(IndexFile* index);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

   private:
    IndexFile* index_;
  };

  // Runs `step`; a fault becomes an error record for RaiseError, retried while the handler asks.
  bool Guard(const char* operation, const std::function<void()>& step);
  void AcquireShared();
  void ReleaseShared();
  // Re-reads the header slots; drops cached pages when another handle changed the file.
  void Refresh();
  // Fetches a tree page that must be at `level` with `entries` entries under it.
  std::shared_ptr<const Page> Fetch(uint32_t id, int level, uint64_t entries);
  void CheckKeyLength(std::string_view key) const;
  void InsertLocked(std::string_view key, uint32_t recno);
  void EraseLocked(std::string_view key, uint32_t recno);
  uint64_t OrdinalLocked(std::string_view key, uint32_t recno);
  void VerifyNode(uint32_t id, int level, uint64_t entries, const IndexEntry* low,
                  const IndexEntry* high, uint64_t* visited);

  std::string path_;
  IndexOpenMode mode_ = IndexOpenMode::kReadWrite;
  PageFile file_;
  PageCache cache_;
  PageLayout layout_;
  KeyType key_type_ = KeyType::kText;
  std::string key_text_;
  IndexHeader header_;  // the current slot, valid while a lock is held
  int current_slot_ = 0;
  std::array<uint8_t, 2 * kHeaderSlotSize> raw_header_{};  // both slots as last read or written
  bool seen_ = false;   // header_ was read and the cache matches it
  int lock_depth_ = 0;  // nested shared locks of this handle
};

// Sorts `entries`, drops exact duplicates and writes the index file (IndexFile::Create).
bool BuildIndex(const std::string& path, int key_length, std::string_view key_text,
                std::vector<IndexEntry>&& entries, KeyType key_type = KeyType::kText);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_INDEX_INDEX_FILE_H_
