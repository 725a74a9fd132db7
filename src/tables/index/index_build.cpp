// Building index files bottom up from sorted entries (leaves first, then each inner level):
// new files under a temporary name linked into place only where no file is, and rebuilds of an
// open file in place, copy-on-write, so that other handles on it see the new tree.
#include "tables/index/index_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tables/file_io.h"
#include "tables/index/sorted_runs.h"
#include "tables/temp_file.h"

namespace rostelle {

namespace {

// Pages per pwrite while writing a tree: 4 MB, large sequential writes.
constexpr size_t kWriteBatchPages = 1024;

// The first entry of a written page, its number and the entries under it.
struct Node {
  std::string key;
  uint32_t recno;
  uint32_t id;
  uint64_t entries;
};

// What a tree's pages are for: written to the file, or compared with what the file holds there.
enum class PageSink { kWrite, kCompare };

// Appends pages to the file in page-number order, a batch at a time: each page is filled in
// place (Next), then sealed and counted (Append). Comparing, nothing is written; differs() is
// set at the first page the file holds otherwise (or does not hold).
class PageWriter {
 public:
  PageWriter(const PageFile* file, uint32_t first_id, PageSink sink)
      : file_(file), sink_(sink), batch_(kWriteBatchPages), next_id_(first_id) {
    if (sink_ == PageSink::kCompare) held_.resize(kWriteBatchPages);
  }
  bool differs() const { return differs_; }
  Page* Next() {
    Page* page = &batch_[filled_];
    page->bytes.fill(0);
    return page;
  }
  uint32_t Append() {
    SealPage(&batch_[filled_]);
    ++filled_;
    uint32_t id = next_id_++;
    if (filled_ == batch_.size()) Flush();
    return id;
  }
  void Flush() {
    if (filled_ == 0) return;
    const uint32_t first = next_id_ - uint32_t(filled_);
    const uint64_t offset = uint64_t(first) * kPageSize;
    if (sink_ == PageSink::kWrite) {
      file_->WriteAt(offset, batch_.data(), filled_ * kPageSize);
    } else if (!differs_) {
      differs_ = !file_->ReadAt(offset, held_.data(), filled_ * kPageSize) ||
                 std::memcmp(held_.data(), batch_.data(), filled_ * kPageSize) != 0;
    }
    filled_ = 0;
  }

 private:
  const PageFile* file_;
  PageSink sink_;
  std::vector<Page> batch_;
  std::vector<Page> held_;  // comparing: the file's pages of the batch
  size_t filled_ = 0;
  uint32_t next_id_;
  bool differs_ = false;
};

// Splits `count` items into pages of at most `fill` items, spread evenly.
size_t PagesFor(size_t count, int fill) { return (count + size_t(fill) - 1) / size_t(fill); }

// Full leaves keep the file within the per-record disk-space estimates of the callers
// (about 72 bytes an entry for a 67-byte key); inner pages keep a tenth free for splits.
int LeafFill(const PageLayout& layout) { return layout.leaf_capacity; }
int InnerFill(const PageLayout& layout) {
  return std::max(2, layout.inner_capacity - layout.inner_capacity / 10);
}

// The number of pages WriteTree writes for `count` entries.
uint32_t TreePages(size_t count, const PageLayout& layout) {
  size_t level = PagesFor(count, LeafFill(layout));
  size_t total = level;
  while (level > 1) {
    level = PagesFor(level, InnerFill(layout));
    total += level;
  }
  return uint32_t(total);
}

struct TreeShape {
  uint32_t root = 0;
  int height = 0;
};

// Writes the tree of `sorted` to pages first_id, first_id + 1, ... (TreePages of them). Leaf
// items are the rows of `sorted` as they are; pages go out in batches of kWriteBatchPages.
// With kCompare nothing is written: *same tells whether the file holds exactly those pages
// there already (the shape returned is then the tree's; otherwise it means nothing).
TreeShape WriteTree(const PageFile& file, const PageLayout& layout, SortedRows& sorted,
                    uint32_t first_id, PageSink sink = PageSink::kWrite, bool* same = nullptr) {
  const int L = layout.key_length;
  sorted.Rewind();
  PageWriter writer(&file, first_id, sink);
  const int leaf_fill = LeafFill(layout);
  const int inner_fill = InnerFill(layout);

  std::vector<Node> level_nodes;
  size_t pages = PagesFor(sorted.size(), leaf_fill);
  level_nodes.reserve(pages);
  for (size_t p = 0; p < pages && !writer.differs(); ++p) {
    size_t begin = sorted.size() * p / pages, end = sorted.size() * (p + 1) / pages;
    Page* page = writer.Next();
    SetPageHeader(page, PageKind::kLeaf, 0, int(end - begin));
    const uint8_t* items = &page->bytes[kPageHeaderSize];
    if (!sorted.Read(end - begin, &page->bytes[kPageHeaderSize])) {
      ThrowSystemFault(kEgRead, kIdxRead, "Read error", errno);
    }
    Node node{std::string(reinterpret_cast<const char*>(items), size_t(L)), Get32(items + L), 0,
              end - begin};
    node.id = writer.Append();
    level_nodes.push_back(std::move(node));
  }
  int height = level_nodes.empty() ? 0 : 1;
  while (level_nodes.size() > 1 && !writer.differs()) {
    std::vector<Node> upper;
    pages = PagesFor(level_nodes.size(), inner_fill);
    for (size_t p = 0; p < pages; ++p) {
      size_t begin = level_nodes.size() * p / pages, end = level_nodes.size() * (p + 1) / pages;
      Page* page = writer.Next();
      SetPageHeader(page, PageKind::kInner, height, int(end - begin));
      uint8_t* out = &page->bytes[kPageHeaderSize];
      uint64_t entries = 0;
      for (size_t i = begin; i < end; ++i, out += layout.inner_item) {
        const Node& child = level_nodes[i];
        std::memcpy(out, child.key.data(), size_t(L));
        Put32(out + L, child.recno);
        Put32(out + L + 4, child.id);
        Put32(out + L + 8, uint32_t(child.entries));
        entries += child.entries;
      }
      uint32_t id = writer.Append();
      upper.push_back({level_nodes[begin].key, level_nodes[begin].recno, id, entries});
    }
    level_nodes = std::move(upper);
    ++height;
  }
  writer.Flush();
  if (same != nullptr) *same = !writer.differs();
  TreeShape shape;
  shape.root = level_nodes.empty() ? 0 : level_nodes[0].id;
  shape.height = height;
  return shape;
}

// The header of a freshly written tree of `count` entries occupying pages 1..page_count-1.
IndexHeader TreeHeader(const PageLayout& layout, std::string_view key_text, KeyType key_type,
                       size_t count, const TreeShape& shape, uint32_t page_count,
                       const TableStamp& stamp) {
  IndexHeader header;
  header.key_type = key_type;
  header.key_length = layout.key_length;
  header.root = shape.root;
  header.height = shape.height;
  header.entries = count;
  header.page_count = page_count;
  header.key_text = std::string(key_text);
  header.covered = stamp;
  return header;
}

// Writes page 0 with `header` in slot 0 and slot 1 empty (invalid until the first change).
void WriteFirstHeader(const PageFile& file, const IndexHeader& header) {
  Page first;
  EncodeHeader(header, first.bytes.data());
  file.WriteAt(0, first.bytes.data(), kPageSize);
}

enum class OrderCheck { kStrict, kAny };

void CheckKeyAndText(int key_length, std::string_view key_text) {
  if (key_length < 1 || key_length > kMaxKeyLength || key_text.size() > kMaxKeyTextLength) {
    ThrowFault(kEgArg, kIdxBadArgument, "Key length or key text too long");
  }
}

// The checks of a caller's key and entries; with kStrict the entries must ascend strictly.
void CheckBuildInput(int key_length, std::string_view key_text,
                     const std::vector<IndexEntry>& entries, OrderCheck check) {
  CheckKeyAndText(key_length, key_text);
  if (entries.size() >= UINT32_MAX) ThrowFault(kEgLimit, kIdxCreate, "Too many entries");
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].key.size() != size_t(key_length)) {
      ThrowFault(kEgDataWidth, kIdxBadArgument, "Key length differs from the index");
    }
    if (check == OrderCheck::kStrict && i > 0 && !(entries[i - 1] < entries[i])) {
      ThrowFault(kEgArg, kIdxBadArgument, "Entries not in ascending order");
    }
  }
}

// The same for rows read in order from anywhere (their order is the reader's promise). When
// they are the rows of `flat`, those must be sorted (strictly ascending).
void CheckBuildInput(int key_length, std::string_view key_text, const SortedRows& sorted,
                     const FlatEntries* flat) {
  CheckKeyAndText(key_length, key_text);
  if (sorted.key_length() != key_length) {
    ThrowFault(kEgDataWidth, kIdxBadArgument, "Key length differs from the index");
  }
  if (sorted.size() >= UINT32_MAX) ThrowFault(kEgLimit, kIdxCreate, "Too many entries");
  if (flat != nullptr && !flat->sorted() && !flat->StrictlyAscending()) {
    ThrowFault(kEgArg, kIdxBadArgument, "Entries not in ascending order");
  }
}

FlatEntries FlatCopy(int key_length, const std::vector<IndexEntry>& entries) {
  FlatEntries flat(key_length);
  flat.Reserve(entries.size());
  for (const IndexEntry& e : entries) flat.Add(e.key, e.recno);
  return flat;
}

// Makes the names in the directory of `path` durable.
void SyncIndexDirectory(const std::string& path) {
  if (!SyncDirectory(path)) ThrowSystemFault(kEgCreate, kIdxCreate, "Create error", errno);
}

// Gives the file open at `fd` (made under `temp`) the name `path` unless a file (or link) is
// there. Returns false when one is. The link is made from the descriptor, so whatever the
// temporary name has come to hold meanwhile, the file at `path` is the one written.
bool LinkIntoPlace(TempFile* temp, int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  int err = errno;
  if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK || err == ENOENT) {
    // No hard links here (or no /proc): an exclusive rename does the same.
    if (::renameat2(AT_FDCWD, temp->path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) ==
        0) {
      temp->Keep();
      return true;
    }
    err = errno;
  }
  if (err == EEXIST && IsForeignLink(path)) {
    // A link another user planted: the new file takes the name; the link's target is left
    // alone.
    if (::rename(temp->path().c_str(), path.c_str()) == 0) {
      temp->Keep();
      return true;
    }
    err = errno;
  }
  if (err == EEXIST) return false;
  ThrowSystemFault(kEgCreate, kIdxCreate, "Create error", err);
}

// IndexFile::Create from rows read in order; `flat`, when they are its rows, is checked for
// order too.
bool CreateFromRows(const std::string& path, int key_length, std::string_view key_text,
                    SortedRows& sorted, const FlatEntries* flat, KeyType key_type,
                    const TableStamp& stamp, const std::string& like_path, bool* exists) {
  *exists = false;
  return RunGuarded(path, "Create", [&] {
    CheckBuildInput(key_length, key_text, sorted, flat);
    struct stat like = {};
    if (!like_path.empty() && ::stat(like_path.c_str(), &like) != 0) {
      ThrowSystemFault(kEgCreate, kIdxCreate, "Create error", errno);
    }
    const unsigned mode = like_path.empty() ? 0666u : unsigned(like.st_mode & 0777);
    PageFile file;
    std::string temp_name;
    for (int attempt = 0;; ++attempt) {
      temp_name = TemporaryIndexName(path, attempt);
      int err = file.CreateExclusive(temp_name, mode);
      if (err == 0) break;
      if (err != EEXIST || attempt == 99) {
        ThrowSystemFault(kEgCreate, kIdxCreate, "Create error", err);
      }
    }
    // Removed on every way out unless moved into place, and only while the name still is
    // this file (not one put there since).
    TempFile temp = TempFile::ForOpenFile(file.fd(), temp_name);
    if (!like_path.empty()) {
      // The table's group where the owner may give it; then its permission bits exactly (the
      // umask applied at creation, and a change of group may clear bits).
      if (::fchown(file.fd(), uid_t(-1), like.st_gid) != 0) {
        // Not a member of that group: the file keeps the directory's default group.
      }
      if (::fchmod(file.fd(), mode_t(mode)) != 0) {
        ThrowSystemFault(kEgCreate, kIdxCreate, "Create error", errno);
      }
    }
    const PageLayout layout(key_length);
    TreeShape shape = WriteTree(file, layout, sorted, 1);
    IndexHeader header = TreeHeader(layout, key_text, key_type, sorted.size(), shape,
                                    1 + TreePages(sorted.size(), layout), stamp);
    header.counter = 1;
    WriteFirstHeader(file, header);
    file.Sync();
    const bool linked = LinkIntoPlace(&temp, file.fd(), path);
    file.Close();
    if (!linked) {
      *exists = true;
      return;
    }
    temp.Unlink();
    SyncIndexDirectory(path);
  }) && !*exists;
}

// Writes `sorted` to `path` with a zero stamp: a new file when there is none, else the file
// there rebuilt in place. Reports failures.
bool CreateOrRebuild(const std::string& path, int key_length, std::string_view key_text,
                     const FlatEntries& sorted, KeyType key_type) {
  // A file that vanishes between the two steps is created again, a few times at most.
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool exists = false;
    if (IndexFile::Create(path, key_length, key_text, sorted, key_type, TableStamp(), "",
                          &exists)) {
      return true;
    }
    if (!exists) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) continue;
    IndexFile index;
    if (!index.OpenForRebuild(path)) return false;
    return index.Rebuild(key_length, key_text, key_type, sorted, TableStamp());
  }
  return false;
}

}  // namespace

bool IndexFile::Create(const std::string& path, int key_length, std::string_view key_text,
                       const std::vector<IndexEntry>& sorted, KeyType key_type,
                       const TableStamp& stamp, const std::string& like_path, bool* exists) {
  *exists = false;
  FlatEntries flat(1);
  if (!RunGuarded(path, "Create", [&] {
        CheckBuildInput(key_length, key_text, sorted, OrderCheck::kStrict);
        flat = FlatCopy(key_length, sorted);
        flat.Sort();  // ascending already: only checked
      })) {
    return false;
  }
  return Create(path, key_length, key_text, flat, key_type, stamp, like_path, exists);
}

bool IndexFile::Create(const std::string& path, int key_length, std::string_view key_text,
                       const FlatEntries& sorted, KeyType key_type, const TableStamp& stamp,
                       const std::string& like_path, bool* exists) {
  FlatRows rows(sorted);
  return CreateFromRows(path, key_length, key_text, rows, &sorted, key_type, stamp, like_path,
                        exists);
}

bool IndexFile::Create(const std::string& path, int key_length, std::string_view key_text,
                       SortedRows& sorted, KeyType key_type, const TableStamp& stamp,
                       const std::string& like_path, bool* exists) {
  return CreateFromRows(path, key_length, key_text, sorted, nullptr, key_type, stamp, like_path,
                        exists);
}

bool IndexFile::Create(const std::string& path, int key_length, std::string_view key_text,
                       const std::vector<IndexEntry>& sorted, KeyType key_type) {
  FlatEntries flat(1);
  if (!RunGuarded(path, "Create", [&] {
        CheckBuildInput(key_length, key_text, sorted, OrderCheck::kStrict);
        flat = FlatCopy(key_length, sorted);
        flat.Sort();
      })) {
    return false;
  }
  return CreateOrRebuild(path, key_length, key_text, flat, key_type);
}

bool BuildIndex(const std::string& path, int key_length, std::string_view key_text,
                std::vector<IndexEntry>&& entries, KeyType key_type) {
  FlatEntries flat(1);
  if (!RunGuarded(path, "Create", [&] {
        CheckBuildInput(key_length, key_text, entries, OrderCheck::kAny);
        flat = FlatCopy(key_length, entries);
        std::vector<IndexEntry>().swap(entries);
        flat.Sort();
      })) {
    return false;
  }
  return CreateOrRebuild(path, key_length, key_text, flat, key_type);
}

bool IndexFile::Rebuild(int key_length, std::string_view key_text, KeyType key_type,
                        std::vector<IndexEntry>&& entries, const TableStamp& stamp) {
  return Guard("Rebuild", [&] {
    CheckBuildInput(key_length, key_text, entries, OrderCheck::kAny);
    FlatEntries flat = FlatCopy(key_length, entries);
    std::vector<IndexEntry>().swap(entries);
    flat.Sort();
    FlatRows rows(flat);
    ExclusiveLock lock(this, HeaderRead::kSkip);
    RebuildLocked(PageLayout(key_length), key_text, key_type, rows, stamp);
  });
}

bool IndexFile::Rebuild(int key_length, std::string_view key_text, KeyType key_type,
                        const FlatEntries& sorted, const TableStamp& stamp) {
  FlatRows rows(sorted);
  return RebuildFromRows(key_length, key_text, key_type, rows, &sorted, stamp);
}

bool IndexFile::Rebuild(int key_length, std::string_view key_text, KeyType key_type,
                        SortedRows& sorted, const TableStamp& stamp) {
  return RebuildFromRows(key_length, key_text, key_type, sorted, nullptr, stamp);
}

bool IndexFile::RebuildFromRows(int key_length, std::string_view key_text, KeyType key_type,
                                SortedRows& sorted, const FlatEntries* flat,
                                const TableStamp& stamp) {
  return Guard("Rebuild", [&] {
    CheckBuildInput(key_length, key_text, sorted, flat);
    ExclusiveLock lock(this, HeaderRead::kSkip);
    RebuildLocked(PageLayout(key_length), key_text, key_type, sorted, stamp);
  });
}

// The order of the writes keeps two promises. A process killed at any write leaves a file whose
// current header reaches a whole tree, old or new: no page the current header reaches is ever
// written, and the page cache shows every write to other processes in the order it was made.
// After a power cut, where the disk may keep writes in any order between two syncs, the same
// holds because each of these orderings is fenced by one fdatasync:
//   S1  the tree written past the old pages is on disk before the header that reaches it;
//   S2  that header is on disk before the old tree's pages are overwritten;
//   S3  the tree written again from page 1 is on disk before the header that reaches it;
//   S4  that header is on disk before the truncation drops the pages the previous one reaches.
// S2 and S4 flush one page each; S1 and S3 the trees, which have to reach the disk anyway. The
// truncation needs no sync for the ordering (a file whose truncation a power cut loses is only
// longer, by pages nothing reaches); the last sync makes the finished rebuild durable. Where no header reaches the pages the tree is written to (a file
// without a valid header, an empty old tree), the tree is written once, at page 1; an empty new
// tree needs no pages and is committed directly; a file holding the new tree's pages already
// gets only the new header.
void IndexFile::RebuildLocked(const PageLayout& layout, std::string_view key_text,
                              KeyType key_type, SortedRows& sorted,
                              const TableStamp& stamp) {
  // The header as the file has it now, whatever the state of the tree behind it.
  uint8_t slots[2 * kHeaderSlotSize] = {};
  uint64_t length = file_.Size();
  if (length > 0) file_.ReadAt(0, slots, size_t(std::min<uint64_t>(length, sizeof slots)));
  IndexHeader candidate[2];
  bool valid[2] = {DecodeHeader(slots, &candidate[0]),
                   DecodeHeader(slots + kHeaderSlotSize, &candidate[1])};
  int best = -1;
  if (valid[0] || valid[1]) {
    best = !valid[0] || (valid[1] && candidate[1].counter > candidate[0].counter) ? 1 : 0;
  }
  Forget();
  const uint32_t pages = TreePages(sorted.size(), layout);
  const uint32_t compact = pages + 1;
  IndexHeader next;
  if (best < 0) {
    // Nothing readable to keep: the tree goes to page 1 directly, then a header whose counter
    // is above anything either slot held, with the other slot cleared.
    TreeShape shape = WriteTree(file_, layout, sorted, 1);
    if (pages > 0) file_.Sync();
    next = TreeHeader(layout, key_text, key_type, sorted.size(), shape, compact, stamp);
    next.counter = std::max(Get64(slots + 16), Get64(slots + kHeaderSlotSize + 16)) + 1;
    WriteFirstHeader(file_, next);
  } else {
    header_ = candidate[best];
    current_slot_ = best;
    const uint32_t old_pages = header_.page_count;
    // A file that holds this very tree from page 1 on already (rebuilt again over the same
    // records) needs only the new header: no page is written.
    bool same = false;
    TreeShape held;
    if (old_pages >= compact && pages > 0) {
      held = WriteTree(file_, layout, sorted, 1, PageSink::kCompare, &same);
    }
    if (same) {
      next = TreeHeader(layout, key_text, key_type, sorted.size(), held, compact, stamp);
      next.counter = header_.counter + 1;
      WriteHeaderSlot(next);
    } else {
      RebuildTwice(layout, key_text, key_type, sorted, stamp);
    }
  }
  if (file_.Size() > uint64_t(compact) * kPageSize) {
    file_.Sync();  // S4
    file_.Truncate(uint64_t(compact) * kPageSize);
  }
  file_.Sync();  // the rebuild is on disk when it returns
  Refresh();
}

void IndexFile::RebuildTwice(const PageLayout& layout, std::string_view key_text,
                             KeyType key_type, SortedRows& sorted,
                             const TableStamp& stamp) {
  const uint32_t pages = TreePages(sorted.size(), layout);
  const uint32_t compact = pages + 1;
  const uint32_t old_pages = header_.page_count;
  IndexHeader next;
  if (old_pages > 1 && pages > 0) {
    // The current tree stays untouched until the header points past it: the new one goes
    // after the page count (and after where its second copy will end), is committed, ...
    const uint32_t start = std::max(old_pages, compact);
    if (uint64_t(start) + pages > UINT32_MAX) ThrowFault(kEgLimit, kIdxWrite, "Index file full");
    TreeShape shape = WriteTree(file_, layout, sorted, start);
    file_.Sync();  // S1
    next = TreeHeader(layout, key_text, key_type, sorted.size(), shape, start + pages, stamp);
    next.counter = header_.counter + 1;
    WriteHeaderSlot(next);
    file_.Sync();  // S2
  }
  // ... and is written again from page 1, which nothing reaches now.
  TreeShape shape = WriteTree(file_, layout, sorted, 1);
  if (pages > 0) file_.Sync();  // S3
  next = TreeHeader(layout, key_text, key_type, sorted.size(), shape, compact, stamp);
  next.counter = header_.counter + 1;
  WriteHeaderSlot(next);
}

}  // namespace rostelle
