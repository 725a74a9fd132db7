// FlatEntries: rows of one key length and their sort. The sort orders a small item per entry
// (8 key bytes as a big-endian number, the record number, the row) and goes on to the next 8 key
// bytes only within runs that are equal so far, so long keys with few distinct values (names
// padded with blanks) cost a linear scan per 8 bytes instead of a full compare each time.
#include "tables/index/flat_entries.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace rostelle {
namespace {

struct Item {
  uint64_t chunk;  // key bytes offset..offset+7 as a big-endian number (zero past the key)
  uint32_t recno;
  uint32_t row;
};

struct ItemLess {
  bool operator()(const Item& a, const Item& b) const {
    return a.chunk != b.chunk ? a.chunk < b.chunk : a.recno < b.recno;
  }
};

uint64_t LoadChunk(const uint8_t* key, int offset, int key_length) {
  uint64_t value = 0;
  if (offset + 8 <= key_length) {
    std::memcpy(&value, key + offset, 8);
  } else {
    uint8_t bytes[8] = {};
    std::memcpy(bytes, key + offset, size_t(key_length - offset));
    std::memcpy(&value, bytes, 8);
  }
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  return value;
}

class Sorter {
 public:
  Sorter(const uint8_t* data, size_t row_size, int key_length)
      : data_(data), row_size_(row_size), key_length_(key_length) {}

  // Sorts [first, last), whose items agree on the key bytes before `offset` and hold the chunk
  // at `offset`, by (key, record number).
  void Sort(Item* first, Item* last, int offset) const {
    if (last - first < 2) return;
    if (!std::is_sorted(first, last, ItemLess())) std::sort(first, last, ItemLess());
    const int next = offset + 8;
    if (next >= key_length_) return;
    for (Item* run = first; run != last;) {
      Item* end = run + 1;
      while (end != last && end->chunk == run->chunk) ++end;
      if (end - run > 1) {
        for (Item* it = run; it != end; ++it) {
          it->chunk = LoadChunk(data_ + size_t(it->row) * row_size_, next, key_length_);
        }
        Sort(run, end, next);
      }
      run = end;
    }
  }

 private:
  const uint8_t* data_;
  size_t row_size_;
  int key_length_;
};

}  // namespace

void FlatEntries::Grow(size_t count) {
  if (count <= capacity_) return;
  if (count >= UINT32_MAX) throw std::bad_alloc();
  auto data = std::make_unique_for_overwrite<uint8_t[]>(count * row_size_);
  if (count_ > 0) std::memcpy(data.get(), data_.get(), count_ * row_size_);
  data_ = std::move(data);
  capacity_ = count;
}

void FlatEntries::Reserve(size_t count) { Grow(count); }

uint8_t* FlatEntries::Append(uint32_t recno) {
  if (count_ == capacity_) Grow(std::max<size_t>(64, capacity_ + capacity_ / 2));
  uint8_t* at = data_.get() + count_ * row_size_;
  ++count_;
  sorted_ = false;
  uint8_t* tail = at + key_length_;
  for (int i = 0; i < 4; ++i) tail[i] = uint8_t(recno >> (8 * i));
  return at;
}

void FlatEntries::Add(std::string_view key, uint32_t recno) {
  std::memcpy(Append(recno), key.data(), size_t(key_length_));
}

uint32_t FlatEntries::recno(size_t i) const {
  const uint8_t* p = row(i) + key_length_;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void FlatEntries::Sort() {
  sorted_ = true;
  if (count_ < 2 || StrictlyAscending()) return;
  std::vector<Item> items(count_);
  for (size_t i = 0; i < count_; ++i) {
    items[i] = {LoadChunk(row(i), 0, key_length_), recno(i), uint32_t(i)};
  }
  Sorter(data_.get(), row_size_, key_length_).Sort(items.data(), items.data() + count_, 0);
  // The rows in that order; an exact duplicate follows its twin and is left out.
  auto sorted = std::make_unique_for_overwrite<uint8_t[]>(count_ * row_size_);
  uint8_t* out = sorted.get();
  size_t kept = 0;
  for (size_t i = 0; i < count_; ++i) {
    const uint8_t* source = row(items[i].row);
    if (kept > 0 && items[i].recno == items[i - 1].recno &&
        std::memcmp(source, out - row_size_, size_t(key_length_)) == 0) {
      continue;
    }
    std::memcpy(out, source, row_size_);
    out += row_size_;
    ++kept;
  }
  data_ = std::move(sorted);
  capacity_ = count_;
  count_ = kept;
}

bool FlatEntries::StrictlyAscending() const {
  for (size_t i = 1; i < count_; ++i) {
    int c = std::memcmp(row(i - 1), row(i), size_t(key_length_));
    if (c > 0 || (c == 0 && recno(i - 1) >= recno(i))) return false;
  }
  return true;
}

}  // namespace rostelle
