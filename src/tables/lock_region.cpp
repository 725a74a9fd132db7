// The open lock: a slot or every slot of the lock region, flock on local file systems, and what
// a refusal says.
#include "tables/lock_region.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace rostelle {
namespace {

// statfs f_type of the file systems whose locks go to a server (linux/magic.h).
constexpr unsigned long kNetworkMagics[] = {
    0x6969,      // NFS
    0x517B,      // SMB (the old client)
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2/3
    0x65735546,  // FUSE
};

// Whether a lock reaches below the lock region into the data: a whole-file fcntl lock, or flock
// as the NFS and SMB clients emulate it.
bool CoversData(const struct flock& lock) {
  return static_cast<uint64_t>(lock.l_start) < kLockBase;
}

struct flock Describe(short type, uint64_t start, uint64_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  return lock;
}

enum class Attempt { kTaken, kConflict, kFailed };

// One try at a lock without waiting; on a conflict, *conflict is a lock that stands in the way.
Attempt TryLock(int fd, short type, uint64_t start, uint64_t length, struct flock* conflict,
                int* err) {
  // A lock that goes away between the refusal and the question is tried again, a few times;
  // one held and let go again and again counts as in use.
  constexpr int kTries = 100;
  *conflict = Describe(type, start, length);
  for (int tries = 0; tries < kTries;) {
    struct flock lock = Describe(type, start, length);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Attempt::kTaken;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) break;
    *conflict = Describe(type, start, length);
    if (::fcntl(fd, F_OFD_GETLK, conflict) != 0) break;
    if (conflict->l_type != F_UNLCK) return Attempt::kConflict;
    ++tries;
  }
  if (conflict->l_type == F_UNLCK) return Attempt::kConflict;
  *err = errno;
  return Attempt::kFailed;
}

OpenLockOutcome FromConflict(const struct flock& conflict) {
  return CoversData(conflict) ? OpenLockOutcome::kWholeFileHolder : OpenLockOutcome::kInUse;
}

OpenLockOutcome TakeSlot(int fd, short type, int* err) {
  // Slots are tried from a point that differs between processes, so that opens seldom meet.
  static std::atomic<unsigned> turn{0};
  const unsigned first =
      (static_cast<unsigned>(::getpid()) * 40503u + turn.fetch_add(1) * 7919u) % kOpenSlots;
  for (int i = 0; i < kOpenSlots; ++i) {
    const uint64_t slot = kOpenLockBase + (first + static_cast<unsigned>(i)) % kOpenSlots;
    struct flock conflict;
    switch (TryLock(fd, type, slot, 1, &conflict, err)) {
      case Attempt::kTaken:
        return OpenLockOutcome::kHeld;
      case Attempt::kFailed:
        return OpenLockOutcome::kFailed;
      case Attempt::kConflict:
        // Another shared open has this slot: the next one. Anything larger is a holder of all.
        if (static_cast<uint64_t>(conflict.l_start) == slot && conflict.l_len == 1) continue;
        return FromConflict(conflict);
    }
  }
  return OpenLockOutcome::kInUse;
}

OpenLockOutcome TakeAll(int fd, short type, int* err) {
  struct flock conflict;
  switch (TryLock(fd, type, kOpenLockBase, kOpenSlots, &conflict, err)) {
    case Attempt::kTaken:
      return OpenLockOutcome::kHeld;
    case Attempt::kFailed:
      return OpenLockOutcome::kFailed;
    case Attempt::kConflict:
      break;
  }
  return FromConflict(conflict);
}

}  // namespace

bool OnNetworkFileSystem(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  for (unsigned long magic : kNetworkMagics) {
    if (static_cast<unsigned long>(fs.f_type) == magic) return true;
  }
  return false;
}

OpenLockOutcome OpenLock::Take(int fd, OpenMode mode) {
  err_ = 0;
  holder_.Reset();
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) {
    err_ = errno;
    return OpenLockOutcome::kFailed;
  }
  int lock_fd = fd;
  short type = F_WRLCK;
  if ((flags & O_ACCMODE) == O_RDONLY) {
    // The same file (not whatever its name leads to now), opened again for writing.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    holder_ = UniqueFd(::open(self.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (holder_.valid()) {
      lock_fd = holder_.get();
    } else {
      type = F_RDLCK;
    }
  }
  OpenLockOutcome outcome = mode == OpenMode::kShared ? TakeSlot(lock_fd, type, &err_)
                                                      : TakeAll(lock_fd, type, &err_);
  if (outcome == OpenLockOutcome::kHeld && !OnNetworkFileSystem(fd) &&
      !FlockNoWait(fd, mode == OpenMode::kShared ? FileLockKind::kShared
                                                 : FileLockKind::kExclusive)) {
    err_ = errno;
    outcome = errno == EWOULDBLOCK ? OpenLockOutcome::kInUse : OpenLockOutcome::kFailed;
  }
  if (outcome != OpenLockOutcome::kHeld) holder_.Reset();
  return outcome;
}

bool OpenLockFailure(OpenLockOutcome outcome, const OpenLock& lock, const std::string& path,
                     ErrorRecord* error) {
  if (outcome == OpenLockOutcome::kFailed) {
    *error = TableErrnoRecord(kEgOpen, "Lock error", path, lock.err());
    error->can_retry = true;
    error->can_default = true;
    return false;
  }
  std::string description = "Open error";
  if (outcome == OpenLockOutcome::kWholeFileHolder) {
    description += std::string(": ") + kWholeFileHolderText;
  }
  *error = TableErrnoRecord(kEgOpen, description, path, EWOULDBLOCK);
  error->os_code = kOsSharingViolation;
  error->can_default = true;
  return true;
}

}  // namespace rostelle
