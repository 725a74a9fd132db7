// FlatEntries: rows of one key length and their sort. The sort orders a small item per entry
// (8 key bytes as a big-endian number, the record number, the row) and goes on to the next 8 key
// bytes only within runs that are equal so far, so long keys with few distinct values (names
// padded with blanks) cost a linear scan per 8 bytes instead of a full compare each time.
#include "tables/index/flat_entries.h"

#include <stdlib.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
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

// Rows are visited in sorted order, all over memory: each is fetched this many items ahead.
constexpr ptrdiff_t kPrefetchAhead = 16;
// Below this many items a comparison sort is quicker than eight radix passes.
constexpr ptrdiff_t kRadixMinimum = 4096;
// Below this many entries one thread sorts them.
constexpr size_t kParallelMinimum = 65536;

// Runs part(0) .. part(parts - 1), each on a thread of its own (part 0 on this one, and any
// part whose thread cannot be started); an exception in a part is thrown here once all ended.
template <typename Part>
void RunParts(size_t parts, Part part) {
  std::vector<std::exception_ptr> errors(parts);
  auto run = [&](size_t p) {
    try {
      part(p);
    } catch (...) {
      errors[p] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (size_t p = 1; p < parts; ++p) {
    try {
      threads.emplace_back(run, p);
    } catch (const std::system_error&) {
      run(p);
    }
  }
  if (parts > 0) run(0);
  for (std::thread& thread : threads) thread.join();
  for (std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

class Sorter {
 public:
  Sorter(const uint8_t* data, size_t row_size, int key_length)
      : data_(data), row_size_(row_size), key_length_(key_length) {}

  // Sorts [first, last), whose items agree on the key bytes before `offset` and hold the chunk
  // at `offset`, by (key, record number). With `recno_ascending` the items are in record order,
  // so a stable sort by the chunk alone is enough (a radix sort, for large ranges); the order
  // it leaves within equal chunks is again ascending by record.
  void Sort(Item* first, Item* last, int offset, bool recno_ascending) {
    if (last - first < 2) return;
    if (!std::is_sorted(first, last, ItemLess())) {
      if (recno_ascending && last - first >= kRadixMinimum) {
        RadixSortByChunk(first, last);
      } else {
        std::sort(first, last, ItemLess());
      }
    }
    const int next = offset + 8;
    if (next >= key_length_) return;
    for (Item* run = first; run != last;) {
      Item* end = run + 1;
      while (end != last && end->chunk == run->chunk) ++end;
      if (end - run > 1) {
        for (Item* it = run; it != end; ++it) {
          if (end - it > kPrefetchAhead) Prefetch(it[kPrefetchAhead].row, next);
          it->chunk = LoadChunk(data_ + size_t(it->row) * row_size_, next, key_length_);
        }
        Sort(run, end, next, recno_ascending);
      }
      run = end;
    }
  }

 private:
  // Stable least-significant-digit radix sort by chunk, a byte at a time, skipping the bytes
  // that all items share.
  void RadixSortByChunk(Item* first, Item* last) {
    const size_t n = size_t(last - first);
    if (temp_.size() < n) temp_.resize(n);
    static_assert(sizeof(size_t) >= 4);
    std::vector<size_t> counts(8 * 256, 0);
    for (Item* it = first; it != last; ++it) {
      for (int d = 0; d < 8; ++d) ++counts[size_t(d) * 256 + ((it->chunk >> (8 * d)) & 0xFF)];
    }
    Item* from = first;
    Item* to = temp_.data();
    for (int d = 0; d < 8; ++d) {
      size_t* count = &counts[size_t(d) * 256];
      if (count[(first->chunk >> (8 * d)) & 0xFF] == n) continue;  // one value: nothing moves
      size_t sum = 0;
      for (int v = 0; v < 256; ++v) {
        size_t c = count[v];
        count[v] = sum;
        sum += c;
      }
      for (size_t i = 0; i < n; ++i) to[count[(from[i].chunk >> (8 * d)) & 0xFF]++] = from[i];
      std::swap(from, to);
    }
    if (from != first) std::copy(from, from + n, first);
  }

  void Prefetch(uint32_t row, int offset) const {
    __builtin_prefetch(data_ + size_t(row) * row_size_ + size_t(offset));
  }

  const uint8_t* data_;
  size_t row_size_;
  int key_length_;
  std::vector<Item> temp_;  // the radix sort's second buffer
};

// Copies the rows of items [first, last) of `entries` to `out` in that order; with `kept`,
// drops exact duplicates and counts the rows written.
void Gather(const FlatEntries& entries, const Item* first, const Item* last, uint8_t* out,
            size_t* kept) {
  const size_t row_size = entries.row_size();
  const size_t n = size_t(last - first);
  size_t written = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + kPrefetchAhead < n) {
      const uint8_t* ahead = entries.row(first[i + kPrefetchAhead].row);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + row_size - 1);
    }
    const uint8_t* source = entries.row(first[i].row);
    // An exact duplicate follows its twin and is left out (only counting: kept != nullptr).
    if (kept != nullptr && written > 0 && first[i].recno == first[i - 1].recno &&
        std::memcmp(source, out - row_size, size_t(entries.key_length())) == 0) {
      continue;
    }
    std::memcpy(out, source, row_size);
    out += row_size;
    ++written;
  }
  if (kept != nullptr) *kept = written;
}

}  // namespace

void FlatEntries::Free::operator()(uint8_t* p) const { ::free(p); }

FlatEntries::Buffer FlatEntries::Allocate(size_t bytes) {
  constexpr size_t kHugePage = size_t{2} << 20;
  void* p = nullptr;
  if (bytes >= 2 * kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    p = ::aligned_alloc(kHugePage, rounded);
    if (p != nullptr) ::madvise(p, rounded, MADV_HUGEPAGE);
  } else {
    p = ::malloc(std::max<size_t>(bytes, 1));
  }
  if (p == nullptr) throw std::bad_alloc();
  return Buffer(static_cast<uint8_t*>(p));
}

void FlatEntries::Grow(size_t count) {
  if (count <= capacity_) return;
  if (count >= UINT32_MAX) throw std::bad_alloc();
  Buffer data = Allocate(count * row_size_);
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

void FlatEntries::Sort(int threads) {
  sorted_ = true;
  if (count_ < 2 || StrictlyAscending()) return;
  std::vector<Item> items(count_);
  bool recno_ascending = true;
  for (size_t i = 0; i < count_; ++i) {
    items[i] = {LoadChunk(row(i), 0, key_length_), recno(i), uint32_t(i)};
    if (i > 0 && items[i].recno <= items[i - 1].recno) recno_ascending = false;
  }
  Buffer sorted = Allocate(count_ * row_size_);
  if (threads > 1 && recno_ascending && count_ >= kParallelMinimum) {
    // A stable partition by the first key byte keeps record order within each part; groups of
    // parts of about equal size then sort and are copied out on threads of their own. Record
    // numbers all differ, so there is no duplicate to drop.
    std::vector<size_t> start(257, 0);
    for (const Item& item : items) ++start[(item.chunk >> 56) + 1];
    for (size_t b = 1; b <= 256; ++b) start[b] += start[b - 1];
    {
      std::vector<Item> parted(count_);
      std::vector<size_t> fill(start.begin(), start.end() - 1);
      for (const Item& item : items) parted[fill[item.chunk >> 56]++] = item;
      items.swap(parted);
    }
    std::vector<size_t> bounds = {0};
    const size_t share = count_ / size_t(threads) + 1;
    for (size_t b = 1; b <= 256; ++b) {
      if (start[b] - bounds.back() >= share || b == 256) bounds.push_back(start[b]);
    }
    RunParts(bounds.size() - 1, [&](size_t part) {
      Item* first = items.data() + bounds[part];
      Item* last = items.data() + bounds[part + 1];
      Sorter(data_.get(), row_size_, key_length_).Sort(first, last, 0, true);
      Gather(*this, first, last, sorted.get() + bounds[part] * row_size_, nullptr);
    });
    data_ = std::move(sorted);
  } else {
    Sorter(data_.get(), row_size_, key_length_)
        .Sort(items.data(), items.data() + count_, 0, recno_ascending);
    size_t kept = 0;
    Gather(*this, items.data(), items.data() + count_, sorted.get(), &kept);
    data_ = std::move(sorted);
    count_ = kept;
  }
  capacity_ = items.size();
}

bool FlatEntries::StrictlyAscending() const {
  for (size_t i = 1; i < count_; ++i) {
    int c = std::memcmp(row(i - 1), row(i), size_t(key_length_));
    if (c > 0 || (c == 0 && recno(i - 1) >= recno(i))) return false;
  }
  return true;
}

}  // namespace rostelle
