// Table file access: open and create, reads, writes, appends, locks.
#include "tables/dbf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <chrono>

namespace rostelle {
namespace {

constexpr const char kMemoExtension[] = ".DBT";

}  // namespace

// RAII for the header lock around an append or a memo allocation; nothing to take while a run
// of appends holds it already.
class HeaderLock {
 public:
  explicit HeaderLock(const DbfFile& file)
      : fd_(file.fd_.get()),
        own_(file.held_appends_ == 0),
        held_(!own_ || LockByte(fd_, kHeaderLockOffset, LockWait::kWait)) {}
  ~HeaderLock() {
    if (own_ && held_) UnlockByte(fd_, kHeaderLockOffset);
  }
  HeaderLock(const HeaderLock&) = delete;
  HeaderLock& operator=(const HeaderLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool own_;
  bool held_;
};

bool DbfFile::BeginHeldAppends() {
  if (held_appends_ == 0) {
    if (!LockByte(fd_.get(), kHeaderLockOffset, LockWait::kWait)) return false;
    count_read_in_hold_ = false;
  }
  ++held_appends_;
  return true;
}

void DbfFile::EndHeldAppends() {
  if (held_appends_ == 0) return;
  if (--held_appends_ == 0) {
    UnlockByte(fd_.get(), kHeaderLockOffset);
    count_read_in_hold_ = false;
  }
}

ErrorRecord DbfFile::Failure(int gen_code, const std::string& description, int err) const {
  return TableErrnoRecord(gen_code, description, path_, err);
}

bool DbfFile::Create(const std::string& path, const FieldList& fields, ErrorRecord* error) {
  std::string problem;
  if (!ValidateFields(fields, &problem)) {
    *error = TableErrorRecord(kEgArg, "Create error: " + problem, path, 0);
    return false;
  }
  bool has_memo = false;
  for (const FieldDescriptor& f : fields) has_memo = has_memo || f.type == FieldType::kMemo;
  // A table whose memo name another table shares ("clients" beside "clients.dbf"): that memo
  // file may be the other table's, not ours to empty. Refused before anything is made or
  // written, whether or not a table file is there already.
  struct stat memo_st;
  if (has_memo && ::lstat(MemoNameFor(path).c_str(), &memo_st) == 0 && CompanionsShared(path)) {
    *error = TableErrnoRecord(kEgCreate, "Create error: a memo file of that name exists",
                              MemoNameFor(path), EEXIST);
    return false;
  }
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  // A table made here is removed again when it cannot be finished: a failed create leaves
  // nothing behind (an existing table emptied in place stays, empty).
  const bool made = fd.valid();
  if (!fd.valid() && errno == EEXIST) {
    // Emptied in place: never through a link, never a file of another kind.
    fd = UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    struct stat st;
    if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
      *error = TableErrnoRecord(kEgCreate, "Create error: not a regular file", path, EEXIST);
      return false;
    }
  }
  if (!fd.valid()) {
    *error = TableErrnoRecord(kEgCreate, "Create error", path, errno);
    return false;
  }
  // Never truncate a table that someone has open.
  OpenLock hold;
  const OpenLockOutcome held = hold.Take(fd.get(), OpenMode::kExclusive);
  if (held != OpenLockOutcome::kHeld) {
    OpenLockFailure(held, hold, path, error);
    error->gen_code = kEgCreate;
    error->description = "Create error";
    error->can_retry = error->can_default = false;
    if (held == OpenLockOutcome::kWholeFileHolder) {
      error->description += std::string(": ") + kWholeFileHolderText;
    }
    return false;
  }
  std::string bytes = EncodeDbfHeader(fields, 0);
  bytes.push_back(kDbfEndOfFile);
  // The new header first, then the old records cut off: killed between, the file reads as an
  // empty table (its count says none) rather than as no table at all.
  if (!PwriteAll(fd.get(), bytes, 0) ||
      ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
    *error = TableErrnoRecord(kEgWrite, "Write error", path, errno);
    if (made) UnlinkIfSame(path, fd.get());
    return false;
  }
  if (has_memo && !MemoFile::Create(MemoNameFor(path), error, fd.get())) {
    if (made) UnlinkIfSame(path, fd.get());
    return false;
  }
  return true;
}

bool DbfFile::Open(const std::string& path, OpenMode mode, Access access, ErrorRecord* error,
                   bool* sharing_refused, int held_fd) {
  Close();
  *sharing_refused = false;
  path_ = path;
  mode_ = mode;
  access_ = access;
  int flags = (access == Access::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  UniqueFd fd;
  // A pack or a copy renames a new file over the table while holding it; an open that came
  // just before the rename would lock the old file after it, so it opens the path again.
  constexpr int kOpenAttempts = 20;
  OpenLock open_lock;
  auto refuse = [&](OpenLockOutcome outcome) {
    *sharing_refused = OpenLockFailure(outcome, open_lock, path, error);
    return false;
  };
  for (int attempt = 1;; ++attempt) {
    // A descriptor handed in already holds the file's lock (the same open file description).
    fd = UniqueFd(held_fd >= 0 ? ::fcntl(held_fd, F_DUPFD_CLOEXEC, 0)
                               : ::open(path.c_str(), flags));
    if (!fd.valid()) {
      *error = Failure(kEgOpen, "Open error", errno);
      return false;
    }
    const OpenLockOutcome outcome = open_lock.Take(fd.get(), mode);
    if (outcome != OpenLockOutcome::kHeld) return refuse(outcome);
    struct stat held, named;
    if (::fstat(fd.get(), &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
        (held.st_dev == named.st_dev && held.st_ino == named.st_ino)) {
      break;
    }
    // Still another file behind the path: the table is being replaced again and again.
    if (held_fd >= 0 || attempt == kOpenAttempts) return refuse(OpenLockOutcome::kInUse);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  char prefix[kDbfPrefixSize];
  int64_t got = PreadAll(fd.get(), prefix, sizeof prefix, 0);
  if (got < 0) {
    *error = Failure(kEgRead, "Read error", errno);
    return false;
  }
  std::string bytes(prefix, static_cast<size_t>(got));
  int declared = DeclaredHeaderLength(bytes);
  if (declared > kDbfPrefixSize) {
    bytes.resize(static_cast<size_t>(declared));
    got = PreadAll(fd.get(), bytes.data(), bytes.size(), 0);
    if (got < 0) {
      *error = Failure(kEgRead, "Read error", errno);
      return false;
    }
    bytes.resize(static_cast<size_t>(got));
  }
  std::string problem;
  dialect_ = DialectLayout();
  if (DialectFeatureRefused(bytes, &problem)) {
    *error = DialectRefusal(path, problem, false);
    return false;
  }
  if (!ParseDbfHeader(bytes, &header_, &problem) && !OpenDialect(bytes, problem, error)) {
    return false;
  }
  format_ = RecordFormat(header_.fields);
  fd_ = std::move(fd);
  open_lock_ = std::move(open_lock);
  size_limit_ = 0;
  count_ = 0;
  if (!RefreshCount(error)) {
    Close();
    return false;
  }
  if (header_.has_memo_field()) {
    const char* extension = dialect_.active() ? dialect_.memo_extension : kMemoExtension;
    std::string memo_path = FindCompanion(path, extension);
    if (memo_path.empty()) {
      *error = TableErrnoRecord(kEgOpen, "Memo file not found", MemoNameFor(path), ENOENT);
      Close();
      return false;
    }
    if (!memo_.Open(memo_path, dialect_.active() ? dialect_.memo_kind : header_.memo_kind(),
                    access, error)) {
      Close();
      return false;
    }
  }
  return true;
}

bool DbfFile::OpenDialect(std::string_view bytes, std::string problem, ErrorRecord* error) {
  std::string why;
  switch (ParseDialectHeader(bytes, &header_, &dialect_, &why)) {
    case DialectStatus::kRead:
      if (access_ == Access::kReadOnly) return true;
      *error = DialectRefusal(path_, std::string("a ") + DialectName(dialect_.dialect) + " table",
                              true);
      dialect_ = DialectLayout();
      return false;
    case DialectStatus::kRefused:
      *error = DialectRefusal(path_, why, false);
      return false;
    case DialectStatus::kMalformed: problem = why; break;
    case DialectStatus::kNotForeign: break;
  }
  *error = Failure(kEgCorruption, "Corruption detected: " + problem);
  error->os_code = kOsInvalidFormat;
  return false;
}

void DbfFile::Close() {
  view_.Unmap();
  dialect_ = DialectLayout();
  memo_.Close();
  fd_.Reset();
  open_lock_.Release();
  header_ = DbfHeader();
  format_ = RecordFormat();
  count_ = 0;
  size_limit_ = 0;
  count_clamped_ = false;
  end_mark_at_ = 0;
  held_appends_ = 0;  // closing the descriptor let the lock go
  count_read_in_hold_ = false;
}

bool DbfFile::ReadCountFromDisk(uint32_t* count, ErrorRecord* error) {
  char bytes[4];
  if (PreadAll(fd_.get(), bytes, sizeof bytes, 4) != 4) {
    *error = Failure(kEgRead, "Read error", errno);
    return false;
  }
  *count = ReadLe32(bytes);
  return true;
}

bool DbfFile::RefreshCount(ErrorRecord* error) {
  // While this handle holds the header lock, only its own appends change the count.
  if (held_appends_ > 0 && count_read_in_hold_) return true;
  uint32_t count = 0;
  if (!ReadCountFromDisk(&count, error)) return false;
  if (count > size_limit_) {
    // Only measure the file when the header claims more than we last saw it hold.
    int64_t size = FileSize(fd_.get());
    if (size < 0) {
      *error = Failure(kEgRead, "Read error", errno);
      return false;
    }
    int64_t body = size - header_.header_length;
    uint64_t fits = body > 0 ? static_cast<uint64_t>(body) / header_.record_length : 0;
    size_limit_ = fits > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(fits);
  }
  count_clamped_ = count > size_limit_;
  count_ = count_clamped_ ? size_limit_ : count;
  count_read_in_hold_ = held_appends_ > 0;
  return true;
}

bool DbfFile::ReadRecords(uint32_t first, uint32_t count, char* buffer,
                          ErrorRecord* error) const {
  size_t size = static_cast<size_t>(count) * header_.record_length;
  std::string stored;
  char* into = buffer;
  if (dialect_.active()) {
    stored.resize(size);
    into = stored.data();
  }
  int64_t got = PreadAll(fd_.get(), into, size, RecordOffset(first));
  if (got == static_cast<int64_t>(size)) {
    for (uint32_t i = 0; dialect_.active() && i < count; ++i) {
      dialect_.Translate(into + static_cast<size_t>(i) * header_.record_length,
                         buffer + static_cast<size_t>(i) * format_.record_length());
    }
    return true;
  }
  if (got < 0) {
    *error = Failure(kEgRead, "Read error", errno);
  } else {
    *error = Failure(kEgCorruption, "Table file shorter than its records");
  }
  return false;
}

bool DbfFile::WriteRecord(uint32_t recno, std::string_view record, std::string_view before,
                          ErrorRecord* error) {
  if (PwriteAll(fd_.get(), record, RecordOffset(recno))) return true;
  const int err = errno;
  PwriteAll(fd_.get(), before, RecordOffset(recno));
  *error = Failure(kEgWrite, "Write error", err);
  error->can_retry = true;
  return false;
}

bool DbfFile::LockFailure(ErrorRecord* error) const {
  *error = Failure(kEgAppendLock, "Append lock failed", errno);
  error->can_retry = true;
  error->can_default = true;
  return false;
}

bool DbfFile::ReserveAppend(ErrorRecord* error) {
  HeaderLock lock(*this);
  if (!lock.held()) return LockFailure(error);
  if (!RefreshCount(error)) return false;
  if (count_ == 0xFFFFFFFFu) return true;  // Append reports it
  if (!ReserveSpace(fd_.get(), RecordOffset(count_ + 1), header_.record_length + 1u)) {
    *error = Failure(kEgWrite, "Write error", errno);
    error->can_retry = true;
    return false;
  }
  return true;
}

bool DbfFile::Append(std::string_view record, uint32_t* recno, ErrorRecord* error) {
  HeaderLock lock(*this);
  if (!lock.held()) return LockFailure(error);
  if (!RefreshCount(error)) return false;
  if (count_ == 0xFFFFFFFFu) {
    *error = Failure(kEgLimit, "Table full");
    return false;
  }
  const uint32_t next = count_ + 1;
  const uint64_t at = RecordOffset(next);
  std::string bytes(record);
  bytes.push_back(kDbfEndOfFile);
  // What the write will cover (the end-of-file byte, perhaps a torn record of another program),
  // kept so that a failed append can put the file back as it was.
  // After this handle's own last append (nobody appended since) that is its end mark.
  const bool own_end = at == end_mark_at_;
  const int64_t size = own_end ? static_cast<int64_t>(at + 1) : FileSize(fd_.get());
  if (size < 0) {
    *error = Failure(kEgRead, "Read error", errno);
    return false;
  }
  std::string covered;
  if (own_end) {
    covered.assign(1, kDbfEndOfFile);
  } else if (static_cast<uint64_t>(size) > at) {
    covered.resize(std::min<uint64_t>(static_cast<uint64_t>(size) - at, bytes.size()));
    int64_t got = PreadAll(fd_.get(), covered.data(), covered.size(), at);
    covered.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  const bool record_written = PwriteAll(fd_.get(), bytes, at);
  if (!record_written || !PwriteAll(fd_.get(), EncodeDateAndCount(next), 1)) {
    const int err = errno;
    // The count is written in place and so hardly fails; if it did, the old one goes back.
    if (record_written) PwriteAll(fd_.get(), EncodeDateAndCount(count_), 1);
    if (::ftruncate(fd_.get(), size) == 0) PwriteAll(fd_.get(), covered, at);
    *error = Failure(kEgWrite, "Write error", err);
    error->can_retry = true;
    return false;
  }
  end_mark_at_ = at + header_.record_length;
  count_ = next;
  if (size_limit_ < next) size_limit_ = next;
  count_clamped_ = false;
  *recno = next;
  return true;
}

bool DbfFile::ReadMemo(uint32_t block, std::string* text, ErrorRecord* error) const {
  return memo_.Read(block, text, error);
}

bool DbfFile::WriteMemo(std::string_view text, uint32_t* block, ErrorRecord* error) {
  HeaderLock lock(*this);
  if (!lock.held()) return LockFailure(error);
  return memo_.Write(text, block, error);
}

bool DbfFile::LockRecord(uint32_t recno) {
  return LockByte(fd_.get(), RecordLockOffset(recno), LockWait::kNoWait);
}

void DbfFile::UnlockRecord(uint32_t recno) { UnlockByte(fd_.get(), RecordLockOffset(recno)); }

bool DbfFile::ReadRecordMapped(uint32_t recno, char* buffer) {
  const uint64_t offset = RecordOffset(recno);
  const uint64_t end = offset + header_.record_length;
  if (end > view_.size()) {
    // Grown since the view was made (or none yet): map what the file holds now. A file that
    // cannot be mapped is not tried again in this walk.
    if (view_refused_) return false;
    const int64_t size = FileSize(fd_.get());
    if (size < 0 || static_cast<uint64_t>(size) < end) return false;
    if (!view_.Map(fd_.get(), static_cast<uint64_t>(size))) {
      view_refused_ = true;
      return false;
    }
  }
  if (!dialect_.active()) return view_.Copy(offset, header_.record_length, buffer);
  stored_.resize(header_.record_length);
  if (!view_.Copy(offset, header_.record_length, stored_.data())) return false;
  dialect_.Translate(stored_.data(), buffer);
  return true;
}

bool DbfFile::Stat(struct stat* st) const { return ::fstat(fd_.get(), st) == 0; }

bool DbfFile::Sync(ErrorRecord* error) {
  if (read_only()) return true;
  if (::fdatasync(fd_.get()) != 0) {
    *error = Failure(kEgWrite, "Write error", errno);
    return false;
  }
  return memo_.Sync(error);
}

}  // namespace rostelle
