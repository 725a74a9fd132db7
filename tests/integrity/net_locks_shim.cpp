// For tests only: a preloaded library (LD_PRELOAD) that makes local files behave, as far as
// locks go, like files on a network share; built once per share (NET_LOCKS_SMB 0 or 1).
// NFS: statfs reports an NFS mount and flock(2) becomes a lock over the whole file owned by the
// open file description, as the Linux NFS client emulates it on the server. SMB: statfs reports
// an SMB mount, flock is the same, and byte-range locks are mandatory: a read or write through
// read, pread, write or pwrite of a range that another open file description has locked (a read
// of a range under a write lock, a write of a range under any lock) fails with EACCES, as SMB
// servers enforce them. Memory-mapped access is not checked.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum class Mode { kNfs, kSmb };
constexpr Mode CurrentMode() { return NET_LOCKS_SMB ? Mode::kSmb : Mode::kNfs; }

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

constexpr long kNfsMagic = 0x6969;
constexpr long kSmb2Magic = 0xFE534D42;

template <typename Type>
void Disguise(Type* type) {
  *type = static_cast<Type>(CurrentMode() == Mode::kSmb ? kSmb2Magic : kNfsMagic);
}

// Whether another open file description's lock stands on [offset, offset + size) of `fd`.
bool Blocked(int fd, off_t offset, size_t size, bool writing) {
  if (CurrentMode() != Mode::kSmb || size == 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct flock lock = {};
  lock.l_type = writing ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = static_cast<off_t>(size);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  if (lock.l_type == F_UNLCK) return false;
  errno = EACCES;
  return true;
}

off_t Position(int fd, bool writing) {
  if (writing && (::fcntl(fd, F_GETFL) & O_APPEND)) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
  }
  return ::lseek(fd, 0, SEEK_CUR);
}

}  // namespace

extern "C" {

int flock(int fd, int operation) {
  const int kind = operation & ~LOCK_NB;
  struct flock lock = {};
  lock.l_type = kind == LOCK_SH ? F_RDLCK : kind == LOCK_EX ? F_WRLCK : F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  const bool wait = (operation & LOCK_NB) == 0 && kind != LOCK_UN;
  const int result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  if (result != 0 && (errno == EAGAIN || errno == EACCES)) errno = EWOULDBLOCK;
  return result;
}

int fstatfs(int fd, struct statfs* buf) {
  static auto real = Real<int (*)(int, struct statfs*)>("fstatfs");
  const int result = real(fd, buf);
  if (result == 0) Disguise(&buf->f_type);
  return result;
}

int fstatfs64(int fd, struct statfs64* buf) {
  static auto real = Real<int (*)(int, struct statfs64*)>("fstatfs64");
  const int result = real(fd, buf);
  if (result == 0) Disguise(&buf->f_type);
  return result;
}

int statfs(const char* path, struct statfs* buf) {
  static auto real = Real<int (*)(const char*, struct statfs*)>("statfs");
  const int result = real(path, buf);
  if (result == 0) Disguise(&buf->f_type);
  return result;
}

int statfs64(const char* path, struct statfs64* buf) {
  static auto real = Real<int (*)(const char*, struct statfs64*)>("statfs64");
  const int result = real(path, buf);
  if (result == 0) Disguise(&buf->f_type);
  return result;
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (Blocked(fd, offset, count, false)) return -1;
  return real(fd, buf, count, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off64_t offset) {
  static auto real = Real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  if (Blocked(fd, offset, count, false)) return -1;
  return real(fd, buf, count, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (Blocked(fd, offset, count, true)) return -1;
  return real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (Blocked(fd, offset, count, true)) return -1;
  return real(fd, buf, count, offset);
}

ssize_t read(int fd, void* buf, size_t count) {
  static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  if (CurrentMode() == Mode::kSmb && Blocked(fd, Position(fd, false), count, false)) return -1;
  return real(fd, buf, count);
}

ssize_t write(int fd, const void* buf, size_t count) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (CurrentMode() == Mode::kSmb && Blocked(fd, Position(fd, true), count, true)) return -1;
  return real(fd, buf, count);
}

}  // extern "C"
