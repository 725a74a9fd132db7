// Reading and writing memo texts.
#include "tables/memo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tables/temp_file.h"

namespace rostelle {
namespace {

constexpr char kDbase4Signature[4] = {'\xFF', '\xFF', '\x08', '\x00'};
constexpr size_t kDbase4BlockHeader = 8;
constexpr size_t kFoxProBlockHeader = 8;  // type and length, big-endian

constexpr size_t kReadChunk = 4096;

}  // namespace

// Accepts one run of digits with blanks or zero bytes on either side: "       123" gives 123,
// while "12 3" is refused. On failure *block is left unset.
bool ParseMemoPointer(std::string_view bytes, uint32_t* block) {
  uint64_t value = 0;
  bool digits = false, done = false;
  for (char c : bytes) {
    if (c == ' ' || c == '\0') {
      if (digits) done = true;
      continue;
    }
    if (c < '0' || c > '9' || done) return false;
    digits = true;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so the value is below 2^32 before the next multiplication by ten
    // and cannot overflow 64 bits.
    if (value > 0xFFFFFFFFu) return false;
  }
  *block = static_cast<uint32_t>(value);
  return true;
}

std::string FormatMemoPointer(uint32_t block) {
  if (block == 0) return std::string(10, ' ');
  std::string digits = std::to_string(block);
  // The largest block number, 4294967295, has exactly ten digits, so the count of blanks cannot
  // drop below zero; 123 gets seven.
  return std::string(10 - digits.size(), ' ') + digits;
}

ErrorRecord MemoFile::Failure(int gen_code, const std::string& description, int err) const {
  return TableErrnoRecord(gen_code, description, path_, err);
}

bool MemoFile::Create(const std::string& path, ErrorRecord* error, int like_fd) {
  // Made anew here, or an existing one emptied in place; only one made here is removed again
  // when it cannot be written, so that a failed create leaves nothing behind.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  const bool made = fd.valid();
  if (!made && errno == EEXIST) {
    fd = UniqueFd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!fd.valid()) {
    *error = TableErrnoRecord(kEgCreate, "Create error", path, errno);
    return false;
  }
  auto fail = [&](ErrorRecord record) {
    *error = std::move(record);
    if (made) UnlinkIfSame(path, fd.get());
    return false;
  };
  // Emptied in place only when it is a regular file (never a fifo or a device).
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return fail(TableErrnoRecord(kEgCreate, "Create error: not a regular file", path, EEXIST));
  }
  if (like_fd >= 0 && !CopyFileMode(like_fd, fd.get())) {
    return fail(TableErrnoRecord(kEgCreate, "Create error", path, errno));
  }
  std::string header(kMemoBlockSize, '\0');
  header[0] = 1;  // next free block
  header[16] = 0x03;
  // The header first, then the old blocks cut off: killed between, the file is a memo file
  // whose next free block is 1, which nothing of a new table points past.
  if (!PwriteAll(fd.get(), header, 0) || ::ftruncate(fd.get(), kMemoBlockSize) != 0) {
    return fail(TableErrnoRecord(kEgWrite, "Write error", path, errno));
  }
  return true;
}

bool MemoFile::Open(const std::string& path, MemoKind kind, Access access, ErrorRecord* error) {
  Close();
  path_ = path;
  access_ = access;
  kind_ = kind == MemoKind::kDbase4 || kind == MemoKind::kFoxPro ? kind : MemoKind::kDbase3;
  int flags = (access == Access::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  // Never through a link another user planted: the memo would be written where they chose.
  fd_ = UniqueFd(OpenCompanionFile(path, flags));
  if (!fd_.valid()) {
    *error = Failure(kEgOpen, "Open error", errno);
    return false;
  }
  char header[24];
  int64_t got = PreadAll(fd_.get(), header, sizeof header, 0);
  if (got < static_cast<int64_t>(sizeof header)) {
    *error = Failure(kEgCorruption, "Memo file header too short");
    fd_.Reset();
    return false;
  }
  block_size_ = kMemoBlockSize;
  if (kind_ == MemoKind::kDbase4) {
    int size = ReadLe16(header + 20);
    if (size >= 64 && size % 32 == 0) block_size_ = size;
  } else if (kind_ == MemoKind::kFoxPro) {
    block_size_ = static_cast<int>(ReadBe16(header + 6));
    if (block_size_ == 0) {
      *error = Failure(kEgCorruption, "Memo file without a block size");
      fd_.Reset();
      return false;
    }
  }
  return true;
}

void MemoFile::Close() { fd_.Reset(); }

bool MemoFile::Sync(ErrorRecord* error) {
  if (!fd_.valid() || access_ == Access::kReadOnly) return true;
  if (::fdatasync(fd_.get()) != 0) {
    *error = Failure(kEgWrite, "Write error", errno);
    return false;
  }
  return true;
}

bool MemoFile::Read(uint32_t block, std::string* text, ErrorRecord* error) const {
  text->clear();
  if (block == 0) return true;
  if (!fd_.valid()) {
    *error = Failure(kEgRead, "Memo file not open");
    return false;
  }
  int64_t size = FileSize(fd_.get());
  uint64_t offset = static_cast<uint64_t>(block) * static_cast<uint64_t>(block_size_);
  if (size < 0) {
    *error = Failure(kEgRead, "Read error", errno);
    return false;
  }
  if (offset >= static_cast<uint64_t>(size)) {
    *error = Failure(kEgCorruption, "Memo block beyond the end of the memo file");
    return false;
  }
  char head[kDbase4BlockHeader];
  int64_t got = PreadAll(fd_.get(), head, sizeof head, offset);
  if (got < 0) {
    *error = Failure(kEgRead, "Read error", errno);
    return false;
  }
  if (kind_ == MemoKind::kFoxPro) return ReadFoxPro(head, got, offset, size, text, error);
  if (got == static_cast<int64_t>(kDbase4BlockHeader) &&
      std::memcmp(head, kDbase4Signature, sizeof kDbase4Signature) == 0) {
    uint32_t length = ReadLe32(head + 4);
    if (length < kDbase4BlockHeader || offset + length > static_cast<uint64_t>(size)) {
      *error = Failure(kEgCorruption, "Memo text runs past the end of the memo file");
      return false;
    }
    text->resize(length - kDbase4BlockHeader);
    if (PreadAll(fd_.get(), text->data(), text->size(), offset + kDbase4BlockHeader) !=
        static_cast<int64_t>(text->size())) {
      *error = Failure(kEgRead, "Read error", errno);
      text->clear();
      return false;
    }
    return true;
  }
  char chunk[kReadChunk];
  for (uint64_t at = offset; at < static_cast<uint64_t>(size);) {
    int64_t n = PreadAll(fd_.get(), chunk, sizeof chunk, at);
    if (n < 0) {
      *error = Failure(kEgRead, "Read error", errno);
      text->clear();
      return false;
    }
    if (n == 0) break;
    const void* end = std::memchr(chunk, kMemoEnd, static_cast<size_t>(n));
    if (end != nullptr) {
      text->append(chunk, static_cast<const char*>(end) - chunk);
      return true;
    }
    text->append(chunk, static_cast<size_t>(n));
    at += static_cast<uint64_t>(n);
  }
  text->clear();
  *error = Failure(kEgCorruption, "Memo text without its end mark");
  return false;
}

bool MemoFile::ReadFoxPro(const char* head, int64_t got, uint64_t offset, int64_t size,
                          std::string* text, ErrorRecord* error) const {
  const uint64_t length = got == static_cast<int64_t>(kFoxProBlockHeader) ? ReadBe32(head + 4) : 0;
  if (got != static_cast<int64_t>(kFoxProBlockHeader) ||
      offset + kFoxProBlockHeader + length > static_cast<uint64_t>(size)) {
    *error = Failure(kEgCorruption, "Memo text runs past the end of the memo file");
    return false;
  }
  text->resize(static_cast<size_t>(length));
  if (PreadAll(fd_.get(), text->data(), text->size(), offset + kFoxProBlockHeader) !=
      static_cast<int64_t>(text->size())) {
    *error = Failure(kEgRead, "Read error", errno);
    text->clear();
    return false;
  }
  return true;
}

// Needs an open file; Write checks that before it calls.
bool MemoFile::ReadNextFree(uint32_t* next, ErrorRecord* error) const {
  char bytes[4];
  if (PreadAll(fd_.get(), bytes, sizeof bytes, 0) != 4) {
    *error = Failure(kEgRead, "Read error", errno);
    return false;
  }
  *next = ReadLe32(bytes);
  return true;
}

bool MemoFile::Write(std::string_view text, uint32_t* block, ErrorRecord* error) {
  *block = 0;
  if (text.empty()) return true;
  if (!fd_.valid() || kind_ == MemoKind::kFoxPro) {
    *error = Failure(kEgWrite, fd_.valid() ? "Memo file is read only" : "Memo file not open");
    return false;
  }
  std::string data;
  if (kind_ == MemoKind::kDbase4) {
    data.assign(kDbase4Signature, sizeof kDbase4Signature);
    AppendLe32(&data, static_cast<uint32_t>(text.size() + kDbase4BlockHeader));
    data += text;
  } else {
    data.assign(text);
    data.append(2, kMemoEnd);
  }
  const uint64_t bs = static_cast<uint64_t>(block_size_);
  const uint64_t needed = (data.size() + bs - 1) / bs;
  data.resize(needed * bs, '\0');
  uint32_t next = 0;
  if (!ReadNextFree(&next, error)) return false;
  int64_t size = FileSize(fd_.get());
  if (size < 0) {
    *error = Failure(kEgRead, "Read error", errno);
    return false;
  }
  // Never trust a next-free number that points into blocks already in the file.
  uint64_t end_block = (static_cast<uint64_t>(size) + bs - 1) / bs;
  uint64_t start = next > end_block ? next : end_block;
  if (start == 0) start = 1;
  if (start + needed > 0xFFFFFFFFu) {
    *error = Failure(kEgLimit, "Memo file full");
    return false;
  }
  if (!ReserveSpace(fd_.get(), start * bs, data.size()) || !PwriteAll(fd_.get(), data, start * bs)) {
    *error = Failure(kEgWrite, "Write error", errno);
    return false;
  }
  std::string next_free;
  AppendLe32(&next_free, static_cast<uint32_t>(start + needed));
  if (!PwriteAll(fd_.get(), next_free, 0)) {
    *error = Failure(kEgWrite, "Write error", errno);
    return false;
  }
  *block = static_cast<uint32_t>(start);
  return true;
}

}  // namespace rostelle
