// Building an index file bottom up from sorted entries: leaves first, then each inner level,
// into a temporary file beside the target that replaces it only when complete.
#include "tables/index/index_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rostelle {

namespace {

constexpr int kWriteBatchPages = 64;

// The first entry of a written page, its number and the entries under it.
struct Node {
  std::string_view key;
  uint32_t recno;
  uint32_t id;
  uint64_t entries;
};

// Appends pages to the file in page-number order, a batch at a time.
class PageWriter {
 public:
  explicit PageWriter(const PageFile* file) : file_(file) { batch_.reserve(kWriteBatchPages); }
  uint32_t next_id() const { return next_id_; }
  uint32_t Append(Page* page) {
    SealPage(page);
    batch_.push_back(*page);
    uint32_t id = next_id_++;
    if (batch_.size() == kWriteBatchPages) Flush();
    return id;
  }
  void Flush() {
    if (batch_.empty()) return;
    uint32_t first = next_id_ - uint32_t(batch_.size());
    file_->WriteAt(uint64_t(first) * kPageSize, batch_.data(), batch_.size() * kPageSize);
    batch_.clear();
  }

 private:
  const PageFile* file_;
  std::vector<Page> batch_;
  uint32_t next_id_ = 1;
};

// Splits `count` items into pages of at most `fill` items, spread evenly.
size_t PagesFor(size_t count, int fill) { return (count + size_t(fill) - 1) / size_t(fill); }

// Removes the temporary file unless it was renamed into place.
class TemporaryPath {
 public:
  explicit TemporaryPath(std::string path) : path_(std::move(path)) {}
  ~TemporaryPath() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

void WriteTree(const PageFile& file, const PageLayout& layout, std::string_view key_text,
               KeyType key_type, const std::vector<IndexEntry>& sorted) {
  const int L = layout.key_length;
  PageWriter writer(&file);
  // Full leaves keep the file within the per-record disk-space estimates of the callers
  // (about 72 bytes an entry for a 67-byte key); inner pages keep a tenth free for splits.
  const int leaf_fill = layout.leaf_capacity;
  const int inner_fill = std::max(2, layout.inner_capacity - layout.inner_capacity / 10);

  std::vector<Node> level_nodes;
  size_t pages = PagesFor(sorted.size(), leaf_fill);
  level_nodes.reserve(pages);
  for (size_t p = 0; p < pages; ++p) {
    size_t begin = sorted.size() * p / pages, end = sorted.size() * (p + 1) / pages;
    Page page;
    SetPageHeader(&page, PageKind::kLeaf, 0, int(end - begin));
    uint8_t* out = &page.bytes[kPageHeaderSize];
    for (size_t i = begin; i < end; ++i, out += layout.leaf_item) {
      std::memcpy(out, sorted[i].key.data(), size_t(L));
      Put32(out + L, sorted[i].recno);
    }
    uint32_t id = writer.Append(&page);
    level_nodes.push_back({sorted[begin].key, sorted[begin].recno, id, end - begin});
  }
  int height = level_nodes.empty() ? 0 : 1;
  while (level_nodes.size() > 1) {
    std::vector<Node> upper;
    pages = PagesFor(level_nodes.size(), inner_fill);
    for (size_t p = 0; p < pages; ++p) {
      size_t begin = level_nodes.size() * p / pages, end = level_nodes.size() * (p + 1) / pages;
      Page page;
      SetPageHeader(&page, PageKind::kInner, height, int(end - begin));
      uint8_t* out = &page.bytes[kPageHeaderSize];
      uint64_t entries = 0;
      for (size_t i = begin; i < end; ++i, out += layout.inner_item) {
        const Node& child = level_nodes[i];
        std::memcpy(out, child.key.data(), size_t(L));
        Put32(out + L, child.recno);
        Put32(out + L + 4, child.id);
        Put32(out + L + 8, uint32_t(child.entries));
        entries += child.entries;
      }
      uint32_t id = writer.Append(&page);
      upper.push_back({level_nodes[begin].key, level_nodes[begin].recno, id, entries});
    }
    level_nodes = std::move(upper);
    ++height;
  }
  writer.Flush();

  IndexHeader header;
  header.key_type = key_type;
  header.key_length = L;
  header.counter = 1;
  header.root = level_nodes.empty() ? 0 : level_nodes[0].id;
  header.height = height;
  header.entries = sorted.size();
  header.page_count = writer.next_id();
  header.key_text = std::string(key_text);
  Page first;  // both slots; slot 1 stays zero (invalid) until the first change
  EncodeHeader(header, first.bytes.data());
  file.WriteAt(0, first.bytes.data(), kPageSize);
}

enum class OrderCheck { kCheck, kTrusted };

bool CreateFile(const std::string& path, int key_length, std::string_view key_text,
                const std::vector<IndexEntry>& sorted, KeyType key_type, OrderCheck check) {
  return RunGuarded(path, "Create", [&] {
    if (key_length < 1 || key_length > kMaxKeyLength || key_text.size() > kMaxKeyTextLength) {
      ThrowFault(kEgArg, kIdxBadArgument, "Key length or key text too long");
    }
    if (sorted.size() >= UINT32_MAX) ThrowFault(kEgLimit, kIdxCreate, "Too many entries");
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (sorted[i].key.size() != size_t(key_length)) {
        ThrowFault(kEgDataWidth, kIdxBadArgument, "Key length differs from the index");
      }
      if (check == OrderCheck::kCheck && i > 0 && !(sorted[i - 1] < sorted[i])) {
        ThrowFault(kEgArg, kIdxBadArgument, "Entries not in ascending order");
      }
    }
    PageFile file;
    std::string temp_name;
    for (int attempt = 0;; ++attempt) {
      temp_name = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
      int err = file.CreateExclusive(temp_name);
      if (err == 0) break;
      if (err != EEXIST || attempt == 99) {
        ThrowSystemFault(kEgCreate, kIdxCreate, "Create error", err);
      }
    }
    TemporaryPath temp(temp_name);
    WriteTree(file, PageLayout(key_length), key_text, key_type, sorted);
    file.Close();
    if (::rename(temp.path().c_str(), path.c_str()) != 0) {
      ThrowSystemFault(kEgCreate, kIdxCreate, "Create error", errno);
    }
    temp.Release();
  });
}

}  // namespace

bool IndexFile::Create(const std::string& path, int key_length, std::string_view key_text,
                       const std::vector<IndexEntry>& sorted, KeyType key_type) {
  return CreateFile(path, key_length, key_text, sorted, key_type, OrderCheck::kCheck);
}

bool BuildIndex(const std::string& path, int key_length, std::string_view key_text,
                std::vector<IndexEntry>&& entries, KeyType key_type) {
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  return CreateFile(path, key_length, key_text, entries, key_type, OrderCheck::kTrusted);
}

}  // namespace rostelle
