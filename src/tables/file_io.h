// Low-level file access for the table files: an owning file descriptor, whole-buffer pread and
// pwrite, space reserved ahead of a write, whole-file flock and one-byte open-file-description
// locks, and the names and case-blind lookup of companion files (temporary files, file modes and
// directory syncs are in temp_file.h). Every failure fills an ErrorRecord (subsystem "DBFNTX").
#ifndef ROSTELLE_TABLES_FILE_IO_H_
#define ROSTELLE_TABLES_FILE_IO_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/error.h"

namespace rostelle {

inline constexpr const char kTableSubSystem[] = "DBFNTX";

// How a table is opened: shared (normal work) or exclusive; writable or read-only.
enum class OpenMode { kShared, kExclusive };
enum class Access { kReadWrite, kReadOnly };

// An ErrorRecord of the table engine.
ErrorRecord TableErrorRecord(int gen_code, std::string description, std::string filename,
                             int os_code = 0, std::string operation = {});
// The same for a failure the system reported as `err`: os_code mapped from it, os_errno = err.
ErrorRecord TableErrnoRecord(int gen_code, std::string description, std::string filename, int err,
                             std::string operation = {});

// RunWithRetry without the std::function: for the hot paths (record reads and writes), where the
// attempt nearly always succeeds at once.
template <typename Attempt>
bool WithRetry(Attempt&& attempt) {
  for (int tries = 1;; ++tries) {
    ErrorRecord record;
    if (attempt(&record)) return true;
    record.tries = tries;
    if (RaiseError(record) != ErrorAction::kRetry) return false;
  }
}

// Whether `path` is a symbolic link this process must not follow: one owned neither by the
// process's user nor by the owner of the directory it is in (the rule the kernel applies in
// sticky directories). Another user who can write the directory may plant such a link at a
// companion's name to make the table's owner write a file of their own.
bool IsForeignLink(const std::string& path);
// open(2) of a companion file (index, memo) that follows a link only when it is not a foreign
// one (IsForeignLink); at a foreign link it fails with ELOOP and opens nothing. Links to links
// are followed the same way, a few deep.
int OpenCompanionFile(const std::string& path, int flags);

// Removes the name `path` when it still names the file open on `fd` (nobody put another file
// there meanwhile); best effort.
void UnlinkIfSame(const std::string& path, int fd);

// Owns one file descriptor; closing it releases every flock and OFD lock taken through it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

// Reads exactly `size` bytes at `offset`; returns the number read (short at end of file) or -1
// with errno set.
int64_t PreadAll(int fd, void* buffer, size_t size, uint64_t offset);
// Writes all of `data` at `offset`; false with errno set on failure.
bool PwriteAll(int fd, std::string_view data, uint64_t offset);
// For crash tests: the process kills itself (SIGKILL) instead of making the k-th PwriteAll from
// now on; 0 turns this off (the default).
void SetKillAtWrite(int64_t k);
// Allocates the blocks of `length` bytes at `offset` before they are written (the file's size
// stays), so that a full disk or the file-size limit refuses a change before any byte of it is
// written. True where the file system cannot allocate ahead; false with errno set otherwise.
bool ReserveSpace(int fd, uint64_t offset, uint64_t length);
// The file's size, or -1 with errno set.
int64_t FileSize(int fd);

enum class LockWait { kNoWait, kWait };

// A one-byte write lock at `offset`, owned by the open file description (so two descriptors of
// one process conflict like two processes). kWait polls for up to a few seconds. Returns false
// with errno set (EAGAIN when another holder has it).
bool LockByte(int fd, uint64_t offset, LockWait wait);
void UnlockByte(int fd, uint64_t offset);

// Whole-file advisory lock without waiting (shared or exclusive); false with errno set.
enum class FileLockKind { kShared, kExclusive };
bool FlockNoWait(int fd, FileLockKind kind);

// The name of the companion file of `table_path` with extension `extension` (".DBT", ".x01"):
// the table's extension (the part from the last '.' of the file name, not of a directory)
// replaced, or `extension` added when the file name has none.
std::string CompanionName(const std::string& table_path, std::string_view extension);
// The name of the memo file created with a new table: CompanionName with ".dbt" or ".DBT",
// following the case of the table's extension: upper case only when that extension has no
// lower-case letter ("A.DBF" -> "A.DBT"); "a.dbf" and a name without extension get ".dbt".
std::string MemoNameFor(const std::string& table_path);
// Whether a table other than `table_path` has the same companion names, so that a memo file
// found for `table_path` may be its: "clients" and "clients.dbf" share "clients.dbt".
bool CompanionsShared(const std::string& table_path);
// The companion of `table_path` looked up without regard to case: CompanionName first, then
// with `extension` in lower case, then any name in the directory equal to it ignoring case.
// Empty when none exists.
std::string FindCompanion(const std::string& table_path, std::string_view extension);
// Whether two names lead to one file: the same name, or the same device and inode (the file
// system tells case apart, so "Book.dbf" and "book.dbf" are two files).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_FILE_IO_H_
