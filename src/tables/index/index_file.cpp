// IndexFile: opening, the sharing lock and header refresh, checked page fetches, ordinal
// lookups and the full check. Changes are in index_update.cpp, building in index_build.cpp.
#include "tables/index/index_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "tables/file_io.h"

namespace rostelle {

namespace {

constexpr size_t kCachePages = 1024;  // 4 MB a file: the upper pages and a good part of the leaves

}  // namespace

IndexFile::IndexFile() : cache_(kCachePages) {}

IndexFile::~IndexFile() { Close(); }

bool IndexFile::Open(const std::string& path, IndexOpenMode mode) {
  return OpenAs(path, mode, OpenKind::kReport) == OpenResult::kOpened;
}

IndexFile::OpenResult IndexFile::TryOpen(const std::string& path, IndexOpenMode mode) {
  return OpenAs(path, mode, OpenKind::kQuiet);
}

bool IndexFile::OpenForRebuild(const std::string& path) {
  return OpenAs(path, IndexOpenMode::kReadWrite, OpenKind::kForRebuild) == OpenResult::kOpened;
}

IndexFile::OpenResult IndexFile::OpenAs(const std::string& path, IndexOpenMode mode,
                                        OpenKind kind) {
  Close();
  path_ = path;
  mode_ = mode;
  OpenResult result = OpenResult::kFailed;
  bool ok = Guard("Open", [&] {
    if (int err = file_.Open(path, mode); err != 0) {
      // A link another user planted at the name is no index file of this table: one is built
      // in its place (Create renames over the link, never writes through it).
      if ((err == ENOENT || (err == ELOOP && IsForeignLink(path))) && kind == OpenKind::kQuiet) {
        result = OpenResult::kMissing;
        return;
      }
      ThrowSystemFault(kEgOpen, kIdxOpen, "Open error", err);
    }
    if (kind != OpenKind::kReport) {
      file_.Lock(LockKind::kShared);
      bool usable = false;
      try {
        usable = HasUsableHeader();
      } catch (...) {
        file_.Unlock();
        throw;
      }
      file_.Unlock();
      if (!usable) {
        result = kind == OpenKind::kQuiet ? OpenResult::kUnusable : OpenResult::kOpened;
        return;
      }
    }
    try {
      SharedLock lock(this);  // reads the header and takes its key
    } catch (const IndexFault& fault) {
      // Damage behind a valid header is what a rebuild is for.
      if (kind != OpenKind::kForRebuild || fault.record.gen_code != kEgCorruption) throw;
    }
    result = OpenResult::kOpened;
  });
  if (!ok || result != OpenResult::kOpened) Close();
  return ok ? result : OpenResult::kFailed;
}

// One valid slot is enough: WriteHeaderSlot replaces one slot at a time, so an interrupted write
// can leave the other as the last good header. A file too short for both slots counts as unusable.
bool IndexFile::HasUsableHeader() const {
  uint8_t slots[2 * kHeaderSlotSize];
  if (!file_.ReadAt(0, slots, sizeof slots)) return false;
  IndexHeader ignored;
  return DecodeHeader(slots, &ignored) || DecodeHeader(slots + kHeaderSlotSize, &ignored);
}

void IndexFile::Close() {
  // A read without a lock has lock_depth_ above 0 but nothing to unlock, hence the test of
  // unlocked_. With the depth set to 0, a scope that outlives Close finds nothing to release in
  // ReleaseLock.
  if (lock_depth_ > 0 && !unlocked_ && file_.is_open()) file_.Unlock();
  lock_depth_ = 0;
  unlocked_ = false;
  exclusive_ = false;
  file_.Close();
  Forget();
  header_ = IndexHeader();
  layout_ = PageLayout();
  key_text_.clear();
}

// Leaves lock_depth_ and the lock itself alone, so this can run inside a scope. Clearing seen_
// rules out the read without a lock, and clearing current_ makes the next nested AcquireShared
// read the header again.
void IndexFile::Forget() {
  cache_.Clear();
  seen_ = false;
  current_ = false;
}

void IndexFile::AcquireShared() {
  if (lock_depth_ > 0) {
    // The header can be unread inside a held lock: a WriteScope takes the lock without reading it,
    // and Forget drops it after a fault.
    if (!current_) Refresh();
    ++lock_depth_;
    return;
  }
  if (!file_.is_open()) ThrowFault(kEgNoOrder, kIdxOpen, "Index not open");
  if (seen_ && !force_lock_) {
    // The comparison covers the raw bytes of both slots, so a commit by another handle shows here
    // whichever slot it went to. On a match header_ and the cached pages still describe the file,
    // and the depth is counted as if a lock were held.
    if (HeaderUnchanged()) {
      lock_depth_ = 1;
      exclusive_ = false;
      unlocked_ = true;
      current_ = true;
      return;
    }
  }
  // Cleared before the wait for the lock, so one request forces one read, whether or not the lock
  // is obtained.
  force_lock_ = false;
  file_.Lock(LockKind::kShared);
  lock_depth_ = 1;
  exclusive_ = false;
  unlocked_ = false;
  current_ = false;
  try {
    Refresh();
  } catch (...) {
    // The caller may be the constructor of SharedLock, whose destructor does not run after a
    // throw, so the lock has to be given back here.
    ReleaseLock();
    throw;
  }
}

// A failed or short read counts as changed, which sends the caller to the locked path, where
// Refresh reports what is wrong.
bool IndexFile::HeaderUnchanged() const {
  uint8_t slots[2 * kHeaderSlotSize];
  return file_.ReadAt(0, slots, sizeof slots) &&
         std::memcmp(slots, raw_header_.data(), sizeof slots) == 0;
}

// Turns a read without a lock into a locked one at the same lock_depth_, so the release already
// due will now unlock the file. unlocked_ is cleared after Lock has succeeded; if Lock throws,
// ReleaseLock still knows that there is nothing to unlock. The counter is saved first because
// Refresh replaces header_.
bool IndexFile::TakeReadLock() {
  const uint64_t counter = header_.counter;
  file_.Lock(LockKind::kShared);
  unlocked_ = false;
  Refresh();
  return header_.counter != counter;
}

void IndexFile::LockForRead() {
  // Pages read so far belong to the old tree: the read starts again on the new one.
  if (TakeReadLock()) throw IndexRestart{};
}

bool IndexFile::HoldReadLock() {
  if (lock_depth_ == 0 || !unlocked_) return false;
  try {
    return TakeReadLock();
  } catch (const IndexFault&) {
    // Not had in time, or a header that does not read: the caller cannot tell, so it takes
    // the file as changed; the next read reports what is wrong.
    Forget();
    return true;
  }
}

void IndexFile::AcquireExclusive() {
  if (!file_.is_open()) ThrowFault(kEgNoOrder, kIdxOpen, "Index not open");
  if (mode_ == IndexOpenMode::kReadOnly) {
    ThrowFault(kEgReadOnly, kIdxReadOnly, "Index opened read-only");
  }
  if (lock_depth_ > 0) {
    // A read that took no lock is refused here too, since it also has exclusive_ false. Letting
    // the change through would alter the tree under a reader on the same handle.
    if (!exclusive_) ThrowFault(kEgShared, kIdxLock, "Index changed while read-locked");
    ++lock_depth_;
    return;
  }
  file_.Lock(LockKind::kExclusive);
  lock_depth_ = 1;
  exclusive_ = true;
  // header_ may date from before the wait for the lock. ExclusiveLock reads it next unless told to
  // skip, and after a bare WriteScope the first operation inside does.
  current_ = false;
}

// Only the outermost release gives up the file lock. seen_, header_ and the cache survive it,
// which lets the next AcquireShared compare the header and go without a lock.
void IndexFile::ReleaseLock() {
  if (lock_depth_ > 0 && --lock_depth_ == 0) {
    if (!unlocked_) file_.Unlock();
    unlocked_ = false;
    exclusive_ = false;
    current_ = false;
  }
}

IndexFile::ExclusiveLock::ExclusiveLock(IndexFile* index, HeaderRead read) : index_(index) {
  index_->AcquireExclusive();
  // Inside a WriteScope no other handle can commit, so a header already read under this lock need
  // not be read again.
  if (read == HeaderRead::kSkip || index_->current_) return;
  try {
    index_->Refresh();
  } catch (...) {
    index_->ReleaseLock();
    throw;
  }
}

IndexFile::ExclusiveLock::~ExclusiveLock() { index_->ReleaseLock(); }

namespace {

// Whether `next` is `previous` with only the coverage stamp changed, in exactly one commit: no
// page was written in between, so the cached pages still hold.
bool OnlyStampChanged(const IndexHeader& previous, const IndexHeader& next) {
  // The step of exactly one matters: going from counter 7 to 8 shows the single commit in between,
  // while 9 hides one that may have rewritten pages and still ended with the same root and counts.
  return next.counter == previous.counter + 1 && next.root == previous.root &&
         next.height == previous.height && next.entries == previous.entries &&
         next.page_count == previous.page_count && next.free_head == previous.free_head &&
         next.key_length == previous.key_length && next.key_type == previous.key_type;
}

}  // namespace

void IndexFile::Refresh() {
  uint8_t slots[2 * kHeaderSlotSize];
  if (!file_.ReadAt(0, slots, sizeof slots)) {
    ThrowCorruption(kIdxBadHeader, "file shorter than its header");
  }
  if (seen_ && std::memcmp(slots, raw_header_.data(), sizeof slots) == 0) {  // unchanged
    current_ = true;
    return;
  }
  IndexHeader candidate[2];
  bool valid[2] = {DecodeHeader(slots, &candidate[0]),
                   DecodeHeader(slots + kHeaderSlotSize, &candidate[1])};
  if (!valid[0] && !valid[1]) ThrowCorruption(kIdxBadHeader, "no valid header");
  // The valid slot with the higher counter wins: with counters 7 and 8 slot 1 is taken, but if
  // slot 1 fails to decode, slot 0 with 7 is. Equal counters give slot 0.
  int best = !valid[0] || (valid[1] && candidate[1].counter > candidate[0].counter) ? 1 : 0;
  IndexHeader& h = candidate[best];
  if (!seen_ || h.counter != header_.counter) {
    // Pages are written before the header that counts them, so a shorter file is damage.
    if (uint64_t(h.page_count) * kPageSize > file_.Size()) {
      ThrowCorruption(kIdxBadHeader, "file shorter than its page count");
    }
    // Cached pages are found by page number alone, and after another commit the same number may
    // hold different content.
    if (!seen_ || !OnlyStampChanged(header_, h)) cache_.Clear();
  }
  // A rebuild through another handle may have given the file another key.
  if (h.key_length != layout_.key_length) layout_ = PageLayout(h.key_length);
  key_type_ = h.key_type;
  if (h.key_text != key_text_) key_text_ = h.key_text;
  header_ = std::move(h);
  current_slot_ = best;
  // The corruption checks above run before any member changes, so a header refused by them leaves
  // the previous state whole. raw_header_ and header_ must change together, as later comparisons
  // of the bytes stand for the decoded header.
  std::memcpy(raw_header_.data(), slots, sizeof slots);
  seen_ = true;
  current_ = true;
}

// Writes alternate between the slots: with current_slot_ 1 the target is 0, and slot 1 stays
// readable if this write is cut short. Memory follows after WriteAt has returned, so this handle's
// next header comparison matches its own commit. layout_, key_type_ and key_text_ are not touched
// here.
void IndexFile::WriteHeaderSlot(const IndexHeader& next) {
  uint8_t slot[kHeaderSlotSize];
  EncodeHeader(next, slot);
  int target = 1 - current_slot_;
  file_.WriteAt(uint64_t(target) * kHeaderSlotSize, slot, sizeof slot);
  std::memcpy(&raw_header_[size_t(target) * kHeaderSlotSize], slot, sizeof slot);
  header_ = next;
  current_slot_ = target;
}

namespace {

[[noreturn]] void ThrowOrder(uint32_t id) {
  ThrowCorruption(kIdxBadPage, "order in page " + std::to_string(id));
}

// Items of a page just read must ascend strictly; an inner page's item 0 is not a separator.
void CheckPageOrder(const Page& page, const PageLayout& layout, PageKind kind, uint32_t id) {
  const int L = layout.key_length;
  const int size = layout.ItemSize(kind);
  const int n = ItemCount(page);
  // In an inner page with a single item this points past the last one, but the loop starts at 2
  // and does not use it.
  const uint8_t* previous = Item(page, kind == PageKind::kLeaf ? 0 : 1, size);
  for (int i = kind == PageKind::kLeaf ? 1 : 2; i < n; ++i) {
    const uint8_t* item = previous + size;
    if (CompareItems(previous, item, L) >= 0) ThrowOrder(id);
    previous = item;
  }
}

}  // namespace

// `entries` comes from the header for the root and from the parent's item below it, so a descent
// checks the counts of every page on its path against the page above.
std::shared_ptr<const Page> IndexFile::Fetch(uint32_t id, int level, uint64_t entries) {
  if (id == 0 || id >= header_.page_count) {
    ThrowCorruption(kIdxBadPage, "page number " + std::to_string(id) + " out of range");
  }
  std::shared_ptr<const Page> page = cache_.Find(id);
  const bool fresh = !page;
  if (fresh) {
    auto read = std::make_shared<Page>();
    // Read without the lock, the page belongs to the tree of the header seen only while that
    // header is still there after it: a writer rewrites such pages only after a commit (and a
    // rebuild may have cut the file shorter than the header seen says).
    bool checked = false;
    if (unlocked_) {
      checked = file_.ReadAt(uint64_t(id) * kPageSize, read->bytes.data(), kPageSize) &&
                PageChecksumOk(*read);
      // A bad checksum is not yet damage here, as a writer may be halfway through the page.
      // LockForRead throws IndexRestart when the header has moved on; if it returns, the same page
      // is read again under the lock and its checksum decides.
      if (!(checked && HeaderUnchanged())) {
        LockForRead();
        file_.ReadPage(id, read.get());
        checked = false;
      }
    } else {
      file_.ReadPage(id, read.get());
    }
    if (!checked && !PageChecksumOk(*read)) {
      ThrowCorruption(kIdxBadPage, "checksum of page " + std::to_string(id));
    }
    page = std::move(read);
  }
  PageKind kind = level == 0 ? PageKind::kLeaf : PageKind::kInner;
  int n = ItemCount(*page);
  // These checks run on cached pages as well, because the level and count expected depend on the
  // path by which the caller arrived.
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
  // A leaf counts its own items; an inner page adds up its children, so children with 40 and 25
  // entries need `entries` to be 65.
  if (total != entries) ThrowCorruption(kIdxBadPage, "entry count of page " + std::to_string(id));
  if (fresh) {
    CheckPageOrder(*page, layout_, kind, id);
    cache_.Put(id, page);
  }
  return page;
}

// The range is half open: between separators 20 and 30 a child may start at 20, but a last item of
// 30 is an error. The first child has no lower separator in this parent and the last no upper one;
// bounds from pages higher up are not checked here, while VerifyNode passes them down.
void IndexFile::CheckChildBounds(const Page& parent, int index, uint32_t child_id,
                                 const Page& child) const {
  const int L = layout_.key_length;
  const int n = ItemCount(parent);
  const bool leaf = KindOf(child) == PageKind::kLeaf;
  const int size = leaf ? layout_.leaf_item : layout_.inner_item;
  const int count = ItemCount(child);
  if (!leaf && count < 2) return;  // no separator in it
  const uint8_t* first = Item(child, leaf ? 0 : 1, size);
  const uint8_t* last = Item(child, count - 1, size);
  if (index > 0) {
    const uint8_t* low = Item(parent, index, layout_.inner_item);
    if (CompareItems(first, low, L) < 0) ThrowOrder(child_id);
  }
  if (index + 1 < n) {
    const uint8_t* high = Item(parent, index + 1, layout_.inner_item);
    if (CompareItems(last, high, L) >= 0) ThrowOrder(child_id);
  }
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
    // Checked after the lock is taken, since the header read there may bring in another key
    // length.
    CheckKeyLength(key);
    ordinal = OrdinalLocked(key, recno);
  });
  return ordinal;
}

// Skips whole subtrees by their stored counts. With children of 40, 25 and 30 entries and a
// descent into the third, `before` is 65; a lower bound of 4 in that leaf gives ordinal 65 + 4 + 1
// = 70. The running state is local, so a restarted read begins again from the new root.
uint64_t IndexFile::OrdinalLocked(std::string_view key, uint32_t recno) {
  const int L = layout_.key_length;
  uint64_t before = 0;
  uint32_t id = header_.root;
  uint64_t entries = header_.entries;
  std::shared_ptr<const Page> parent;
  int taken = 0;
  for (int level = header_.height - 1; level >= 0; --level) {
    std::shared_ptr<const Page> page = Fetch(id, level, entries);
    if (parent) CheckChildBounds(*parent, taken, id, *page);
    if (level == 0) return before + LeafLowerBound(*page, layout_, key, recno) + 1;
    taken = ChildIndex(*page, layout_, key, recno);
    for (int i = 0; i < taken; ++i) before += ItemEntries(Item(*page, i, layout_.inner_item), L);
    const uint8_t* item = Item(*page, taken, layout_.inner_item);
    id = ItemChild(item, L);
    entries = ItemEntries(item, L);
    // Keeps the page alive for the bounds check on its child, even if the cache drops it during
    // the next Fetch.
    parent = std::move(page);
  }
  return 1;  // empty index
}

bool IndexFile::Verify() {
  return Guard("Verify", [&] {
    SharedLock lock(this);
    // Declared inside the step so that a retry or restart counts from zero.
    uint64_t visited = 0;
    if (header_.height > 0) {
      VerifyNode(header_.root, header_.height - 1, header_.entries, nullptr, nullptr, &visited);
    }
    // Also covers height 0, where no page is visited and the header must therefore say 0 entries.
    if (visited != header_.entries) ThrowCorruption(kIdxBadPage, "entry count of the tree");
  });
}

// `low` is inclusive and `high` exclusive; a null pointer means no bound on that side, as for the
// root.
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
  // Item 0 is stored to keep the indexes of items and bounds equal, but it is not a separator and
  // is not checked.
  for (int i = 0; i < n; ++i) bounds.push_back(entry_at(i));
  for (int i = 1; i < n; ++i) {
    if ((low && bounds[i] < *low) || (high && !(bounds[i] < *high))) fail();
  }
  for (int i = 0; i < n; ++i) {
    const uint8_t* item = Item(*page, i, size);
    // With separators s1 and s2 the three children get low to s1, s1 to s2, and s2 to high, so the
    // outer bounds reach down to the leaves. The pointers into `bounds` hold because the vector no
    // longer changes during the recursion.
    VerifyNode(ItemChild(item, L), level - 1, ItemEntries(item, L), i == 0 ? low : &bounds[i],
               i + 1 < n ? &bounds[i + 1] : high, visited);
  }
}

TableStamp IndexFile::covered() {
  TableStamp stamp;
  Guard("Covered", [&] {
    SharedLock lock(this);
    stamp = header_.covered;
  });
  return stamp;
}

bool IndexFile::Sync() {
  return Guard("Sync", [&] {
    // Sync takes no lock, so it needs the open check that other operations get from AcquireShared
    // or AcquireExclusive.
    if (!file_.is_open()) ThrowFault(kEgNoOrder, kIdxOpen, "Index not open");
    file_.Sync();
  });
}

IndexFile::ReadScope::ReadScope(IndexFile* index) : index_(index) {
  held_ = index_->Guard("Lock", [&] { index_->AcquireShared(); });
}

IndexFile::ReadScope::~ReadScope() {
  // Releasing after a failed acquire would take away a level that belongs to an enclosing scope.
  if (held_) index_->ReleaseLock();
}

// Takes the lock without reading the header. Inside a ReadScope of the same handle this fails, and
// held() is false.
IndexFile::WriteScope::WriteScope(IndexFile* index) : index_(index) {
  held_ = index_->Guard("Lock", [&] { index_->AcquireExclusive(); });
}

IndexFile::WriteScope::~WriteScope() {
  if (held_) index_->ReleaseLock();
}

}  // namespace rostelle
