// IndexFile: opening, the sharing lock and header refresh, checked page fetches, ordinal
// lookups and the full check. Changes are in index_update.cpp, building in index_build.cpp.
#include "tables/index/index_file.h"

#include <cstring>
#include <utility>

namespace rostelle {

namespace {

constexpr size_t kCachePages = 256;

}  // namespace

IndexFile::IndexFile() : cache_(kCachePages) {}

IndexFile::~IndexFile() { Close(); }

bool IndexFile::Open(const std::string& path, IndexOpenMode mode) {
  Close();
  path_ = path;
  mode_ = mode;
  bool ok = Guard("Open", [&] {
    if (int err = file_.Open(path, mode); err != 0) {
      ThrowSystemFault(kEgOpen, kIdxOpen, "Open error", err);
    }
    SharedLock lock(this);
    layout_ = PageLayout(header_.key_length);
    key_type_ = header_.key_type;
    key_text_ = header_.key_text;
  });
  if (!ok) Close();
  return ok;
}

void IndexFile::Close() {
  if (lock_depth_ > 0 && file_.is_open()) file_.Unlock();
  lock_depth_ = 0;
  file_.Close();
  cache_.Clear();
  seen_ = false;
  header_ = IndexHeader();
  layout_ = PageLayout();
}

bool IndexFile::Guard(const char* operation, const std::function<void()>& step) {
  // Whatever was cached may be half-updated after a fault; start from the file again.
  return RunGuarded(path_, operation, step, [this] {
    cache_.Clear();
    seen_ = false;
  });
}

void IndexFile::AcquireShared() {
  if (lock_depth_ > 0) {
    ++lock_depth_;
    return;
  }
  if (!file_.is_open()) ThrowFault(kEgNoOrder, kIdxOpen, "Index not open");
  file_.Lock(LockKind::kShared);
  lock_depth_ = 1;
  try {
    Refresh();
  } catch (...) {
    ReleaseShared();
    throw;
  }
}

void IndexFile::ReleaseShared() {
  if (lock_depth_ > 0 && --lock_depth_ == 0) file_.Unlock();
}

void IndexFile::Refresh() {
  uint8_t slots[2 * kHeaderSlotSize];
  if (!file_.ReadAt(0, slots, sizeof slots)) {
    ThrowCorruption(kIdxBadHeader, "file shorter than its header");
  }
  if (seen_ && std::memcmp(slots, raw_header_.data(), sizeof slots) == 0) return;  // unchanged
  IndexHeader candidate[2];
  bool valid[2] = {DecodeHeader(slots, &candidate[0]),
                   DecodeHeader(slots + kHeaderSlotSize, &candidate[1])};
  if (!valid[0] && !valid[1]) ThrowCorruption(kIdxBadHeader, "no valid header");
  int best = !valid[0] || (valid[1] && candidate[1].counter > candidate[0].counter) ? 1 : 0;
  IndexHeader& h = candidate[best];
  if (layout_.key_length != 0 && (h.key_length != layout_.key_length || h.key_type != key_type_)) {
    ThrowCorruption(kIdxBadHeader, "key length changed");
  }
  if (!seen_ || h.counter != header_.counter) {
    // Pages are written before the header that counts them, so a shorter file is damage.
    if (uint64_t(h.page_count) * kPageSize > file_.Size()) {
      ThrowCorruption(kIdxBadHeader, "file shorter than its page count");
    }
    cache_.Clear();
  }
  header_ = std::move(h);
  current_slot_ = best;
  std::memcpy(raw_header_.data(), slots, sizeof slots);
  seen_ = true;
}

std::shared_ptr<const Page> IndexFile::Fetch(uint32_t id, int level, uint64_t entries) {
  if (id == 0 || id >= header_.page_count) {
    ThrowCorruption(kIdxBadPage, "page number " + std::to_string(id) + " out of range");
  }
  std::shared_ptr<const Page> page = cache_.Find(id);
  if (!page) {
    auto fresh = std::make_shared<Page>();
    file_.ReadPage(id, fresh.get());
    if (!PageChecksumOk(*fresh)) {
      ThrowCorruption(kIdxBadPage, "checksum of page " + std::to_string(id));
    }
    page = std::move(fresh);
  }
  PageKind kind = level == 0 ? PageKind::kLeaf : PageKind::kInner;
  int n = ItemCount(*page);
  if (KindOf(*page) != kind || LevelOf(*page) != level || n < 1 || n > layout_.Capacity(kind)) {
    ThrowCorruption(kIdxBadPage, "structure of page " + std::to_string(id));
  }
  uint64_t total = uint64_t(n);
  if (kind == PageKind::kInner) {
    const int L = layout_.key_length;
    total = 0;
    for (int i = 0; i < n; ++i) {
      const uint8_t* item = Item(*page, i, layout_.inner_item);
      uint32_t child = ItemChild(item, L);
      uint32_t count = ItemEntries(item, L);
      if (child == 0 || child >= header_.page_count || count == 0) {
        ThrowCorruption(kIdxBadPage, "child of page " + std::to_string(id));
      }
      total += count;
    }
  }
  if (total != entries) ThrowCorruption(kIdxBadPage, "entry count of page " + std::to_string(id));
  cache_.Put(id, page);
  return page;
}

void IndexFile::CheckKeyLength(std::string_view key) const {
  if (key.size() != size_t(layout_.key_length)) {
    ThrowFault(kEgDataWidth, kIdxBadArgument, "Key length differs from the index");
  }
}

uint64_t IndexFile::size() {
  uint64_t entries = 0;
  Guard("Size", [&] {
    SharedLock lock(this);
    entries = header_.entries;
  });
  return entries;
}

uint64_t IndexFile::OrdinalOf(std::string_view key, uint32_t recno) {
  uint64_t ordinal = 0;
  Guard("OrdinalOf", [&] {
    SharedLock lock(this);
    CheckKeyLength(key);
    ordinal = OrdinalLocked(key, recno);
  });
  return ordinal;
}

uint64_t IndexFile::OrdinalLocked(std::string_view key, uint32_t recno) {
  const int L = layout_.key_length;
  uint64_t before = 0;
  uint32_t id = header_.root;
  uint64_t entries = header_.entries;
  for (int level = header_.height - 1; level >= 0; --level) {
    std::shared_ptr<const Page> page = Fetch(id, level, entries);
    if (level == 0) return before + LeafLowerBound(*page, layout_, key, recno) + 1;
    int child = ChildIndex(*page, layout_, key, recno);
    for (int i = 0; i < child; ++i) before += ItemEntries(Item(*page, i, layout_.inner_item), L);
    const uint8_t* item = Item(*page, child, layout_.inner_item);
    id = ItemChild(item, L);
    entries = ItemEntries(item, L);
  }
  return 1;  // empty index
}

bool IndexFile::Verify() {
  return Guard("Verify", [&] {
    SharedLock lock(this);
    uint64_t visited = 0;
    if (header_.height > 0) {
      VerifyNode(header_.root, header_.height - 1, header_.entries, nullptr, nullptr, &visited);
    }
    if (visited != header_.entries) ThrowCorruption(kIdxBadPage, "entry count of the tree");
  });
}

void IndexFile::VerifyNode(uint32_t id, int level, uint64_t entries, const IndexEntry* low,
                           const IndexEntry* high, uint64_t* visited) {
  const int L = layout_.key_length;
  std::shared_ptr<const Page> page = Fetch(id, level, entries);
  const int n = ItemCount(*page);
  const int size = level == 0 ? layout_.leaf_item : layout_.inner_item;
  auto entry_at = [&](int i) {
    const uint8_t* item = Item(*page, i, size);
    return IndexEntry{std::string(ItemKey(item, L)), ItemRecno(item, L)};
  };
  auto fail = [&] { ThrowCorruption(kIdxBadPage, "order in page " + std::to_string(id)); };
  if (level == 0) {
    IndexEntry previous;
    for (int i = 0; i < n; ++i) {
      IndexEntry e = entry_at(i);
      if ((i > 0 && !(previous < e)) || (low && e < *low) || (high && !(e < *high))) fail();
      previous = std::move(e);
    }
    *visited += uint64_t(n);
    return;
  }
  std::vector<IndexEntry> bounds;
  bounds.reserve(n);
  for (int i = 0; i < n; ++i) bounds.push_back(entry_at(i));
  for (int i = 1; i < n; ++i) {
    if ((low && bounds[i] < *low) || (high && !(bounds[i] < *high))) fail();
  }
  for (int i = 0; i < n; ++i) {
    const uint8_t* item = Item(*page, i, size);
    VerifyNode(ItemChild(item, L), level - 1, ItemEntries(item, L), i == 0 ? low : &bounds[i],
               i + 1 < n ? &bounds[i + 1] : high, visited);
  }
}

IndexFile::ReadScope::ReadScope(IndexFile* index) : index_(index) {
  held_ = index_->Guard("Lock", [&] { index_->AcquireShared(); });
}

IndexFile::ReadScope::~ReadScope() {
  if (held_) index_->ReleaseShared();
}

}  // namespace rostelle
