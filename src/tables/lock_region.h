// The locks on table and index files, and the open lock that holds a table shared or
// exclusively. Every lock sits in the lock region, far beyond any data, so that none covers bytes
// another program reads or writes (SMB servers enforce byte-range locks on reads and writes) and
// all are byte-range locks, which NFS and SMB clients pass to the server.
//
// Lock region of a table file (byte offsets; one-byte open-file-description locks, F_OFD_SETLK):
//   kLockBase = 1,000,000,000
//   kLockBase + 0               header lock: appends and memo allocation (write lock)
//   kLockBase + n               record n, 1 <= n <= 0xFFFFFFFF (write lock)
//   kOpenLockBase = kLockBase + 2^32, past every record lock:
//   kOpenLockBase + s           open slot s, 0 <= s < kOpenSlots: one shared open (write lock)
//   kOpenLockBase .. + kOpenSlots - 1
//                               an exclusive open: a write lock over every slot
// A shared open holds a write lock on one free slot, so that a program that locks the whole file
// (LibreOffice's dBASE driver with fcntl; flock on NFS and SMB, which the clients turn into a
// lock over the whole file) can neither come in beside it nor be missed: an open that meets such
// a lock is refused and says so. A descriptor open only for reading holds its slot through a
// second descriptor of the same file open for writing, or, where the file may not be written,
// with a read lock.
//
// On a local file system an open also takes flock on the whole table file (LOCK_SH shared,
// LOCK_EX exclusive) as other xBase programs and earlier copies of this program do; never on
// NFS, SMB/CIFS or FUSE, where flock would become a lock over the whole file.
//
// An index file is locked at kLockBase of its own (read lock to read, write lock to change);
// on a local file system also at its byte 0, where earlier copies lock it.
#ifndef ROSTELLE_TABLES_LOCK_REGION_H_
#define ROSTELLE_TABLES_LOCK_REGION_H_

#include <cstdint>

#include "tables/file_io.h"

namespace rostelle {

inline constexpr uint64_t kLockBase = 1000000000;
inline constexpr uint64_t kHeaderLockOffset = kLockBase;
inline constexpr uint64_t RecordLockOffset(uint32_t recno) { return kLockBase + recno; }
inline constexpr uint64_t kOpenLockBase = kLockBase + (uint64_t{1} << 32);
inline constexpr int kOpenSlots = 1024;
inline constexpr uint64_t kIndexLockOffset = kLockBase;
inline constexpr uint64_t kIndexLegacyLockOffset = 0;

// The description an open refused by a lock over the whole file carries.
inline constexpr char kWholeFileHolderText[] = "held by a program that locks the whole file";

// Whether `fd` is on a network or user-space file system (NFS, SMB/CIFS, FUSE), where locks go
// to a server and flock is emulated by a lock over the whole file.
bool OnNetworkFileSystem(int fd);

enum class OpenLockOutcome {
  kHeld,
  kInUse,           // another open holds what this one needs (a slot of all, or everything)
  kWholeFileHolder, // a lock over the whole file: a program of another lock scheme
  kFailed,          // the system refused the lock (errno kept in err())
};

// The lock that holds one open table file shared or exclusively (see above). The locks taken
// through the descriptor go when that descriptor's open file description is closed; one taken
// through a second descriptor goes with this object.
class OpenLock {
 public:
  OpenLock() = default;
  OpenLock(OpenLock&&) = default;
  OpenLock& operator=(OpenLock&&) = default;

  // Takes the open lock for `mode` through `fd` without waiting. On any outcome but kHeld the
  // caller closes `fd`, which may keep part of what was taken.
  OpenLockOutcome Take(int fd, OpenMode mode);
  // Gives up the second descriptor, if one was needed.
  void Release() { holder_.Reset(); }
  int err() const { return err_; }

 private:
  UniqueFd holder_;  // open for writing, when the table's own descriptor is not
  int err_ = 0;
};

// Fills *error for an open refused by `outcome` (not kHeld) of `lock`: EG_OPEN, and a sharing
// violation unless the system failed. Returns whether the refusal was for sharing.
bool OpenLockFailure(OpenLockOutcome outcome, const OpenLock& lock, const std::string& path,
                     ErrorRecord* error);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_LOCK_REGION_H_
