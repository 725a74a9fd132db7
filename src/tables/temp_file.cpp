// Exclusive temporary files, mode copying, early writeback and directory sync.
#include "tables/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

namespace rostelle {
namespace {

// Creates files that remove themselves unless told to stay, with helpers for filling and
// publishing them. A TempFile holds a descriptor, a name, and the device and inode seen at
// creation. Its destructor and move assignment go through Remove, which unlinks the name only
// while it still leads to that inode; setting keep_ turns this off. A failed creation returns a
// TempFile without a descriptor, fills the ErrorRecord and leaves errno as the failed open set it.
constexpr int kSecondsTried = 86400;

// The byte whose lock a temporary file's maker holds for the file's whole life, through the
// descriptor it made the file with: a file of the temporary names with that byte free has no
// living maker (a kill leaves the lock to nobody). Far past any record lock (kLockBase).
constexpr off_t kLifeLockByte = 0x7FFFFFFFFFFFFFF0;

// Takes the life lock through `fd`; false when another descriptor holds it.
bool LifeLock(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLifeLockByte;
  lock.l_len = 1;
  while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Marks a file as one of this program's temporary files (an extended attribute), so that a
// file of a like name that something else put there is never taken for a stale one. Best
// effort: where the file system has no such attributes, nothing is ever removed as stale.
constexpr char kTemporaryMark[] = "user.rostelle.temporary";

void MarkTemporary(int fd) { ::fsetxattr(fd, kTemporaryMark, "1", 1, 0); }

bool MarkedTemporary(int fd) {
  char value[4];
  return ::fgetxattr(fd, kTemporaryMark, value, sizeof value) == 1 && value[0] == '1';
}

// A new file at `path`, created exclusively, its life lock taken and then its mark set: a
// sweep that finds the mark finds the lock taken while its maker lives. EEXIST when the name is
// taken.
UniqueFd CreateExclusive(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.valid() && LifeLock(fd.get())) MarkTemporary(fd.get());
  return fd;
}

// Whether `name` is one of the names this layer gives the temporary files it sweeps: T, E or K
// (import, copy, pack), "$", six digits, an extension of three characters; or an index file's build name
// ("<name>.tmp<pid>_<n>"), whose *pid it gives.
bool IsTemporaryName(std::string_view name, pid_t* pid) {
  *pid = 0;
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (name.size() == 12 && std::string_view("TEK").find(name[0]) != std::string_view::npos &&
      name[1] == '$' && digits(name.substr(2, 6)) && name[8] == '.') {
    return true;
  }
  const size_t tmp = name.rfind(".tmp");
  const size_t underscore = name.rfind('_');
  if (tmp == std::string_view::npos || underscore == std::string_view::npos ||
      underscore < tmp + 5 || !digits(name.substr(tmp + 4, underscore - tmp - 4)) ||
      !digits(name.substr(underscore + 1))) {
    return false;
  }
  *pid = static_cast<pid_t>(std::strtol(std::string(name.substr(tmp + 4)).c_str(), nullptr, 10));
  return *pid > 0;
}

}  // namespace

bool CopyFileMode(int like_fd, int fd) {
  struct stat like;
  if (::fstat(like_fd, &like) != 0) return false;
  // Owner first: a change of owner may clear mode bits that are set afterwards.
  if (::fchown(fd, like.st_uid, like.st_gid) != 0) {
    // An ordinary user may not give files away, so the group is tried alone; -1 leaves the owner
    // as it is. Failing here too is accepted, and only fchmod decides the result.
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), like.st_gid);
  }
  // Keeps the nine permission bits and drops set-user-ID, set-group-ID and sticky: 04755 becomes
  // 0755.
  return ::fchmod(fd, like.st_mode & 0777) == 0;
}

bool SyncDirectory(const std::string& path) {
  UniqueFd dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return false;
  while (::fsync(dir.get()) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot sync a directory; their names are as durable as they get.
    return errno == EINVAL;
  }
  return true;
}

void EarlyWriteback::Poll() {
  const int64_t size = FileSize(fd_);
  if (size < 0 || static_cast<uint64_t>(size) < started_ + kStretch) return;
  // Rounds down to whole stretches: with started_ at 0 and a size of 2.5 stretches, two are queued
  // and the half waits for a later call.
  const uint64_t end = static_cast<uint64_t>(size) / kStretch * kStretch;
  // Only queues the pages for writing; waits for nothing but a full device queue.
  ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(end - started_),
                    SYNC_FILE_RANGE_WRITE);
  started_ = end;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // "out.csv" gives ".", "/out.csv" gives "/" and "a/b.csv" gives "a".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void RemoveStaleTemporaryFiles(const std::string& dir) {
  const std::string where = dir.empty() ? std::string(".") : dir;
  DIR* listing = ::opendir(where.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> names;
  while (const struct dirent* entry = ::readdir(listing)) {
    pid_t pid = 0;
    if (IsTemporaryName(entry->d_name, &pid)) names.push_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : names) {
    const std::string path = where + "/" + name;
    pid_t pid = 0;
    IsTemporaryName(name, &pid);
    struct stat named, held;
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
      continue;  // only a plain file of this user's, never a link
    }
    if (pid != 0) {
      // An index file's build name: stale once the process named in it is gone.
      if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
      ::unlink(path.c_str());
      continue;
    }
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // One of ours whose life lock is free: its maker is gone. Removed only while the name is
    // still that file.
    if (!fd.valid() || !MarkedTemporary(fd.get()) || !LifeLock(fd.get()) ||
        ::fstat(fd.get(), &held) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      continue;
    }
    ::unlink(path.c_str());
  }
}

TempFile::TempFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {
  struct stat st;
  if (::fstat(fd_.get(), &st) == 0) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
  }
}

TempFile TempFile::Create(const std::string& dir, char letter, std::string_view ext,
                          ErrorRecord* error) {
  const std::string prefix = (dir.empty() ? std::string(".") : dir) + "/";
  RemoveStaleTemporaryFiles(dir);
  const std::time_t now = std::time(nullptr);
  std::string path;
  for (int i = 0; i < kSecondsTried; ++i) {
    std::time_t t = now + i;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char name[16];
    std::snprintf(name, sizeof name, "%c$%02d%02d%02d", letter, tm.tm_hour, tm.tm_min, tm.tm_sec);
    path = prefix + name;
    path += ext;
    UniqueFd fd = CreateExclusive(path);
    if (fd.valid()) return TempFile(std::move(fd), path);
    if (errno != EEXIST) break;
  }
  const int err = errno;
  *error = TableErrnoRecord(kEgCreate, "Create error", path, err);
  errno = err;
  return TempFile();
}

TempFile TempFile::CreateAt(const std::string& path, ErrorRecord* error) {
  UniqueFd fd = CreateExclusive(path);
  if (fd.valid()) return TempFile(std::move(fd), path);
  const int err = errno;
  *error = TableErrnoRecord(kEgCreate, "Create error", path, err);
  errno = err;
  return TempFile();
}

TempFile TempFile::CreateUnnamed(const std::string& dir, char letter, std::string_view ext,
                                 ErrorRecord* error) {
  const std::string where = dir.empty() ? std::string(".") : dir;
  UniqueFd fd(::open(where.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
  if (fd.valid()) {
    TempFile file(std::move(fd), where);
    file.keep_ = true;  // there is no name to remove
    return file;
  }
  // These codes mean that unnamed files are not supported here, so a named one is created below
  // and unlinked at once. Other errors are reported.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    const int err = errno;
    *error = TableErrnoRecord(kEgCreate, "Create error", where, err);
    errno = err;
    return TempFile();
  }
  TempFile file = Create(dir, letter, ext, error);
  if (file.valid()) file.Unlink();
  return file;
}

// Uses fd only to learn the file's identity and does not take it over; the caller still has to
// close it.
TempFile TempFile::ForOpenFile(int fd, std::string path) {
  TempFile file;
  file.path_ = std::move(path);
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    file.device_ = st.st_dev;
    file.inode_ = st.st_ino;
  }
  return file;
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      path_(std::exchange(other.path_, std::string())),
      device_(other.device_),
      inode_(other.inode_),
      keep_(other.keep_) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is removed before the other one's is taken over.
    Remove();
    fd_ = std::move(other.fd_);
    path_ = std::exchange(other.path_, std::string());
    device_ = other.device_;
    inode_ = other.inode_;
    keep_ = other.keep_;
  }
  return *this;
}

TempFile::~TempFile() { Remove(); }

void TempFile::Unlink() {
  // Only the file we created: after a rename its name may belong to someone else.
  struct stat st;
  // lstat does not follow links, so a link put at this name is not mistaken for the file it points
  // to.
  if (!path_.empty() && !keep_ && ::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ &&
      st.st_ino == inode_) {
    ::unlink(path_.c_str());
  }
  keep_ = true;  // nothing left to remove
}

void TempFile::Remove() {
  const int saved = errno;  // callers report the failure that led here
  fd_.Reset();
  Unlink();
  path_.clear();
  keep_ = false;
  errno = saved;
}

}  // namespace rostelle
