// Copying a table to a new table file: both files written under temporary names, synced and
// renamed into place memo file first.
#include "orders/table_copy.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "orders/bulk_support.h"
#include "orders/table_bulk.h"
#include "tables/dbf_header.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/lock_region.h"
#include "tables/sort_keys.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

using bulk::Fail;
using bulk::Raise;

constexpr size_t kMemoCopyChunk = 1 << 20;  // bytes per pass while copying a memo file
constexpr const char kMemoExtension[] = ".DBT";

// Fields of type M, by position.
std::vector<int> MemoPositions(const Table& table) {
  std::vector<int> memos;
  for (int i = 1; i <= table.FieldCount(); ++i) {
    if (table.format().field(i).desc.type == FieldType::kMemo) memos.push_back(i);
  }
  return memos;
}

// Opens an existing table file at `path` for the lock that keeps it from being replaced under
// another program, held by *fd and *lock. *fd stays invalid when there is no file there.
bool HoldTarget(const std::string& path, UniqueFd* fd, OpenLock* lock) {
  *fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd->valid()) {
    if (errno == ENOENT) return true;
    return Fail(kEgOpen, "Open error", path, errno, "COPY");
  }
  const OpenLockOutcome held = lock->Take(fd->get(), OpenMode::kExclusive);
  if (held != OpenLockOutcome::kHeld) {
    ErrorRecord error;
    OpenLockFailure(held, *lock, path, &error);
    fd->Reset();
    return Raise(error, "COPY");
  }
  return true;
}

// The start of a new memo file: a byte copy of the memo file at `old_fd` rounded up to whole
// 512-byte blocks (so that the old table reads it as well as its own), its next-free number the
// block after the copy; or a fresh dBASE III header. *blocks gets the blocks written.
bool StartMemo(int old_fd, int fd, const std::string& path, uint32_t* blocks) {
  uint64_t at = 0;
  if (old_fd >= 0) {
    std::string chunk(kMemoCopyChunk, '\0');
    for (;;) {
      int64_t n = PreadAll(old_fd, chunk.data(), chunk.size(), at);
      if (n < 0) return Fail(kEgRead, "Read error", path, errno, "COPY");
      if (n == 0) break;
      if (!PwriteAll(fd, std::string_view(chunk.data(), static_cast<size_t>(n)), at)) {
        return Fail(kEgWrite, "Write error", path, errno, "COPY");
      }
      at += static_cast<uint64_t>(n);
    }
  }
  if (at < static_cast<uint64_t>(kMemoBlockSize)) {
    std::string header(kMemoBlockSize, '\0');
    header[16] = 0x03;
    if (!PwriteAll(fd, std::string_view(header).substr(at), at)) {
      return Fail(kEgWrite, "Write error", path, errno, "COPY");
    }
    at = kMemoBlockSize;
  }
  const uint64_t whole = (at + kMemoBlockSize - 1) / kMemoBlockSize;
  if (whole > 0xFFFFFFFFu) return Fail(kEgLimit, "Memo file full", path, 0, "COPY");
  std::string next;
  AppendLe32(&next, static_cast<uint32_t>(whole));
  if ((whole * kMemoBlockSize > at &&
       ::ftruncate(fd, static_cast<off_t>(whole * kMemoBlockSize)) != 0) ||
      !PwriteAll(fd, next, 0)) {
    return Fail(kEgWrite, "Write error", path, errno, "COPY");
  }
  *blocks = static_cast<uint32_t>(whole);
  return true;
}

// A table file name and its memo file name, both created exclusively: the E$hhmmss names of
// the first second whose pair is free. The memo file gets the name a table open looks for
// first (FindCompanion), so no other file of a like name can stand in for it.
bool CreateTempPair(const std::string& dir, bool with_memo, TempFile* table, TempFile* memo) {
  std::vector<TempFile> taken;  // held so that the next try moves on a second
  ErrorRecord error;
  for (int tries = 0; tries < 64; ++tries) {
    *table = TempFile::Create(dir, 'E', ".dbf", &error);
    if (!table->valid()) return Raise(error, "COPY");
    if (!with_memo) return true;
    *memo = TempFile::CreateAt(CompanionName(table->path(), kMemoExtension), &error);
    if (memo->valid()) return true;
    if (errno != EEXIST) return Raise(error, "COPY");
    taken.push_back(std::move(*table));
  }
  return Raise(error, "COPY");
}

}  // namespace

bool CopyToTable(Table& source, const std::string& path) {
  if (!source.is_open()) return Fail(kEgNoTable, "No table in use", "", 0, "COPY");
  if (SameFile(source.path(), path)) {
    return Fail(kEgArg, "Cannot copy a table onto itself", path, 0, "COPY");
  }
  struct stat target;
  if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    return Fail(kEgCreate, "Create error", path, S_ISDIR(target.st_mode) ? EISDIR : EEXIST,
                "COPY");
  }
  // A table there is held (exclusively) from here to the end, so nobody has it open while it
  // is replaced; when another program has it open, nothing is written.
  UniqueFd old_table;
  OpenLock old_table_lock;
  if (!HoldTarget(path, &old_table, &old_table_lock)) return false;
  const std::vector<int> memos = MemoPositions(source);
  const std::string old_memo = FindCompanion(path, kMemoExtension);
  // With no table there, a memo file of that name may belong to another table ("clients"
  // beside "clients.dbf"): never this copy's to replace. One left by a copy killed between its
  // two renames belongs to no table and is replaced.
  if (!old_table.valid() && !old_memo.empty() && CompanionsShared(path)) {
    return Fail(kEgCreate, "Create error: a memo file of that name exists", old_memo, EEXIST,
                "COPY");
  }
  UniqueFd old_memo_fd;
  if (old_table.valid() && !old_memo.empty() && !memos.empty()) {
    // Its bytes go into the new memo file: never those of a file another user's link names.
    old_memo_fd = UniqueFd(OpenCompanionFile(old_memo, O_RDONLY | O_CLOEXEC));
    if (!old_memo_fd.valid()) return Fail(kEgOpen, "Open error", old_memo, errno, "COPY");
  }
  const std::string memo = old_memo_fd.valid() ? old_memo : MemoNameFor(path);

  TempFile temp, temp_memo;
  if (!CreateTempPair(DirectoryOf(path), !memos.empty(), &temp, &temp_memo)) return false;
  UniqueFd like(::open(source.path().c_str(), O_RDONLY | O_CLOEXEC));
  if (!like.valid() || !CopyFileMode(like.get(), temp.fd()) ||
      (temp_memo.valid() && !CopyFileMode(like.get(), temp_memo.fd()))) {
    return Fail(kEgCreate, "Create error", temp.path(), errno, "COPY");
  }
  // An empty table, then its memo file: old blocks first so that a kill between the two
  // renames leaves the old table reading the new memo file.
  std::string empty = EncodeDbfHeader(source.Structure(), 0);
  empty.push_back(kDbfEndOfFile);
  if (!PwriteAll(temp.fd(), empty, 0)) {
    return Fail(kEgWrite, "Write error", temp.path(), errno, "COPY");
  }
  uint32_t copied_blocks = 0;
  if (temp_memo.valid() && !StartMemo(old_memo_fd.valid() ? old_memo_fd.get() : -1, temp_memo.fd(),
                                      temp_memo.path(), &copied_blocks)) {
    return false;
  }
  {
    Table target;
    // The file this copy created, not whatever the name leads to by now.
    if (!target.OpenHeld(temp.path(), temp.fd())) return false;
    bool ok = true;
    std::string record;
    ReadingWalk walk(source);
    EarlyWriteback table_writeback(temp.fd());
    EarlyWriteback memo_writeback(temp_memo.valid() ? temp_memo.fd() : -1);
    uint32_t since_poll = 0;
    Table::AppendRun run(target);
    ForEachVisible(source, [&](Table& t) {
      if (++since_poll == EarlyWriteback::kRecordsPerPoll) {
        since_poll = 0;
        table_writeback.Poll();
        if (temp_memo.valid()) memo_writeback.Poll();
      }
      record.assign(t.Record());
      for (int m : memos) {
        const FieldSlot& slot = t.format().field(m);
        record.replace(slot.offset, slot.desc.width, slot.desc.width, ' ');
      }
      // The record and its memo texts go in as one append.
      Table::RecordEdit edit(target, record);
      for (size_t i = 0; ok && i < memos.size(); ++i) {
        std::string text = t.FieldMemo(memos[i]);
        if (!text.empty()) ok = edit.PutMemo(memos[i], text);
      }
      ok = ok && edit.Commit();
      run.Appended();
      return ok;
    });
    run.Finish();
    if (!ok) return false;
  }
  // One sync of each file, after its last write (and before its rename).
  if (::fsync(temp.fd()) != 0 || (temp_memo.valid() && ::fsync(temp_memo.fd()) != 0)) {
    return Fail(kEgWrite, "Write error", temp.path(), errno, "COPY");
  }
  // The memo file first, the table last.
  if (temp_memo.valid()) {
    if (::rename(temp_memo.path().c_str(), memo.c_str()) != 0) {
      return Fail(kEgCreate, "Rename error", memo, errno, "COPY");
    }
    temp_memo.Keep();
    SyncDirectory(memo);  // on disk before the table that needs it
  }
  if (::rename(temp.path().c_str(), path.c_str()) != 0) {
    const int err = errno;
    // A memo file put in place for a table that is not there would only mislead.
    if (temp_memo.valid() && old_memo.empty()) ::unlink(memo.c_str());
    return Fail(kEgCreate, "Rename error", path, err, "COPY");
  }
  temp.Keep();
  const bool synced = SyncDirectory(path);
  const int sync_errno = errno;
  // What belonged to the old table only: its index files, a memo file the new table does not
  // use, and the copy of its memo blocks at the start of the new memo file.
  for (int kind : {kAddressBook, kGeneric}) {
    for (const OrderSpec& order_spec : OrdersOfKind(kind)) {
      std::string index = FindCompanion(path, order_spec.extension);
      if (!index.empty()) ::unlink(index.c_str());
    }
  }
  if (!old_memo.empty() && (!temp_memo.valid() || old_memo != memo)) ::unlink(old_memo.c_str());
  if (temp_memo.valid() && copied_blocks > 1) {
    ::fallocate(temp_memo.fd(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, kMemoBlockSize,
                static_cast<off_t>(copied_blocks - 1) * kMemoBlockSize);
    ::fdatasync(temp_memo.fd());
  }
  if (!synced) return Fail(kEgWrite, "Write error", DirectoryOf(path), sync_errno, "COPY");
  return true;
}

}  // namespace rostelle
