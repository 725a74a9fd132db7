// IndexCursor: a root-to-leaf path through the tree, stepped within a leaf and climbed at its
// ends; ordinal positions come from the entry counts the inner pages keep per child.
#include "tables/index/index_cursor.h"

namespace rostelle {

// The path and counter_ are not kept, because RestoreSaved forces a new search instead of reusing
// pages.
void IndexCursor::SaveEntry() {
  // Kept so that a read started again on a changed file starts from the entry this one did
  // (the path is found again from the entry).
  saved_valid_ = valid_;
  saved_recno_ = recno_;
  saved_ordinal_ = ordinal_;
  saved_key_.assign(key_);
}

template <typename Body>
bool IndexCursor::Run(const char* operation, Body&& body) {
  // This must precede Guard: the body overwrites the position, and a repeated attempt needs the
  // one from before the first. The lock is taken inside the guarded function, so each attempt
  // takes its own.
  SaveEntry();
  bool ok = index_->Guard(
      operation,
      [&] {
        IndexFile::SharedLock lock(index_);
        body();
      },
      [this] { RestoreSaved(); });
  if (!ok) Invalidate();
  // An operation can succeed and still return false, as when a walk runs off the end.
  return ok && valid_;
}

void IndexCursor::RestoreSaved() {
  path_.clear();
  valid_ = saved_valid_;
  key_.assign(saved_key_);
  recno_ = saved_recno_;
  ordinal_ = saved_ordinal_;
  // The largest 64-bit value stands for "no counter", so the next Refind searches again instead of
  // stepping on the cleared path.
  counter_ = ~uint64_t{0};
}

bool IndexCursor::Unchanged() const { return valid_ && counter_ == index_->header_.counter; }

// key_ and recno_ keep their old values, so they mean nothing until LoadEntry runs again.
void IndexCursor::Invalidate() {
  valid_ = false;
  path_.clear();
  ordinal_ = 0;
}

// Needs a valid cursor, which callers check first. With an equal counter path_ is still usable as
// it is; otherwise Locate rebuilds it and renews ordinal_.
IndexCursor::Resync IndexCursor::Refind() {
  if (counter_ == index_->header_.counter) return Resync::kSame;
  // Copies are needed because Locate overwrites key_ and recno_, and the old entry is compared
  // with the new one afterwards.
  std::string key = key_;
  uint32_t recno = recno_;
  Locate(key, recno);
  if (!valid_) return Resync::kPastEnd;
  return key_ == key && recno_ == recno ? Resync::kSame : Resync::kMovedForward;
}

// Needs a height of at least 1; callers handle an empty index before this.
void IndexCursor::PushRoot(bool rightmost) {
  const IndexHeader& h = index_->header_;
  path_.clear();
  std::shared_ptr<const Page> root = index_->Fetch(h.root, h.height - 1, h.entries);
  path_.push_back({root, rightmost ? ItemCount(*root) - 1 : 0});
}

void IndexCursor::PushChild(int index) {
  const PageLayout& layout = index_->layout_;
  path_.back().index = index;
  const Page& parent = *path_.back().page;
  const uint8_t* item = Item(parent, index, layout.inner_item);
  // The level follows from the path length before the push: with height 3 and only the root on the
  // path it is 3 - 1 - 1 = 1.
  int level = index_->header_.height - 1 - int(path_.size());
  uint32_t id = ItemChild(item, layout.key_length);
  std::shared_ptr<const Page> child = index_->Fetch(id, level, ItemEntries(item, layout.key_length));
  // The child joins the path only after its keys are checked against the parent's item.
  index_->CheckChildBounds(parent, index, id, *child);
  path_.push_back({std::move(child), 0});
}

// Continues from the index already set in the last step, so callers must choose that item first.
void IndexCursor::FillDown(bool rightmost) {
  while (int(path_.size()) < index_->header_.height) {
    PushChild(path_.back().index);
    if (rightmost) path_.back().index = ItemCount(*path_.back().page) - 1;
  }
}

// Needs a leaf at the end of path_ with its index set. ordinal_ is left to the callers.
void IndexCursor::LoadEntry() {
  const PageLayout& layout = index_->layout_;
  const Step& leaf = path_.back();
  const uint8_t* item = Item(*leaf.page, leaf.index, layout.leaf_item);
  key_.assign(ItemKey(item, layout.key_length));
  recno_ = ItemRecno(item, layout.key_length);
  valid_ = true;
  counter_ = index_->header_.counter;
}

void IndexCursor::Locate(std::string_view key, uint32_t recno) {
  const PageLayout& layout = index_->layout_;
  const IndexHeader& h = index_->header_;
  Invalidate();
  if (h.height == 0) return;
  uint64_t before = 0;
  PushRoot(false);
  while (int(path_.size()) < h.height) {
    const Page& page = *path_.back().page;
    int child = ChildIndex(page, layout, key, recno);
    // Entries under the skipped children all precede the target. With counts 100, 80, 90 and child
    // 2, before is 180; position 4 in that leaf then gives ordinal 185.
    for (int i = 0; i < child; ++i) {
      before += ItemEntries(Item(page, i, layout.inner_item), layout.key_length);
    }
    PushChild(child);
  }
  Step& leaf = path_.back();
  int position = LeafLowerBound(*leaf.page, layout, key, recno);
  int n = ItemCount(*leaf.page);
  if (position < n) {
    leaf.index = position;
    ordinal_ = before + uint64_t(position) + 1;
    LoadEntry();
    return;
  }
  // Every entry of this leaf is smaller: the answer is the first entry after it.
  leaf.index = n - 1;
  // Stands on the leaf's last entry for a moment, so StepForward can add the one that leads to the
  // next leaf, or invalidate the cursor at the end of the index.
  ordinal_ = before + uint64_t(n);
  StepForward();
}

void IndexCursor::StepForward() {
  Step& leaf = path_.back();
  if (leaf.index + 1 < ItemCount(*leaf.page)) {
    ++leaf.index;
  } else {
    // Climbs from the leaf's parent to the deepest page with an item to the right, then goes down
    // its leftmost side. At height 3, indexes (0, last, last) become (1, 0, 0).
    int depth = int(path_.size()) - 2;
    while (depth >= 0 && path_[depth].index + 1 >= ItemCount(*path_[depth].page)) --depth;
    if (depth < 0) {
      Invalidate();
      return;
    }
    ++path_[depth].index;
    path_.resize(size_t(depth) + 1);
    FillDown(false);
  }
  ++ordinal_;
  LoadEntry();
}

void IndexCursor::StepBack() {
  Step& leaf = path_.back();
  if (leaf.index > 0) {
    --leaf.index;
  } else {
    // The mirror of StepForward: finds the deepest page with an item to the left and goes down its
    // rightmost side.
    int depth = int(path_.size()) - 2;
    while (depth >= 0 && path_[depth].index == 0) --depth;
    if (depth < 0) {
      Invalidate();
      return;
    }
    --path_[depth].index;
    path_.resize(size_t(depth) + 1);
    FillDown(true);
  }
  --ordinal_;
  LoadEntry();
}

bool IndexCursor::First() {
  return Run("First", [&] {
    Invalidate();
    if (index_->header_.height == 0) return;
    PushRoot(false);
    FillDown(false);
    ordinal_ = 1;
    LoadEntry();
  });
}

bool IndexCursor::Last() {
  return Run("Last", [&] {
    Invalidate();
    if (index_->header_.height == 0) return;
    PushRoot(true);
    FillDown(true);
    ordinal_ = index_->header_.entries;
    LoadEntry();
  });
}

bool IndexCursor::Seek(std::string_view key, uint32_t recno) {
  return Run("Seek", [&] {
    // Checked inside the guarded body, so a wrong length is handled like other failures of the
    // operation.
    index_->CheckKeyLength(key);
    Locate(key, recno);
  });
}

bool IndexCursor::SeekKey(std::string_view prefix) {
  if (prefix.size() > size_t(index_->key_length())) prefix = prefix.substr(0, index_->key_length());
  std::string key(prefix);
  // Zero padding with record number 0 gives the lowest entry that can carry the prefix: for length
  // 4, "AB" becomes "AB\0\0". On a false result the cursor may still stand on a larger key.
  key.resize(size_t(index_->key_length()), '\0');
  return Run("Seek", [&] { Locate(key, 0); }) && key_.starts_with(prefix);
}

bool IndexCursor::Next() {
  return Run("Next", [&] {
    if (!valid_) return;
    Resync state = Refind();
    // If the entry is gone, Refind already stands on its successor, and another step would skip
    // that one.
    if (state == Resync::kSame) StepForward();
  });
}

bool IndexCursor::Prev() {
  return Run("Prev", [&] {
    if (!valid_) return;
    Resync state = Refind();
    if (state == Resync::kPastEnd) {
      // The entry was the last one and is gone: the one before it is now the last.
      if (index_->header_.height == 0) return;
      PushRoot(true);
      FillDown(true);
      ordinal_ = index_->header_.entries;
      LoadEntry();
      return;
    }
    // This also serves kMovedForward: with 10, 20, 30 and 20 deleted, Refind lands on 30 and one
    // step back gives 10.
    StepBack();
  });
}

bool IndexCursor::GoToOrdinal(uint64_t ordinal) {
  return Run("GoToOrdinal", [&] {
    const PageLayout& layout = index_->layout_;
    const IndexHeader& h = index_->header_;
    Invalidate();
    if (ordinal < 1 || ordinal > h.entries) return;
    uint64_t rest = ordinal;  // 1-based within the subtree at the end of the path
    PushRoot(false);
    while (int(path_.size()) < h.height) {
      const Page& page = *path_.back().page;
      const int n = ItemCount(page);
      int i = 0;
      for (; i < n; ++i) {
        uint64_t under = ItemEntries(Item(page, i, layout.inner_item), layout.key_length);
        // With counts 100, 80, 90, ordinal 185 leaves 85, then 5, and stops at child 2; the leaf
        // index becomes 4.
        if (rest <= under) break;
        rest -= under;
      }
      // The header's total admitted this ordinal, so running out of children means the page's
      // counts add up to less.
      if (i == n) ThrowCorruption(kIdxBadPage, "entry counts");
      PushChild(i);
    }
    if (rest > uint64_t(ItemCount(*path_.back().page))) {
      ThrowCorruption(kIdxBadPage, "entry counts");
    }
    path_.back().index = int(rest) - 1;
    ordinal_ = ordinal;
    LoadEntry();
  });
}

uint64_t IndexCursor::Ordinal() {
  // The result is not needed, since a failure leaves valid_ false and gives 0. If the entry is
  // gone, the cursor moves to the next one and that position is returned.
  Run("Ordinal", [&] {
    if (valid_) Refind();
  });
  return valid_ ? ordinal_ : 0;
}

}  // namespace rostelle
