// Insert and erase: the changed root-to-leaf path is written copy-on-write to free or new pages
// and committed through the header, so the tree on disk is whole after every step. A batch of
// inserts is one such step: its pages change in memory and go out once, before its header.
#include "tables/index/index_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "tables/file_io.h"

namespace rostelle {

// The pages of one change (one or many entries), and its commit. Pages reachable from the
// current header are never overwritten: the change's pages go to free or new page numbers and
// are written, in file order, just before the header that makes them the tree. The pages the
// change replaces join the free list after the commit; a page the change itself wrote and then
// replaced is taken again by its next page.
class IndexTransaction {
 public:
  explicit IndexTransaction(IndexFile* index) : index_(index), next_(index->header_) {}

  IndexHeader& next() { return next_; }
  // Gives `page` a free or new page number and returns that number.
  uint32_t Write(Page* page);
  // A page written by this change, or null.
  std::shared_ptr<const Page> Written(uint32_t id) const {
    auto it = written_.find(id);
    return it == written_.end() ? nullptr : it->second;
  }
  // A page written by this change, to change further in place, or null.
  Page* Owned(uint32_t id) {
    auto it = written_.find(id);
    return it == written_.end() ? nullptr : it->second.get();
  }
  void Free(uint32_t id) {
    if (written_.erase(id) != 0) {
      reusable_.push_back(id);
    } else {
      freed_.push_back(id);
    }
  }
  void Commit();

 private:
  uint32_t Allocate();
  void WritePages();

  IndexFile* index_;
  IndexHeader next_;
  std::unordered_map<uint32_t, std::shared_ptr<Page>> written_;  // sealed when written out
  std::vector<uint32_t> reusable_;  // written by this change, then replaced by it
  std::vector<uint32_t> freed_;     // of the committed tree
};

uint32_t IndexTransaction::Allocate() {
  if (!reusable_.empty()) {
    const uint32_t id = reusable_.back();
    reusable_.pop_back();
    return id;
  }
  while (next_.free_head != 0) {
    uint32_t id = next_.free_head;
    Page page;
    bool usable = id < next_.page_count && !written_.count(id) &&
                  index_->file_.ReadAt(uint64_t(id) * kPageSize, page.bytes.data(), kPageSize) &&
                  PageChecksumOk(page) && KindOf(page) == PageKind::kFree &&
                  NextFree(page) < next_.page_count;
    if (!usable) {
      // A damaged free list is dropped; its pages stay unused until the index is rebuilt.
      next_.free_head = 0;
      break;
    }
    next_.free_head = NextFree(page);
    return id;
  }
  if (next_.page_count == UINT32_MAX) ThrowFault(kEgLimit, kIdxWrite, "Index file full");
  return next_.page_count++;
}

uint32_t IndexTransaction::Write(Page* page) {
  uint32_t id = Allocate();
  written_[id] = std::make_shared<Page>(*page);
  return id;
}

void IndexTransaction::WritePages() {
  std::vector<uint32_t> ids;
  ids.reserve(written_.size());
  for (const auto& [id, page] : written_) {
    SealPage(page.get());
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  // Pages with consecutive numbers (a batch appends many) go out in one write.
  std::vector<uint8_t> run;
  for (size_t i = 0; i < ids.size();) {
    size_t end = i + 1;
    while (end < ids.size() && ids[end] == ids[end - 1] + 1) ++end;
    if (end - i == 1) {
      index_->file_.WritePage(ids[i], *written_[ids[i]]);
    } else {
      run.resize((end - i) * kPageSize);
      for (size_t k = i; k < end; ++k) {
        std::memcpy(&run[(k - i) * kPageSize], written_[ids[k]]->bytes.data(), kPageSize);
      }
      index_->file_.WriteAt(uint64_t(ids[i]) * kPageSize, run.data(), run.size());
    }
    i = end;
  }
}

void IndexTransaction::Commit() {
  WritePages();
  next_.counter = index_->header_.counter + 1;
  index_->WriteHeaderSlot(next_);
  for (auto& [id, page] : written_) index_->cache_.Put(id, std::move(page));
  written_.clear();
  freed_.insert(freed_.end(), reusable_.begin(), reusable_.end());
  if (freed_.empty()) return;
  // The change is in place; a failure from here on only loses the replaced pages for reuse,
  // so it is not reported as a failure of the change.
  for (uint32_t id : freed_) index_->cache_.Erase(id);
  try {
    for (uint32_t id : freed_) {
      Page page;
      SetPageHeader(&page, PageKind::kFree, 0, 0);
      Put32(&page.bytes[4], next_.free_head);
      SealPage(&page);
      index_->file_.WritePage(id, page);
      next_.free_head = id;
    }
    next_.counter++;
    index_->WriteHeaderSlot(next_);
  } catch (const IndexFault&) {
    index_->seen_ = false;  // read the header again before the next step
    index_->current_ = false;
  }
}

namespace {

struct PathStep {
  uint32_t id;
  std::shared_ptr<const Page> page;
  int index;  // child taken (inner) or item position (leaf)
};

// A page written in place of an old one: its number, first entry and the entries under it.
struct Piece {
  uint32_t id;
  std::string key;
  uint32_t recno;
  uint64_t entries;
};

std::vector<uint8_t> ItemsOf(const Page& page, int item_size) {
  const uint8_t* first = Item(page, 0, item_size);
  return std::vector<uint8_t>(first, first + size_t(ItemCount(page)) * item_size);
}

// Writes `items` as one page, or as two halves when they do not fit in one.
std::vector<Piece> WritePieces(IndexTransaction* txn, const PageLayout& layout, PageKind kind,
                               int level, const std::vector<uint8_t>& items) {
  const int L = layout.key_length;
  const int size = layout.ItemSize(kind);
  const int n = int(items.size() / size);
  const int parts = n <= layout.Capacity(kind) ? 1 : 2;
  std::vector<Piece> pieces;
  for (int p = 0; p < parts; ++p) {
    int begin = n * p / parts, end = n * (p + 1) / parts;
    Page page;
    SetPageHeader(&page, kind, level, end - begin);
    std::memcpy(&page.bytes[kPageHeaderSize], &items[size_t(begin) * size],
                size_t(end - begin) * size);
    uint64_t entries = uint64_t(end - begin);
    if (kind == PageKind::kInner) {
      entries = 0;
      for (int i = 0; i < end - begin; ++i) entries += ItemEntries(Item(page, i, size), L);
    }
    const uint8_t* first = Item(page, 0, size);
    Piece piece{0, std::string(ItemKey(first, L)), ItemRecno(first, L), entries};
    piece.id = txn->Write(&page);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<uint8_t> InnerItem(const Piece& piece, int L) {
  std::vector<uint8_t> item(size_t(L) + 12);
  std::memcpy(item.data(), piece.key.data(), size_t(L));
  Put32(&item[L], piece.recno);
  Put32(&item[L + 4], piece.id);
  Put32(&item[L + 8], uint32_t(piece.entries));
  return item;
}

}  // namespace

bool IndexFile::Insert(std::string_view key, uint32_t recno) {
  return Guard("Insert", [&] {
    ExclusiveLock lock(this);
    CheckKeyLength(key);
    InsertLocked(key, recno);
  });
}

bool IndexFile::Erase(std::string_view key, uint32_t recno) {
  return Guard("Erase", [&] {
    ExclusiveLock lock(this);
    CheckKeyLength(key);
    EraseLocked(key, recno);
  });
}

bool IndexFile::Replace(std::string_view old_key, std::string_view new_key, uint32_t recno) {
  return Guard("Replace", [&] {
    ExclusiveLock lock(this);
    CheckKeyLength(old_key);
    CheckKeyLength(new_key);
    if (old_key == new_key) return;
    EraseLocked(old_key, recno);
    InsertLocked(new_key, recno);
  });
}

bool IndexFile::ReserveForChange() {
  if (!file_.is_open() || mode_ == IndexOpenMode::kReadOnly) return true;
  return Guard("Reserve", [&] {
    ExclusiveLock lock(this);
    // A replace writes the erase's root-to-leaf path and the insert's, each page of which may
    // split, and a new root: at most three pages a level and one more.
    const uint64_t pages = 3 * uint64_t(std::max(header_.height, 1)) + 1;
    const uint64_t end = std::max(file_.Size(), uint64_t(header_.page_count) * kPageSize);
    if (!ReserveSpace(file_.fd(), end, pages * kPageSize)) {
      ThrowSystemFault(kEgWrite, kIdxWrite, "Write error", errno);
    }
  });
}

bool IndexFile::SetCovered(const TableStamp& stamp) {
  return Guard("SetCovered", [&] {
    ExclusiveLock lock(this);
    if (header_.covered == stamp) return;
    IndexTransaction txn(this);
    txn.next().covered = stamp;
    txn.Commit();
  });
}

bool IndexFile::MarkOutOfStep() {
  if (!file_.is_open() || mode_ == IndexOpenMode::kReadOnly) return false;
  try {
    ExclusiveLock lock(this);
    if (header_.covered == TableStamp()) return true;
    IndexTransaction txn(this);
    txn.next().covered = TableStamp();
    txn.Commit();
    return true;
  } catch (const IndexFault&) {
  } catch (const std::bad_alloc&) {
  }
  Forget();
  return false;
}

namespace {

// Descends from the root to the leaf where (key, recno) belongs, recording the path. `fetch`
// reads a checked page, `check(parent, index, id, child)` the child's place under its parent.
template <typename FetchFn, typename CheckFn>
std::vector<PathStep> Descend(const IndexHeader& header, const PageLayout& layout,
                              std::string_view key, uint32_t recno, FetchFn fetch,
                              CheckFn check) {
  const int L = layout.key_length;
  std::vector<PathStep> path;
  uint32_t id = header.root;
  uint64_t entries = header.entries;
  for (int level = header.height - 1; level >= 0; --level) {
    std::shared_ptr<const Page> page = fetch(id, level, entries);
    if (!path.empty()) check(*path.back().page, path.back().index, id, *page);
    if (level == 0) {
      path.push_back({id, page, LeafLowerBound(*page, layout, key, recno)});
      break;
    }
    int child = ChildIndex(*page, layout, key, recno);
    path.push_back({id, page, child});
    const uint8_t* item = Item(*page, child, layout.inner_item);
    id = ItemChild(item, L);
    entries = ItemEntries(item, L);
  }
  return path;
}

// When every page of `path` was written by this change already and the leaf has room, puts
// `item` into the leaf where it belongs and counts it in each item leading down to it. A
// separator stays as it is, as when the pages are copied.
bool InsertInPlace(IndexTransaction* txn, const PageLayout& layout,
                   const std::vector<PathStep>& path, const std::vector<uint8_t>& item) {
  const int L = layout.key_length;
  const PathStep& leaf = path.back();
  const int n = ItemCount(*leaf.page);
  if (n >= layout.Capacity(PageKind::kLeaf)) return false;
  Page* pages[kMaxTreeHeight];
  if (path.size() > size_t(kMaxTreeHeight)) return false;
  for (size_t k = 0; k < path.size(); ++k) {
    pages[k] = txn->Owned(path[k].id);
    if (pages[k] == nullptr) return false;
  }
  Page* page = pages[path.size() - 1];
  const size_t size = size_t(layout.leaf_item);
  uint8_t* at = &page->bytes[kPageHeaderSize + size_t(leaf.index) * size];
  std::memmove(at + size, at, size_t(n - leaf.index) * size);
  std::memcpy(at, item.data(), size);
  Put16(&page->bytes[2], uint16_t(n + 1));
  for (int k = int(path.size()) - 2; k >= 0; --k) {
    uint8_t* above = &pages[k]->bytes[kPageHeaderSize + size_t(path[k].index) * layout.inner_item];
    Put32(above + L + 8, ItemEntries(above, L) + 1);
  }
  return true;
}

}  // namespace

void IndexFile::InsertLocked(std::string_view key, uint32_t recno) {
  IndexTransaction txn(this);
  if (InsertInto(&txn, key, recno)) txn.Commit();
}

bool IndexFile::InsertInto(IndexTransaction* txn, std::string_view key, uint32_t recno) {
  const int L = layout_.key_length;
  IndexHeader& next = txn->next();
  const int height = next.height;
  const uint64_t entries = next.entries;
  if (entries >= UINT32_MAX) ThrowFault(kEgLimit, kIdxWrite, "Index full");
  std::vector<uint8_t> new_item(size_t(L) + 4);
  std::memcpy(new_item.data(), key.data(), size_t(L));
  Put32(&new_item[L], recno);
  if (height == 0) {
    std::vector<Piece> root = WritePieces(txn, layout_, PageKind::kLeaf, 0, new_item);
    next.root = root[0].id;
    next.height = 1;
    next.entries = 1;
    return true;
  }
  auto fetch = [this, txn](uint32_t id, int level, uint64_t n) {
    std::shared_ptr<const Page> page = txn->Written(id);
    return page ? page : Fetch(id, level, n);
  };
  auto check = [this](const Page& parent, int index, uint32_t id, const Page& child) {
    CheckChildBounds(parent, index, id, child);
  };
  std::vector<PathStep> path = Descend(next, layout_, key, recno, fetch, check);
  const PathStep& leaf = path.back();
  if (leaf.index < ItemCount(*leaf.page)) {
    const uint8_t* at = Item(*leaf.page, leaf.index, layout_.leaf_item);
    if (CompareEntry(ItemKey(at, L), ItemRecno(at, L), key, recno) == 0) return false;  // there
  }
  if (InsertInPlace(txn, layout_, path, new_item)) {
    next.entries = entries + 1;
    return true;
  }
  std::vector<uint8_t> items = ItemsOf(*leaf.page, layout_.leaf_item);
  items.insert(items.begin() + ptrdiff_t(leaf.index) * layout_.leaf_item, new_item.begin(),
               new_item.end());
  txn->Free(leaf.id);
  std::vector<Piece> pieces = WritePieces(txn, layout_, PageKind::kLeaf, 0, items);
  for (int k = int(path.size()) - 2; k >= 0; --k) {
    const PathStep& step = path[k];
    const int size = layout_.inner_item;
    items = ItemsOf(*step.page, size);
    uint8_t* at = &items[size_t(step.index) * size];
    Put32(at + L + 4, pieces[0].id);
    Put32(at + L + 8, uint32_t(pieces[0].entries));
    if (pieces.size() == 2) {
      std::vector<uint8_t> right = InnerItem(pieces[1], L);
      items.insert(items.begin() + ptrdiff_t(step.index + 1) * size, right.begin(), right.end());
    }
    txn->Free(step.id);
    pieces = WritePieces(txn, layout_, PageKind::kInner, height - 1 - k, items);
  }
  if (pieces.size() == 2) {
    std::vector<uint8_t> root = InnerItem(pieces[0], L);
    std::vector<uint8_t> right = InnerItem(pieces[1], L);
    root.insert(root.end(), right.begin(), right.end());
    pieces = WritePieces(txn, layout_, PageKind::kInner, height, root);
    next.height = height + 1;
  }
  next.root = pieces[0].id;
  next.entries = entries + 1;
  return true;
}

bool IndexFile::Insert(std::string_view key, uint32_t recno, const TableStamp& stamp) {
  return Guard("Insert", [&] {
    ExclusiveLock lock(this);
    CheckKeyLength(key);
    IndexTransaction txn(this);
    if (!InsertInto(&txn, key, recno) && header_.covered == stamp) return;
    txn.next().covered = stamp;
    txn.Commit();
  });
}

bool IndexFile::InsertMany(const FlatEntries& sorted, const TableStamp& stamp) {
  return Guard("Insert", [&] {
    ExclusiveLock lock(this);
    if (sorted.key_length() != layout_.key_length) {
      ThrowFault(kEgDataWidth, kIdxBadArgument, "Key length differs from the index");
    }
    if (sorted.empty() && header_.covered == stamp) return;
    IndexTransaction txn(this);
    for (size_t i = 0; i < sorted.size(); ++i) InsertInto(&txn, sorted.key(i), sorted.recno(i));
    txn.next().covered = stamp;
    txn.Commit();
  });
}

void IndexFile::EraseLocked(std::string_view key, uint32_t recno) {
  const int L = layout_.key_length;
  if (header_.height == 0) return;
  IndexTransaction txn(this);
  auto fetch = [this](uint32_t id, int level, uint64_t n) { return Fetch(id, level, n); };
  auto check = [this](const Page& parent, int index, uint32_t id, const Page& child) {
    CheckChildBounds(parent, index, id, child);
  };
  std::vector<PathStep> path = Descend(header_, layout_, key, recno, fetch, check);
  const PathStep& leaf = path.back();
  if (leaf.index >= ItemCount(*leaf.page)) return;
  const uint8_t* at = Item(*leaf.page, leaf.index, layout_.leaf_item);
  if (CompareEntry(ItemKey(at, L), ItemRecno(at, L), key, recno) != 0) return;  // not there
  std::vector<uint8_t> items = ItemsOf(*leaf.page, layout_.leaf_item);
  auto first = items.begin() + ptrdiff_t(leaf.index) * layout_.leaf_item;
  items.erase(first, first + layout_.leaf_item);
  std::vector<Piece> pieces;
  if (!items.empty()) pieces = WritePieces(&txn, layout_, PageKind::kLeaf, 0, items);
  txn.Free(leaf.id);
  for (int k = int(path.size()) - 2; k >= 0; --k) {
    const PathStep& step = path[k];
    const int size = layout_.inner_item;
    items = ItemsOf(*step.page, size);
    auto item = items.begin() + ptrdiff_t(step.index) * size;
    if (pieces.empty()) {
      items.erase(item, item + size);  // the child became empty
    } else {
      Put32(&*item + L + 4, pieces[0].id);
      Put32(&*item + L + 8, uint32_t(pieces[0].entries));
    }
    pieces.clear();
    if (!items.empty()) {
      pieces = WritePieces(&txn, layout_, PageKind::kInner, header_.height - 1 - k, items);
    }
    txn.Free(step.id);
  }
  IndexHeader& next = txn.next();
  next.entries = header_.entries - 1;
  if (pieces.empty()) {
    next.root = 0;
    next.height = 0;
  } else {
    next.root = pieces[0].id;
    // A root left with a single child hands the root over to it.
    while (next.height > 1) {
      std::shared_ptr<const Page> root = txn.Written(next.root);
      if (!root) root = Fetch(next.root, next.height - 1, next.entries);
      if (ItemCount(*root) != 1) break;
      txn.Free(next.root);
      next.root = ItemChild(Item(*root, 0, layout_.inner_item), L);
      next.height--;
    }
  }
  txn.Commit();
}

}  // namespace rostelle
