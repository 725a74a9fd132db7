// One index file of a sort order: a B+tree of (key, record number) entries on disk, shared
// between handles and processes through a lock on the file. An IndexFile owns its descriptor,
// lock and page cache; it is used from one thread. Failures are error records (subSystem
// "DBFNTX") handed to RaiseError; operations then return false (or 0). The file layout is in
// index_format.h; walking the entries is IndexCursor (index_cursor.h).
//
// A table keeps one IndexFile per sort order open with it: Create() writes a missing file and
// Rebuild() a stale one in place, from one pass over the records; an appended record is
// Insert(key, recno), a changed key Replace(old, new, recno); the active order is walked with
// an IndexCursor positioned by Seek(key of the current record, recno); OrdinalOf() and
// IndexCursor::GoToOrdinal() serve the table view's scroll position. Walks over many records
// hold a ReadScope, several changes in a row a WriteScope. The header's coverage stamp
// (covered(), SetCovered(), MarkOutOfStep()) tells whether the file is up to date with its
// table. Every lock wait is bounded (about 5 seconds), then fails with a retryable record.
#ifndef ROSTELLE_TABLES_INDEX_INDEX_FILE_H_
#define ROSTELLE_TABLES_INDEX_INDEX_FILE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/index/flat_entries.h"
#include "tables/index/index_format.h"
#include "tables/index/page_file.h"
#include "tables/index/sorted_runs.h"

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

class IndexTransaction;

class IndexFile {
 public:
  IndexFile();
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // Writes a NEW index file at `path` from `sorted` entries (strictly ascending, each key
  // `key_length` bytes long), covering `stamp`. The file is written under a temporary name in the
  // same directory (created exclusively, never through a link) with the permission bits and,
  // where allowed, the group of `like_path` (the table; empty: 0666 less the umask), synced,
  // then linked into place only if no file exists at `path`, and the directory synced. The
  // temporary name is removed on every way out. When a file appeared at `path` meanwhile,
  // returns false with *exists = true and reports nothing; other failures are reported.
  static bool Create(const std::string& path, int key_length, std::string_view key_text,
                     const std::vector<IndexEntry>& sorted, KeyType key_type,
                     const TableStamp& stamp, const std::string& like_path, bool* exists);
  // The same from flat entries after FlatEntries::Sort() (or strictly ascending), whose key
  // length is `key_length`.
  static bool Create(const std::string& path, int key_length, std::string_view key_text,
                     const FlatEntries& sorted, KeyType key_type, const TableStamp& stamp,
                     const std::string& like_path, bool* exists);
  // The same from rows read in order (sorted_runs.h: merged from runs on disk).
  static bool Create(const std::string& path, int key_length, std::string_view key_text,
                     SortedRows& sorted, KeyType key_type, const TableStamp& stamp,
                     const std::string& like_path, bool* exists);
  // Writes the file at `path` with a zero stamp: a new file as above when there is none, else
  // the existing file rebuilt in place (OpenForRebuild, Rebuild). Entries strictly ascending.
  static bool Create(const std::string& path, int key_length, std::string_view key_text,
                     const std::vector<IndexEntry>& sorted, KeyType key_type = KeyType::kText);

  // Opens an existing index file; closes what was open before.
  bool Open(const std::string& path, IndexOpenMode mode = IndexOpenMode::kReadWrite);
  enum class OpenResult { kOpened, kMissing, kUnusable, kFailed };
  // Like Open, but a missing file (kMissing) and a file that is no usable index of this format
  // (no header slot with the right magic, version and checksum: kUnusable) are returned without
  // reporting anything. Other failures are reported (kFailed).
  OpenResult TryOpen(const std::string& path, IndexOpenMode mode);
  // Opens a file read-write for Rebuild() whatever its header says (another format version,
  // damage, another key). Other operations on it fail as usual until it has been rebuilt.
  bool OpenForRebuild(const std::string& path);
  void Close();
  bool is_open() const { return file_.is_open(); }

  const std::string& path() const { return path_; }
  int key_length() const { return layout_.key_length; }
  const std::string& key_text() const { return key_text_; }
  KeyType key_type() const { return key_type_; }
  bool read_only() const { return mode_ == IndexOpenMode::kReadOnly; }

  // Number of entries, as the file says now.
  uint64_t size();
  // Adds the entry; an entry already there is left as it is. `key` must be key_length() long.
  bool Insert(std::string_view key, uint32_t recno);
  // The same, recording `stamp` as covered in the same commit.
  bool Insert(std::string_view key, uint32_t recno, const TableStamp& stamp);
  // Adds the entries of `sorted` (after FlatEntries::Sort(), keys of key_length()) and records
  // `stamp` as covered, all in one commit: the file has every one of them or none.
  bool InsertMany(const FlatEntries& sorted, const TableStamp& stamp);
  // Removes the entry; an entry that is not there is not an error.
  bool Erase(std::string_view key, uint32_t recno);
  // A record's key changed: erases (old_key, recno) and inserts (new_key, recno).
  bool Replace(std::string_view old_key, std::string_view new_key, uint32_t recno);
  // 1-based position of the first entry >= (key, recno): the entry's ordinal when it is there,
  // size() + 1 when every entry is smaller. 0 after a reported failure.
  uint64_t OrdinalOf(std::string_view key, uint32_t recno);
  // Walks the whole tree checking order, counts and separators; false after reporting damage.
  bool Verify();

  // The coverage stamp as the current header says (takes the shared lock); zero after a
  // reported failure.
  TableStamp covered();
  // Commits a header with this stamp (exclusive lock; nests in a WriteScope).
  bool SetCovered(const TableStamp& stamp);
  // Makes sure of the disk space one change of an entry (an insert or a replace, splits
  // included) may take, beyond the end of the file, without changing its size or bytes: a full
  // disk then refuses the change before the table is written. Exclusive lock (nests in a
  // WriteScope); false after a reported failure. Nothing for a read-only handle.
  bool ReserveForChange();
  // Best effort: commits a header whose stamp is all zero. Never reports anything; false when
  // it could not (read-only handle, lock not obtained, write failed).
  bool MarkOutOfStep();

  // Rebuilds this open file in place from `entries` (any order; sorted and deduplicated here)
  // with the given key, covering `stamp`, under the exclusive lock (nests in a WriteScope).
  // Other handles and processes see the new tree (and key) on their next read. The new tree is
  // written past the page count and committed, then written again from page 1 and committed,
  // and the file truncated behind it; where no header reaches page 1 on (a handle without a
  // valid header after OpenForRebuild, an empty tree) the tree goes to page 1 directly. The
  // writes are ordered by fdatasync so that a power cut leaves the old tree or the new one.
  bool Rebuild(int key_length, std::string_view key_text, KeyType key_type,
               std::vector<IndexEntry>&& entries, const TableStamp& stamp);
  // The same from flat entries after FlatEntries::Sort() (or strictly ascending).
  bool Rebuild(int key_length, std::string_view key_text, KeyType key_type,
               const FlatEntries& sorted, const TableStamp& stamp);
  // The same from rows read in order (sorted_runs.h).
  bool Rebuild(int key_length, std::string_view key_text, KeyType key_type, SortedRows& sorted,
               const TableStamp& stamp);
  // fdatasync of the file.
  bool Sync();

  // Keeps one view of the file across many reads (a walk over the table), so that each step does
  // not look at the header again: the shared lock when the header had changed, no lock at all
  // while it was as last seen (see AcquireShared). No Insert/Erase on this handle meanwhile.
  class ReadScope {
   public:
    explicit ReadScope(IndexFile* index);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    bool held() const { return held_; }

   private:
    IndexFile* index_;
    bool held_ = false;
  };

  // Holds the exclusive lock across several changes (and reads) of this handle: they reuse it
  // instead of locking each time. Each change still commits its own header, so the file is
  // whole after every write. A failure to lock is reported and held() is false; changes made
  // anyway then lock by themselves. Scopes of one handle nest.
  class WriteScope {
   public:
    explicit WriteScope(IndexFile* index);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    bool held() const { return held_; }

   private:
    IndexFile* index_;
    bool held_ = false;
  };

 private:
  friend class IndexCursor;
  friend class IndexTransaction;
 public:
  // Makes a read without a lock (see AcquireShared) hold the shared lock for the rest of its
  // scope, so that no change of this process's writers is half done while it looks; the header
  // is read again. True when the file had changed since the read began.
  bool HoldReadLock();
  // Whether this handle holds a lock on the file now (a read without one holds none).
  bool holds_lock() const { return lock_depth_ > 0 && !unlocked_; }

 private:
  // The shared lock for the length of one read operation (nests inside either scope).
  class SharedLock {
   public:
    explicit SharedLock(IndexFile* index) : index_(index) { index_->AcquireShared(); }
    ~SharedLock() { index_->ReleaseLock(); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

   private:
    IndexFile* index_;
  };
  // The exclusive lock for the length of one change, normally with the header read (nests
  // inside a WriteScope); refuses a read-only handle and a handle inside a ReadScope.
  enum class HeaderRead { kRead, kSkip };
  class ExclusiveLock {
   public:
    explicit ExclusiveLock(IndexFile* index, HeaderRead read = HeaderRead::kRead);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

   private:
    IndexFile* index_;
  };

  // kReport reports every failure; kQuiet returns a missing or unusable file; kForRebuild
  // keeps a file open whatever its header says.
  enum class OpenKind { kReport, kQuiet, kForRebuild };
  OpenResult OpenAs(const std::string& path, IndexOpenMode mode, OpenKind kind);
  // Whether a header slot in the file is a valid header of this format (under a lock).
  bool HasUsableHeader() const;
  // Forgets what was read from the file: after a fault, the next step starts afresh.
  void Forget();
  // Runs `step`; a fault becomes an error record for RaiseError, retried while the handler asks.
  // A read that found the file changed under it (IndexRestart) runs again on the new file,
  // after `on_restart` has put the caller's state back.
  // A template, like RunGuarded, so that a step costs no allocation and no indirect call.
  template <typename Step, typename OnRestart>
  bool Guard(const char* operation, Step&& step, OnRestart&& on_restart) {
    for (int restarts = 0;; ++restarts) {
      try {
        // Whatever was cached may be half-updated after a fault; start from the file again.
        return RunGuarded(path_, operation, step, [this] { Forget(); });
      } catch (const IndexRestart&) {
        on_restart();
        if (restarts + 1 >= kRestartsBeforeLocking) force_lock_ = true;
      }
    }
  }
  template <typename Step>
  bool Guard(const char* operation, Step&& step) {
    return Guard(operation, step, [] {});
  }
  // Reads started again on a changed file before the next one takes the shared lock.
  static constexpr int kRestartsBeforeLocking = 3;
  // Takes the shared lock, or nests in the lock held; reads the header when not yet read under it.
  // When the header is as last seen, no lock is taken at all: reads
  // stay on the pages cached for that header, which copy-on-write never changes in the file.
  // A page that must come from the file is checked against the header afterwards.
  void AcquireShared();
  // Under an unlocked read: takes the shared lock and makes sure the header is still the one
  // read; when it is not, reads the new one and throws IndexRestart.
  void LockForRead();
  // Takes the shared lock under a read without one and reads the header; true when the file
  // changed since the read began.
  bool TakeReadLock();
  // Whether both header slots in the file are as last read.
  bool HeaderUnchanged() const;
  // Takes the exclusive lock or nests in a held one (not a shared one); does not read the header.
  void AcquireExclusive();
  void ReleaseLock();
  // Re-reads the header slots; drops cached pages when another handle changed the file. Adopts
  // a new key (after a rebuild through another handle).
  void Refresh();
  // Fetches a tree page that must be at `level` with `entries` entries under it. A page read
  // from the file is checked for ascending items before it is cached.
  std::shared_ptr<const Page> Fetch(uint32_t id, int level, uint64_t entries);
  // Descending from item `index` of inner page `parent` to page `child_id`: the child's items
  // must lie within the separators of items index and index + 1 (checked at its first and
  // last item; the page's own order covers the rest).
  void CheckChildBounds(const Page& parent, int index, uint32_t child_id,
                        const Page& child) const;
  // Writes `next` (counter set by the caller) into the slot that is not the current one.
  void WriteHeaderSlot(const IndexHeader& next);
  // Rebuild from rows read in order; `flat`, when they are its rows, is checked for order too.
  bool RebuildFromRows(int key_length, std::string_view key_text, KeyType key_type,
                       SortedRows& sorted, const FlatEntries* flat, const TableStamp& stamp);
  void RebuildLocked(const PageLayout& layout, std::string_view key_text, KeyType key_type,
                     SortedRows& sorted, const TableStamp& stamp);
  // The tree written past the old one and committed, then again from page 1 and committed.
  void RebuildTwice(const PageLayout& layout, std::string_view key_text, KeyType key_type,
                    SortedRows& sorted, const TableStamp& stamp);
  void CheckKeyLength(std::string_view key) const;
  void InsertLocked(std::string_view key, uint32_t recno);
  // Adds the entry to the tree `txn` builds; false when it was there already.
  bool InsertInto(IndexTransaction* txn, std::string_view key, uint32_t recno);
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
  bool seen_ = false;   // raw_header_ was read and the cache matches it
  bool current_ = false;  // header_ was read under the lock held now
  bool exclusive_ = false;  // the lock held is the exclusive one
  bool unlocked_ = false;   // the read held now took no lock (the header was as last seen)
  bool force_lock_ = false;  // the next read takes the lock whatever the header says
  int lock_depth_ = 0;  // nested locks and scopes of this handle
};

// Sorts `entries`, drops exact duplicates and writes the index file with a zero stamp: a new
// file when there is none, else the existing one rebuilt in place (IndexFile::Create).
bool BuildIndex(const std::string& path, int key_length, std::string_view key_text,
                std::vector<IndexEntry>&& entries, KeyType key_type = KeyType::kText);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_INDEX_INDEX_FILE_H_
