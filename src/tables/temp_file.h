// Temporary files beside the file they will replace: created exclusively and never through a
// link, given the mode of the file they stand in for, removed again unless kept. Also the steps
// around a rename into place: copying a file's mode, starting the disk writes of a long file
// early, and syncing its directory.
#ifndef ROSTELLE_TABLES_TEMP_FILE_H_
#define ROSTELLE_TABLES_TEMP_FILE_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/error.h"
#include "tables/file_io.h"

namespace rostelle {

// Gives `fd` the permission bits of `like_fd` (and its owner and group where the file system
// allows; errors ignored for those). False with errno on failure of the mode.
bool CopyFileMode(int like_fd, int fd);

// fsync of the directory holding `path`.
bool SyncDirectory(const std::string& path);

// Starts the disk writes of what a long output file holds so far, some megabytes at a time,
// so that the one sync before its rename waits for the last part only: the writing of the file
// and its writeback overlap. Makes nothing durable by itself (that is still the sync's job);
// Poll is cheap enough to call every few thousand records. Best effort: errors are ignored.
class EarlyWriteback {
 public:
  // How often a writer of records is meant to call Poll.
  static constexpr uint32_t kRecordsPerPoll = 4096;

  explicit EarlyWriteback(int fd) : fd_(fd) {}
  // Looks at the file's length; starts the writes of each whole stretch past the last one.
  void Poll();

 private:
  static constexpr uint64_t kStretch = uint64_t{8} << 20;
  int fd_;
  uint64_t started_ = 0;  // writes were started for the bytes below this
};

// The directory part of `path`: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);

// Removes from `dir` the temporary files that a process killed meanwhile left there: plain
// files of this user's with the names of the pack, copy and import files ("K$", "E$", "T$" and
// the time of day), marked as made by TempFile, whose maker's lock is free, and index files' build names whose process is
// gone. Every TempFile::Create runs it first.
void RemoveStaleTemporaryFiles(const std::string& dir);

// A new file created with O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC (mode 0600 until CopyFileMode),
// removed again by the destructor unless Keep() was called. Its descriptor holds a lock for the
// file's whole life (taken before the file is marked as a temporary one), by which
// RemoveStaleTemporaryFiles tells that its maker is gone. Create tries
// "<dir>/<letter>$hhmmss<ext>", moving on a second while a name is taken (up to a day); CreateAt
// an exact name. A failure gives an invalid TempFile, *error (EG_CREATE) and errno.
class TempFile {
 public:
  static TempFile Create(const std::string& dir, char letter, std::string_view ext,
                         ErrorRecord* error);
  static TempFile CreateAt(const std::string& path, ErrorRecord* error);
  // A scratch file in `dir` that never has a name (O_TMPFILE, not linkable), so that nobody else
  // opens it and not even a kill leaves it behind; path() then names the directory. Where the
  // file system has no unnamed files, a file made as by Create whose name is removed at once
  // (Unlink): only a kill in between leaves that one.
  static TempFile CreateUnnamed(const std::string& dir, char letter, std::string_view ext,
                                ErrorRecord* error);
  // The name `path` of a file the caller made there exclusively and keeps open at `fd` (not
  // owned: fd() is -1), removed as by the destructor unless kept, only while it is that file.
  static TempFile ForOpenFile(int fd, std::string path);

  TempFile() = default;
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  bool valid() const { return !path_.empty(); }

  // The file stays (it was renamed into place).
  void Keep() { keep_ = true; }
  // Closes the descriptor (releasing any lock taken through it); the name is still removed by
  // the destructor unless kept.
  void CloseFd() { fd_.Reset(); }
  // Removes the name at once (only while it is still the file made) and keeps the descriptor:
  // a scratch file nobody else can open, which not even a kill leaves behind.
  void Unlink();

 private:
  TempFile(UniqueFd fd, std::string path);
  void Remove();

  UniqueFd fd_;
  std::string path_;
  dev_t device_ = 0;  // identity of the file we made, so that only it is ever removed
  ino_t inode_ = 0;
  bool keep_ = false;
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_TEMP_FILE_H_
