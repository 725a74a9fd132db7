// The file underneath an index: page reads and writes, the sharing lock, and a small LRU cache
// of checked pages. Internal to the index library; failures throw IndexFault, which the public
// operations turn into error records.
#ifndef ROSTELLE_TABLES_INDEX_PAGE_FILE_H_
#define ROSTELLE_TABLES_INDEX_PAGE_FILE_H_

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "tables/error.h"
#include "tables/index/index_format.h"

namespace rostelle {

// Sub codes of the index library's error records (subSystem "DBFNTX").
enum IndexSubCode : int {
  kIdxOpen = 1001,
  kIdxCreate = 1002,
  kIdxRead = 1003,
  kIdxWrite = 1004,
  kIdxLock = 1005,
  kIdxBadHeader = 1010,
  kIdxBadPage = 1011,
  kIdxBadArgument = 1020,
  kIdxReadOnly = 1021,
};

// A read without a lock found the file changed under it: the read starts again on the new file.
struct IndexRestart {};

// Carries an error record from deep inside an operation to its public entry point.
struct IndexFault {
  ErrorRecord record;
};

// Builds the record of a failed system call (errno `err`) and throws it.
[[noreturn]] void ThrowSystemFault(int gen_code, int sub_code, const char* description, int err);
// Throws a corruption record ("Corruption detected" plus what was wrong).
[[noreturn]] void ThrowCorruption(int sub_code, const std::string& detail);
// Throws a record for a caller's mistake (wrong key length, unsorted entries ...).
[[noreturn]] void ThrowFault(int gen_code, int sub_code, const std::string& description);

// The out-of-line half of RunGuarded: the record of an allocation failure.
ErrorRecord OutOfMemoryRecord();
// The out-of-line half of RunGuarded: names the file and operation in `record` (the `tries`-th
// try), hands it to RaiseError and returns whether the step is to run again.
bool RetryAfterFault(const std::string& path, const char* operation, int tries,
                     ErrorRecord& record);

// Runs `step`; a fault in it becomes an error record (filename `path`, operation `operation`)
// handed to RaiseError, after `on_fault` has run. Repeats while the handler answers kRetry and
// the fault can be retried. Returns whether the step finally succeeded. A template, so that the
// steps of a walk are called directly, with nothing built or called through a pointer per step.
template <typename Step, typename OnFault>
bool RunGuarded(const std::string& path, const char* operation, Step&& step, OnFault&& on_fault) {
  for (int tries = 1;; ++tries) {
    ErrorRecord record;
    try {
      step();
      return true;
    } catch (IndexFault& fault) {
      record = std::move(fault.record);
    } catch (const std::bad_alloc&) {
      record = OutOfMemoryRecord();
    }
    on_fault();
    if (!RetryAfterFault(path, operation, tries, record)) return false;
  }
}
template <typename Step>
bool RunGuarded(const std::string& path, const char* operation, Step&& step) {
  return RunGuarded(path, operation, step, [] {});
}

enum class IndexOpenMode { kReadWrite, kReadOnly };
enum class LockKind { kShared, kExclusive };

// How long PageFile::Lock waits for a lock another handle or process holds (about 5 seconds
// unless a test shortens it) before it gives up with a retryable "locked" fault.
void SetIndexLockTimeoutForTesting(std::chrono::milliseconds timeout);
// Crash tests: the `count`-th file change from now on (a pwrite or a truncation, counted in
// this process) kills the process with SIGKILL just before it is made. 0 turns it off.
void SetIndexKillAtWriteForTesting(int count);
// The name of the `attempt`-th temporary file tried when writing a new index at `path`.
std::string TemporaryIndexName(const std::string& path, int attempt);

// An open file descriptor. Owns it; closes it on destruction.
class PageFile {
 public:
  PageFile() = default;
  ~PageFile() { Close(); }
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Opens an existing file; returns errno (0 on success).
  int Open(const std::string& path, IndexOpenMode mode);
  // Creates a new file that must not exist yet, never through a symbolic link, with `mode`
  // less the umask; returns errno.
  int CreateExclusive(const std::string& path, unsigned mode = 0666);
  void Close();
  bool is_open() const { return fd_ >= 0; }

  // Reads exactly `size` bytes at `offset`; false when the file ends first. Throws on I/O error.
  bool ReadAt(uint64_t offset, void* data, size_t size) const;
  void WriteAt(uint64_t offset, const void* data, size_t size) const;
  uint64_t Size() const;  // the file's length in bytes; throws on failure
  void ReadPage(uint32_t id, Page* page) const;  // throws corruption when past the end
  void WritePage(uint32_t id, const Page& page) const { WriteAt(uint64_t(id) * kPageSize, &page, kPageSize); }
  void Truncate(uint64_t size) const;  // throws on failure
  void Sync() const;                   // fdatasync; throws on failure
  int fd() const { return fd_; }

  // Open-file-description lock in the file's lock region (lock_region.h), and on a local file
  // system also on byte 0, where earlier copies lock: conflicts between handles and between
  // processes. Waits a bounded time; throws a retryable kEgShared fault when it stays taken.
  void Lock(LockKind kind) const;
  void Unlock() const;

 private:
  bool TryLock(LockKind kind) const;                // false with errno when taken elsewhere
  bool SetLock(short type, uint64_t offset) const;  // one byte, without waiting

  int fd_ = -1;
  bool legacy_lock_ = false;  // byte 0 too: the file is on a local file system
};

// Least-recently-used cache of pages that passed their checks, by page number.
class PageCache {
 public:
  explicit PageCache(size_t capacity) : capacity_(capacity) {}
  std::shared_ptr<const Page> Find(uint32_t id);
  void Put(uint32_t id, std::shared_ptr<const Page> page);
  void Erase(uint32_t id);
  void Clear();

 private:
  using Entry = std::pair<uint32_t, std::shared_ptr<const Page>>;
  size_t capacity_;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<uint32_t, std::list<Entry>::iterator> map_;
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_INDEX_PAGE_FILE_H_
