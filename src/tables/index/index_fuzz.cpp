// Fuzz target: an index file made from the fuzz bytes is opened, walked every way and changed.
// The first input byte chooses whether the rest is the whole file or byte patches to a valid
// index, and which checksums are made right before opening, so that the structure checks
// behind them are reached too. Every failure must be an error record, never a crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tables/error.h"
#include "tables/index/index_cursor.h"
#include "tables/index/index_file.h"

namespace {

using namespace rostelle;

const std::string& FuzzPath() {
  static const std::string path = [] {
    char name[] = "/tmp/rostelle_index_fuzz_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  return path;
}

// A valid index of a few hundred entries over three levels, built once.
const std::string& ValidIndex() {
  static const std::string bytes = [] {
    std::string path = FuzzPath() + ".base";
    std::vector<IndexEntry> entries;
    for (uint32_t i = 1; i <= 700; ++i) {
      entries.push_back({std::string(1, char('A' + i % 23)) + std::string(199, ' '), i});
    }
    BuildIndex(path, 200, "upper(LAST)", std::move(entries));
    FILE* in = std::fopen(path.c_str(), "rb");
    std::string data;
    if (in) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.append(buffer, n);
      std::fclose(in);
    }
    ::unlink(path.c_str());
    return data;
  }();
  return bytes;
}

void FixChecksums(uint8_t mode, std::string* bytes) {
  auto* data = reinterpret_cast<uint8_t*>(bytes->data());
  if (mode & 1) {
    for (size_t slot = 0; slot < 2 && (slot + 1) * kHeaderSlotSize <= bytes->size(); ++slot) {
      uint8_t* s = data + slot * kHeaderSlotSize;
      std::memcpy(s, kIndexMagic, 8);
      Put16(s + 8, kFormatVersion);
      Put16(s + 14, kPageSize);
      Put32(s + kHeaderChecksumOffset, Checksum(s, kHeaderChecksumOffset));
    }
  }
  if (mode & 2) {
    for (size_t offset = kPageSize; offset + kPageSize <= bytes->size(); offset += kPageSize) {
      Page* page = reinterpret_cast<Page*>(data + offset);
      SealPage(page);
    }
  }
}

void Walk(IndexFile* index) {
  IndexCursor cursor(index);
  {
    IndexFile::ReadScope scope(index);
    int steps = 0;
    for (bool ok = cursor.First(); ok && steps < 20000; ok = cursor.Next(), ++steps) {
      cursor.Ordinal();
    }
    uint64_t size = index->size();
    for (uint64_t k = 0; k <= size + 1 && k < 2000; k += 7) cursor.GoToOrdinal(k);
  }
  int steps = 0;  // these lock at every step
  for (bool ok = cursor.Last(); ok && steps < 200; ok = cursor.Prev(), ++steps) {
  }
  std::string key(size_t(index->key_length()), 'M');
  cursor.Seek(key, 3);
  cursor.SeekKey("M");
  index->OrdinalOf(key, 3);
  index->Verify();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
  if (size == 0) return 0;
  std::string bytes;
  if (data[0] & 4) {
    // Patches: each three bytes are an offset (two bytes, little-endian) and an XOR mask.
    bytes = ValidIndex();
    for (size_t i = 1; i + 3 <= size && !bytes.empty(); i += 3) {
      size_t offset = (data[i] | size_t(data[i + 1]) << 8 | size_t(data[0] >> 3) << 16);
      bytes[offset % bytes.size()] = char(bytes[offset % bytes.size()] ^ data[i + 2]);
    }
  } else {
    bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  FixChecksums(data[0], &bytes);
  const std::string& path = FuzzPath();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);

  IndexFile index;
  if (index.TryOpen(path, IndexOpenMode::kReadWrite) != IndexFile::OpenResult::kOpened) return 0;
  Walk(&index);
  std::string key(size_t(index.key_length()), 'K');
  {
    IndexFile::WriteScope scope(&index);
    if (index.Insert(key, 9) && index.SetCovered({9, 9, 9}) && index.Erase(key, 9)) Walk(&index);
  }
  index.MarkOutOfStep();
  return 0;
}
