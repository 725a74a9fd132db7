// Page I/O, the open-file-description lock and the page cache of an index file.
#include "tables/index/page_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

#include "tables/file_io.h"
#include "tables/lock_region.h"

namespace rostelle {

namespace {

constexpr std::chrono::milliseconds kLockTimeout{5000};
constexpr std::chrono::microseconds kFirstLockPause{50};
constexpr std::chrono::microseconds kLongestLockPause{1000};

// Both values are process-wide: one setting applies to every PageFile in the process.
std::atomic<int64_t> lock_timeout_ms{kLockTimeout.count()};
std::atomic<int> kill_at_write{0};

// The crash-test hook: counts file changes down and kills the process at zero.
void CountWrite() {
  // The plain load lets the usual count of 0 skip the atomic subtraction. fetch_sub returns the
  // value before it subtracts, so with a count of 3 the calls see 3, 2 and 1, and the third one
  // raises the signal.
  if (kill_at_write.load(std::memory_order_relaxed) <= 0) return;
  if (kill_at_write.fetch_sub(1) == 1) ::raise(SIGKILL);
}

ErrorRecord BaseRecord(int gen_code, int sub_code, std::string description) {
  ErrorRecord record;
  record.gen_code = gen_code;
  record.sub_code = sub_code;
  record.sub_system = "DBFNTX";
  record.description = std::move(description);
  record.severity = 2;
  return record;
}

}  // namespace

void SetIndexLockTimeoutForTesting(std::chrono::milliseconds timeout) {
  lock_timeout_ms.store(timeout.count());
}

void SetIndexKillAtWriteForTesting(int count) { kill_at_write.store(count); }

// The process id keeps two processes apart and the attempt number keeps tries within one process
// apart: "a.x01" in process 812, attempt 2, gives "a.x01.tmp812_2", in the same directory as the
// index.
std::string TemporaryIndexName(const std::string& path, int attempt) {
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
}

// Takes errno as an argument, so the value is read before building the record's strings can change
// it.
void ThrowSystemFault(int gen_code, int sub_code, const char* description, int err) {
  ErrorRecord record = BaseRecord(gen_code, sub_code, description);
  record.os_code = OsCodeFromErrno(err);
  record.os_errno = err;
  record.can_retry = true;
  record.can_default = true;
  throw IndexFault{std::move(record)};
}

void ThrowCorruption(int sub_code, const std::string& detail) {
  ErrorRecord record = BaseRecord(kEgCorruption, sub_code, "Corruption detected (" + detail + ")");
  record.can_default = true;
  throw IndexFault{std::move(record)};
}

void ThrowFault(int gen_code, int sub_code, const std::string& description) {
  ErrorRecord record = BaseRecord(gen_code, sub_code, description);
  record.can_default = true;
  throw IndexFault{std::move(record)};
}

ErrorRecord OutOfMemoryRecord() { return BaseRecord(kEgMem, kIdxRead, "Out of memory"); }

bool RetryAfterFault(const std::string& path, const char* operation, int tries,
                     ErrorRecord& record) {
  record.filename = path;
  record.operation = operation;
  record.tries = tries;
  // RaiseError stands on the left of the &&, so the handler also hears of faults that cannot be
  // retried; its kRetry answer to one of those still ends the loop in RunGuarded.
  return RaiseError(record) == ErrorAction::kRetry && record.can_retry;
}

int PageFile::Open(const std::string& path, IndexOpenMode mode) {
  Close();
  int flags = (mode == IndexOpenMode::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  fd_ = OpenCompanionFile(path, flags);
  if (fd_ < 0) return errno;
  legacy_lock_ = !OnNetworkFileSystem(fd_);
  return 0;
}

int PageFile::CreateExclusive(const std::string& path, unsigned mode) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
  if (fd_ < 0) return errno;
  legacy_lock_ = !OnNetworkFileSystem(fd_);
  return 0;
}

void PageFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 makes a second Close do nothing, rather than close a number the system may
  // have handed out again.
  fd_ = -1;
}

bool PageFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  // pread may deliver less than asked: if 1000 of 4096 bytes arrive, the next call asks for 3096
  // at offset + 1000. An interrupted call is repeated unchanged.
  while (done < size) {
    ssize_t n = ::pread(fd_, out + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowSystemFault(kEgRead, kIdxRead, "Read error", errno);
    // The file ended early; `data` may already hold the bytes read before that.
    if (n == 0) return false;
    done += size_t(n);
  }
  return true;
}

void PageFile::WriteAt(uint64_t offset, const void* data, size_t size) const {
  const auto* in = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    // Counted inside the loop, so the rest of a short write, or a repeat after EINTR, is a change
    // of its own for the crash tests.
    CountWrite();
    ssize_t n = ::pwrite(fd_, in + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, so ENOSPC is reported for it; letting it pass would loop
    // without progress.
    if (n <= 0) ThrowSystemFault(kEgWrite, kIdxWrite, "Write error", n < 0 ? errno : ENOSPC);
    done += size_t(n);
  }
}

uint64_t PageFile::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowSystemFault(kEgRead, kIdxRead, "Read error", errno);
  return uint64_t(st.st_size);
}

void PageFile::ReadPage(uint32_t id, Page* page) const {
  // The cast comes before the multiplication so that large page numbers do not wrap at 32 bits. A
  // page cut short by the end of the file counts as corrupt too; its contents are not checked
  // here.
  if (!ReadAt(uint64_t(id) * kPageSize, page->bytes.data(), kPageSize)) {
    ThrowCorruption(kIdxBadPage, "page " + std::to_string(id) + " past the end of the file");
  }
}

void PageFile::Truncate(uint64_t size) const {
  CountWrite();
  while (::ftruncate(fd_, off_t(size)) != 0) {
    if (errno != EINTR) ThrowSystemFault(kEgWrite, kIdxWrite, "Write error", errno);
  }
}

void PageFile::Sync() const {
  while (::fdatasync(fd_) != 0) {
    if (errno != EINTR) ThrowSystemFault(kEgWrite, kIdxWrite, "Write error", errno);
  }
}

bool PageFile::TryLock(LockKind kind) const {
  const short type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  if (!SetLock(type, kIndexLockOffset)) return false;
  if (legacy_lock_ && !SetLock(type, kIndexLegacyLockOffset)) {
    const int err = errno;
    SetLock(F_UNLCK, kIndexLockOffset);
    errno = err;
    return false;
  }
  return true;
}

bool PageFile::SetLock(short type, uint64_t offset) const {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = off_t(offset);
  lock.l_len = 1;
  while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void PageFile::Lock(LockKind kind) const {
  // Polled rather than waited for in the kernel, so that the wait has an end: short pauses
  // first (locks are usually held for one change), growing to a millisecond.
  // The clock is read only once the lock turns out to be taken.
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline;
  bool waiting = false;
  std::chrono::microseconds pause = kFirstLockPause;
  while (!TryLock(kind)) {
    int err = errno;
    if (err != EACCES && err != EAGAIN) ThrowSystemFault(kEgShared, kIdxLock, "Lock error", err);
    Clock::time_point now = Clock::now();
    if (!waiting) {
      deadline = now + std::chrono::milliseconds(lock_timeout_ms.load(std::memory_order_relaxed));
      waiting = true;
    }
    if (now >= deadline) {
      ErrorRecord record = BaseRecord(kEgShared, kIdxLock, "Index is locked by another program");
      record.os_code = kOsLockViolation;
      record.can_retry = true;
      record.can_default = true;
      throw IndexFault{std::move(record)};
    }
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
    std::chrono::microseconds nap = std::min(pause, left + std::chrono::microseconds(1));
    struct timespec ts = {time_t(nap.count() / 1000000), long(nap.count() % 1000000) * 1000};
    ::nanosleep(&ts, nullptr);
    pause = std::min(pause * 2, kLongestLockPause);
  }
}

void PageFile::Unlock() const {
  if (legacy_lock_) SetLock(F_UNLCK, kIndexLegacyLockOffset);
  SetLock(F_UNLCK, kIndexLockOffset);
}

std::shared_ptr<const Page> PageCache::Find(uint32_t id) {
  auto it = map_.find(id);
  if (it == map_.end()) return nullptr;
  // splice relinks the node without moving it, so the iterator kept in map_ stays valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void PageCache::Put(uint32_t id, std::shared_ptr<const Page> page) {
  auto it = map_.find(id);
  if (it != map_.end()) {
    // Callers that still hold the old page keep it through their own shared_ptr.
    it->second->second = std::move(page);
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  order_.emplace_front(id, std::move(page));
  map_[id] = order_.begin();
  if (order_.size() > capacity_) {
    // The map entry goes first because its key is read from the list node that pop_back destroys.
    // Map and list must hold the same page numbers.
    map_.erase(order_.back().first);
    order_.pop_back();
  }
}

void PageCache::Erase(uint32_t id) {
  auto it = map_.find(id);
  if (it == map_.end()) return;
  order_.erase(it->second);
  map_.erase(it);
}

void PageCache::Clear() {
  order_.clear();
  map_.clear();
}

}  // namespace rostelle
