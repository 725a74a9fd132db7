// Bulk operations over one table: condition, locate/continue, for-each, remove, copy, append.
#include "orders/table_bulk.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "expr/filter.h"
#include "expr/table_filter.h"
#include "tables/dbf_header.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/lock_region.h"
#include "tables/sort_keys.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

constexpr uint32_t kCopyChunk = 4096;       // records read per pass while removing
constexpr size_t kMemoCopyChunk = 1 << 20;  // bytes per pass while copying a memo file
constexpr const char kMemoExtension[] = ".DBT";

bool Fail(int gen_code, const std::string& description, const std::string& file, int err,
          const char* operation) {
  RaiseError(err ? TableErrnoRecord(gen_code, description, file, err, operation)
                 : TableErrorRecord(gen_code, description, file, 0, operation));
  return false;
}

bool Raise(ErrorRecord error, const char* operation) {
  error.operation = operation;
  RaiseError(error);
  return false;
}

bool RequireExclusive(Table& table, const char* operation) {
  if (!table.is_open()) return Fail(kEgNoTable, "No table in use", "", 0, operation);
  if (table.shared() || table.read_only()) {
    return Fail(kEgShared, "Exclusive use required", table.path(), 0, operation);
  }
  return true;
}

// The memo blocks a table's records point at, sorted, without duplicates.
class MemoReferences {
 public:
  explicit MemoReferences(const RecordFormat& format) {
    for (const FieldSlot& slot : format.fields()) {
      if (slot.desc.type == FieldType::kMemo) memo_fields_.push_back(&slot);
    }
  }
  bool any_fields() const { return !memo_fields_.empty(); }
  void Add(std::string_view record) {
    for (const FieldSlot* slot : memo_fields_) {
      uint32_t block = 0;
      if (ParseMemoPointer(record.substr(slot->offset, slot->desc.width), &block) && block > 0) {
        blocks_.push_back(block);
      }
    }
  }
  const std::vector<uint32_t>& Sorted() {
    std::sort(blocks_.begin(), blocks_.end());
    blocks_.erase(std::unique(blocks_.begin(), blocks_.end()), blocks_.end());
    return blocks_;
  }

 private:
  std::vector<const FieldSlot*> memo_fields_;
  std::vector<uint32_t> blocks_;
};

// Gives the memo blocks that no kept record references back to the file system; runs once the
// new table is in place. Block numbers of kept memos do not change, so a kill anywhere in here
// leaves every kept memo readable. Whole unreferenced blocks between kept memos become holes;
// the tail past the last kept memo is cut off after the next-free number was lowered to it.
// A kept memo's extent is its text and end marks; one that cannot be read keeps every block up
// to the next kept memo. Best effort: a file system without holes keeps the space.
void ReclaimMemoSpace(const DbfFile& file, const std::vector<uint32_t>& kept) {
  const MemoFile& memo = file.memo();
  if (!memo.is_open()) return;
  UniqueFd fd(::open(memo.path().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  const int64_t size = fd.valid() ? FileSize(fd.get()) : -1;
  if (size < 0) return;
  const uint64_t bs = static_cast<uint64_t>(memo.block_size());
  const uint64_t header_blocks = (kMemoBlockSize + bs - 1) / bs;
  const uint64_t file_blocks = (static_cast<uint64_t>(size) + bs - 1) / bs;
  const uint64_t marks = file.header().memo_kind() == MemoKind::kDbase4 ? 8 + 2 : 2;
  uint64_t covered = header_blocks;  // blocks below this are kept
  std::string text;
  for (size_t i = 0; i < kept.size(); ++i) {
    const uint64_t start = kept[i];
    const uint64_t next = i + 1 < kept.size() ? kept[i + 1] : std::max(file_blocks, start);
    uint64_t end = next;
    ErrorRecord ignored;
    if (file.ReadMemo(kept[i], &text, &ignored)) {
      end = start + (text.size() + marks + bs - 1) / bs;
    }
    if (start > covered) {
      ::fallocate(fd.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                  static_cast<off_t>(covered * bs), static_cast<off_t>((start - covered) * bs));
    }
    covered = std::max(covered, end);
  }
  if (covered < file_blocks && covered <= 0xFFFFFFFFu) {
    std::string next;
    AppendLe32(&next, static_cast<uint32_t>(covered));
    if (PwriteAll(fd.get(), next, 0) && ::fdatasync(fd.get()) == 0) {
      [[maybe_unused]] int cut = ::ftruncate(fd.get(), static_cast<off_t>(covered * bs));
    }
  }
  ::fdatasync(fd.get());
}

// Rewrites the table file keeping the live records only, or none: the original header bytes
// with a new count, the kept records, the end-of-file byte. The new file is a temporary file
// beside the table with the table's mode and owner, synced and locked before it is renamed over
// the table, so that nobody opens it before the table is reopened; then the memo space of the
// records dropped is given back and the table reopened exclusively.
enum class Keep { kLive, kNone };

bool Rewrite(Table& table, Keep keep, const char* operation) {
  if (!RequireExclusive(table, operation)) return false;
  const std::string path = table.path();
  // A file shorter than its header says is damaged: rewriting it would drop the torn record.
  table.RecordCount();
  if (table.file().count_clamped()) {
    return Fail(kEgCorruption, "Table file is shorter than its header says", path, 0, operation);
  }
  UniqueFd original(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char prefix[kDbfPrefixSize];
  if (!original.valid() || PreadAll(original.get(), prefix, sizeof prefix, 0) != kDbfPrefixSize) {
    return Fail(kEgRead, "Read error", path, errno, operation);
  }
  const uint16_t header_length = ReadLe16(prefix + 8);
  std::string header(header_length, '\0');
  if (PreadAll(original.get(), header.data(), header.size(), 0) !=
      static_cast<int64_t>(header.size())) {
    return Fail(kEgRead, "Read error", path, errno, operation);
  }
  ErrorRecord error;
  TempFile out = TempFile::Create(DirectoryOf(path), 'K', ".tmp", &error);
  if (!out.valid()) return Raise(error, operation);
  if (!CopyFileMode(original.get(), out.fd())) {
    return Fail(kEgCreate, "Create error", out.path(), errno, operation);
  }

  const uint32_t count = table.RecordCount();
  const size_t length = table.format().record_length();
  MemoReferences references(table.format());
  uint64_t offset = header.size();
  uint32_t kept = 0;
  if (keep == Keep::kLive) {
    std::string buffer(static_cast<size_t>(std::min(count, kCopyChunk)) * length, ' ');
    std::string kept_bytes;
    for (uint32_t first = 1; first <= count; first += kCopyChunk) {
      uint32_t n = std::min(kCopyChunk, count - first + 1);
      if (!WithRetry([&](ErrorRecord* e) {
            return table.file().ReadRecords(first, n, buffer.data(), e);
          })) {
        return false;
      }
      kept_bytes.clear();
      for (uint32_t i = 0; i < n; ++i) {
        std::string_view record(buffer.data() + i * length, length);
        if (record[0] == kRecordDeleted) continue;
        kept_bytes.append(record);
        references.Add(record);
        ++kept;
      }
      if (!PwriteAll(out.fd(), kept_bytes, offset)) {
        return Fail(kEgWrite, "Write error", out.path(), errno, operation);
      }
      offset += kept_bytes.size();
    }
  }
  std::string end(1, kDbfEndOfFile);
  header.replace(1, 7, EncodeDateAndCount(kept));
  if (!PwriteAll(out.fd(), header, 0) || !PwriteAll(out.fd(), end, offset) ||
      ::fsync(out.fd()) != 0) {
    return Fail(kEgWrite, "Write error", out.path(), errno, operation);
  }
  // Held until the table is reopened: whoever opens the new file first is refused.
  OpenLock hold;
  if (hold.Take(out.fd(), OpenMode::kExclusive) != OpenLockOutcome::kHeld) {
    return Fail(kEgWrite, "Write error", out.path(), hold.err() ? hold.err() : EWOULDBLOCK,
                operation);
  }
  if (::rename(out.path().c_str(), path.c_str()) != 0) {
    return Fail(kEgWrite, "Rename error", path, errno, operation);
  }
  out.Keep();
  // The table is in place; nothing below may leave the Table on the old file.
  const bool synced = SyncDirectory(path);
  const int sync_errno = errno;
  if (references.any_fields()) {
    if (keep == Keep::kLive) {
      ReclaimMemoSpace(table.file(), references.Sorted());
    } else {
      ReclaimMemoSpace(table.file(), {});
    }
  }
  original.Reset();
  table.Close();
  // Reopened on the locked descriptor itself, so no other program gets in between.
  const bool reopened = table.OpenHeld(path, out.fd());
  out.CloseFd();
  if (!reopened) return false;
  if (!synced) return Fail(kEgWrite, "Write error", DirectoryOf(path), sync_errno, operation);
  return true;
}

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

bool TableCondition::Set(Table& table, std::string_view text, DateFormat date_format) {
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    Clear(table);
    return true;
  }
  expr::CompileResult result = expr::Compile(text, table.format(), date_format);
  if (!result.ok()) {
    RaiseError(expr::ToErrorRecord(result.error, text));
    return false;
  }
  table.SetFilter(expr::MakeRecordFilter(std::move(*result.filter), table.file()));
  text_ = std::string(text);
  return true;
}

void TableCondition::Clear(Table& table) {
  table.SetFilter(nullptr);
  text_.clear();
}

bool Locator::Locate(Table& table, RecordPredicate predicate) {
  predicate_ = std::move(predicate);
  table.GoTop();
  return Search(table);
}

bool Locator::Continue(Table& table) {
  if (!predicate_) return found_ = false;
  if (!table.at_end()) table.Skip();
  return Search(table);
}

bool Locator::Search(Table& table) {
  ReadingWalk walk(table);
  for (; !table.eof(); table.Skip()) {
    if (predicate_(table)) return found_ = true;
  }
  return found_ = false;
}

uint64_t ForEachVisible(Table& table, const std::function<bool(Table& table)>& action) {
  uint64_t visited = 0;
  for (table.GoTop(); !table.eof(); table.Skip()) {
    ++visited;
    if (!action(table)) break;
  }
  return visited;
}

bool RemoveDeleted(Table& table) { return Rewrite(table, Keep::kLive, "PACK"); }

bool RemoveAll(Table& table) { return Rewrite(table, Keep::kNone, "ZAP"); }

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
    old_memo_fd = UniqueFd(::open(old_memo.c_str(), O_RDONLY | O_CLOEXEC));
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

bool AppendFromTable(Table& target, const std::string& path, uint64_t* appended) {
  if (appended != nullptr) *appended = 0;
  if (!target.is_open()) return Fail(kEgNoTable, "No table in use", "", 0, "APPEND FROM");
  Table source;
  if (!source.Open(path, OpenMode::kShared, Access::kReadOnly)) return false;
  struct Pair {
    const FieldSlot* from;
    const FieldSlot* to;
    int from_position, to_position;
  };
  std::vector<Pair> pairs;
  for (int i = 1; i <= source.FieldCount(); ++i) {
    const FieldSlot& from = source.format().field(i);
    int j = target.FieldPosition(from.desc.name);
    if (j == 0) continue;
    const FieldSlot& to = target.format().field(j);
    if (to.desc.type != from.desc.type) continue;
    bool same_shape = to.desc.width == from.desc.width && to.desc.decimals == from.desc.decimals;
    if (to.desc.type != FieldType::kCharacter && to.desc.type != FieldType::kMemo && !same_shape) {
      continue;  // numbers of another width would need reformatting; left blank
    }
    pairs.push_back({&from, &to, i, j});
  }
  const std::string blank = BlankRecord(target.format());
  bool ok = true;
  bool appended_any = false;
  std::string record;
  Table::SequentialScope scope(source);
  Table::AppendRun run(target);
  // Records appended meanwhile (the source may be the target itself) are not read.
  const uint32_t last = source.RecordCount();
  for (source.GoTop(); ok && !source.eof() && source.RecordNumber() <= last; source.Skip()) {
    record = blank;
    record[0] = source.Deleted() ? kRecordDeleted : ' ';
    for (const Pair& p : pairs) {
      if (p.to->desc.type == FieldType::kMemo) continue;
      std::string_view bytes = source.FieldBytes(p.from_position);
      std::string value(bytes.substr(0, std::min<size_t>(bytes.size(), p.to->desc.width)));
      value.resize(p.to->desc.width, ' ');
      record.replace(p.to->offset, p.to->desc.width, value);
    }
    // The record and its memo texts go in as one append.
    Table::RecordEdit edit(target, record);
    for (const Pair& p : pairs) {
      if (!ok || p.to->desc.type != FieldType::kMemo) continue;
      std::string text = source.FieldMemo(p.from_position);
      if (!text.empty()) ok = edit.PutMemo(p.to_position, text);
    }
    ok = ok && edit.Commit();
    if (ok) appended_any = true;
    run.Appended();
    if (ok && appended != nullptr) ++*appended;
  }
  const bool committed = !appended_any || target.Commit();
  return ok && committed;
}

}  // namespace rostelle
