// Pack and zap: the table file rewritten under a temporary name, renamed over the table, the
// memo space of the dropped records given back.
#include "orders/table_pack.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "orders/bulk_support.h"
#include "tables/dbf_header.h"
#include "tables/file_io.h"
#include "tables/lock_region.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

using bulk::Fail;
using bulk::Raise;
using bulk::RequireExclusive;

constexpr uint32_t kCopyChunk = 4096;  // records read per pass while removing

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
      if (!ReadRecordsRetrying(table.file(), first, n, buffer.data())) return false;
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

}  // namespace

bool RemoveDeleted(Table& table) { return Rewrite(table, Keep::kLive, "PACK"); }

bool RemoveAll(Table& table) { return Rewrite(table, Keep::kNone, "ZAP"); }

}  // namespace rostelle
