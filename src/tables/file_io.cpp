// File descriptors, positioned reads and writes, locks, file modes, temporary files and companion
// names.
#include "tables/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "base/ascii.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t g_kill_at_write = 0;  // SetKillAtWrite

// Where the extension of `path`'s file name starts (its last '.', not a leading one), or npos.
size_t ExtensionStart(const std::string& path) {
  size_t name = path.rfind('/');
  name = name == std::string::npos ? 0 : name + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name) return std::string::npos;
  return dot;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

ErrorRecord TableErrorRecord(int gen_code, std::string description, std::string filename,
                             int os_code, std::string operation) {
  ErrorRecord record;
  record.gen_code = gen_code;
  record.description = std::move(description);
  record.filename = std::move(filename);
  record.os_code = os_code;
  record.operation = std::move(operation);
  record.sub_system = kTableSubSystem;
  record.severity = 2;
  return record;
}

ErrorRecord TableErrnoRecord(int gen_code, std::string description, std::string filename, int err,
                             std::string operation) {
  ErrorRecord record = TableErrorRecord(gen_code, std::move(description), std::move(filename),
                                        OsCodeFromErrno(err), std::move(operation));
  record.os_errno = err;
  return record;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int UniqueFd::Release() { return std::exchange(fd_, -1); }

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t PreadAll(int fd, void* buffer, size_t size, uint64_t offset) {
  size_t done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool IsForeignLink(const std::string& path) {
  struct stat link, dir;
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  if (link.st_uid == ::geteuid()) return false;
  return ::stat(DirectoryOf(path).c_str(), &dir) != 0 || dir.st_uid != link.st_uid;
}

int OpenCompanionFile(const std::string& path, int flags) {
  constexpr int kMostLinks = 8;
  std::string at = path;
  for (int depth = 0;; ++depth) {
    const int fd = ::open(at.c_str(), flags | O_NOFOLLOW);
    if (fd >= 0 || errno != ELOOP) return fd;
    struct stat before, after;
    if (depth == kMostLinks || ::lstat(at.c_str(), &before) != 0 || !S_ISLNK(before.st_mode) ||
        IsForeignLink(at)) {
      errno = ELOOP;
      return -1;
    }
    // The target as the link names it, read from the link just judged: one swapped in
    // meanwhile is noticed and refused.
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size() || ::lstat(at.c_str(), &after) != 0 ||
        after.st_ino != before.st_ino || after.st_dev != before.st_dev ||
        after.st_uid != before.st_uid) {
      errno = ELOOP;
      return -1;
    }
    target.resize(size_t(n));
    at = target[0] == '/' ? target : DirectoryOf(at) + "/" + target;
  }
}

void UnlinkIfSame(const std::string& path, int fd) {
  struct stat named, held;
  if (::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    ::unlink(path.c_str());
  }
}

void SetKillAtWrite(int64_t k) { g_kill_at_write = k; }

bool PwriteAll(int fd, std::string_view data, uint64_t offset) {
  if (g_kill_at_write > 0 && --g_kill_at_write == 0) ::raise(SIGKILL);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done,
                         static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReserveSpace(int fd, uint64_t offset, uint64_t length) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (offset + length <= static_cast<uint64_t>(st.st_size)) return true;  // nothing to grow
  // A write past the file-size limit would stop part way; refuse it whole instead.
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      offset + length > limit.rlim_cur) {
    errno = EFBIG;
    return false;
  }
  // The blocks, without changing the file's size: other readers see nothing of it.
  while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                     static_cast<off_t>(length)) != 0) {
    if (errno == EINTR) continue;
    return errno == EOPNOTSUPP || errno == ENOSYS;
  }
  return true;
}

int64_t FileSize(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool LockByte(int fd, uint64_t offset, LockWait wait) {
  // Holders keep these locks for a few writes only, so waiting is a short poll rather than an
  // unbounded F_OFD_SETLKW that a hung peer could stall forever.
  constexpr int kPolls = 5000;
  for (int i = 0;; ++i) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EACCES) || wait == LockWait::kNoWait || i >= kPolls) {
      if (errno == EACCES) errno = EAGAIN;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(i < 100 ? 50 : 1000));
  }
}

void UnlockByte(int fd, uint64_t offset) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = 1;
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

bool FlockNoWait(int fd, FileLockKind kind) {
  int op = (kind == FileLockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (::flock(fd, op) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::string CompanionName(const std::string& table_path, std::string_view extension) {
  size_t dot = ExtensionStart(table_path);
  std::string base = dot == std::string::npos ? table_path : table_path.substr(0, dot);
  return base + std::string(extension);
}

bool CompanionsShared(const std::string& table_path) {
  const size_t dot = ExtensionStart(table_path);
  const std::string base = dot == std::string::npos ? table_path : table_path.substr(0, dot);
  struct stat st;
  if (base != table_path && ::stat(base.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  const std::string table = FindCompanion(table_path, ".dbf");
  return !table.empty() && table != table_path;
}

std::string MemoNameFor(const std::string& table_path) {
  size_t dot = ExtensionStart(table_path);
  bool upper = dot != std::string::npos;
  for (size_t i = dot; upper && i < table_path.size(); ++i) {
    if (table_path[i] >= 'a' && table_path[i] <= 'z') upper = false;
  }
  return CompanionName(table_path, upper ? ".DBT" : ".dbt");
}

std::string FindCompanion(const std::string& table_path, std::string_view extension) {
  std::string exact = CompanionName(table_path, extension);
  if (Exists(exact)) return exact;
  size_t slash = exact.rfind('/');
  std::string dir = slash == std::string::npos ? "." : exact.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? exact : exact.substr(slash + 1);
  std::string prefix = slash == std::string::npos ? "" : dir;
  std::string lower = prefix + name.substr(0, name.size() - extension.size()) +
                      AsciiLowerText(extension);
  if (Exists(lower)) return lower;
  std::unique_ptr<DIR, DirCloser> handle(::opendir(dir.c_str()));
  if (!handle) return {};
  while (struct dirent* entry = ::readdir(handle.get())) {
    if (EqualsIgnoringCase(entry->d_name, name) && Exists(prefix + entry->d_name)) {
      return prefix + entry->d_name;
    }
  }
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace rostelle
