// Encoding and checking of index file headers and pages; the layout is in index_format.h.
#include "tables/index/index_format.h"

#include <algorithm>
#include <utility>

namespace rostelle {

uint32_t Checksum(const uint8_t* data, size_t size) {
  // Four independent multiply-xor lanes keep the multiplier busy; the tail is folded in last.
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                      0x082EFA98EC4E6C89ull};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, data + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * kMul;
      lane[k] ^= lane[k] >> 31;
    }
  }
  uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7) ^ size;
  for (; i < size; ++i) h = (h ^ data[i]) * kMul;
  h ^= h >> 29;
  h *= kMul;
  h ^= h >> 32;
  return uint32_t(h);
}

void EncodeHeader(const IndexHeader& header, uint8_t* slot) {
  std::memset(slot, 0, kHeaderSlotSize);
  std::memcpy(slot, kIndexMagic, 8);
  Put16(slot + 8, kFormatVersion);
  slot[10] = uint8_t(header.key_type);
  Put16(slot + 12, uint16_t(header.key_length));
  Put16(slot + 14, uint16_t(kPageSize));
  Put64(slot + 16, header.counter);
  Put32(slot + 24, header.root);
  Put16(slot + 28, uint16_t(header.height));
  Put64(slot + 32, header.entries);
  Put32(slot + 40, header.page_count);
  Put32(slot + 44, header.free_head);
  size_t text_length = std::min<size_t>(header.key_text.size(), kMaxKeyTextLength);
  slot[48] = uint8_t(text_length);
  std::memcpy(slot + 49, header.key_text.data(), text_length);
  Put32(slot + kHeaderChecksumOffset, Checksum(slot, kHeaderChecksumOffset));
}

bool DecodeHeader(const uint8_t* slot, IndexHeader* header) {
  if (std::memcmp(slot, kIndexMagic, 8) != 0) return false;
  if (Get32(slot + kHeaderChecksumOffset) != Checksum(slot, kHeaderChecksumOffset)) return false;
  if (Get16(slot + 8) != kFormatVersion || Get16(slot + 14) != kPageSize) return false;
  IndexHeader h;
  uint8_t type = slot[10];
  if (type != uint8_t(KeyType::kText) && type != uint8_t(KeyType::kDate)) return false;
  h.key_type = KeyType(type);
  h.key_length = Get16(slot + 12);
  h.counter = Get64(slot + 16);
  h.root = Get32(slot + 24);
  h.height = Get16(slot + 28);
  h.entries = Get64(slot + 32);
  h.page_count = Get32(slot + 40);
  h.free_head = Get32(slot + 44);
  h.key_text.assign(reinterpret_cast<const char*>(slot + 49), slot[48]);
  if (h.key_length < 1 || h.key_length > kMaxKeyLength) return false;
  if (h.height > kMaxTreeHeight || h.page_count < 1) return false;
  if (h.root >= h.page_count || h.free_head >= h.page_count) return false;
  // Every entry sits in a leaf: more entries than the pages could hold is damage.
  uint64_t leaf_capacity = uint64_t(kPageItemSpace / (h.key_length + 4));
  if (h.entries > uint64_t(h.page_count - 1) * leaf_capacity) return false;
  if (h.height > 0 && uint32_t(h.height) >= h.page_count) return false;
  bool empty = h.entries == 0;
  if (empty != (h.root == 0) || empty != (h.height == 0)) return false;
  *header = std::move(h);
  return true;
}

int ChildIndex(const Page& page, const PageLayout& layout, std::string_view key, uint32_t recno) {
  const int L = layout.key_length;
  int lo = 1, hi = ItemCount(page);  // answer in [0, hi): first item > target, minus one
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    const uint8_t* item = Item(page, mid, layout.inner_item);
    if (CompareEntry(ItemKey(item, L), ItemRecno(item, L), key, recno) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo - 1;
}

int LeafLowerBound(const Page& page, const PageLayout& layout, std::string_view key,
                   uint32_t recno) {
  const int L = layout.key_length;
  int lo = 0, hi = ItemCount(page);
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    const uint8_t* item = Item(page, mid, layout.leaf_item);
    if (CompareEntry(ItemKey(item, L), ItemRecno(item, L), key, recno) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void SetPageHeader(Page* page, PageKind kind, int level, int count) {
  page->bytes[0] = uint8_t(kind);
  page->bytes[1] = uint8_t(level);
  Put16(&page->bytes[2], uint16_t(count));
  Put32(&page->bytes[4], 0);
}

void SealPage(Page* page) {
  Put32(&page->bytes[kPageChecksumOffset], Checksum(page->bytes.data(), kPageChecksumOffset));
}

bool PageChecksumOk(const Page& page) {
  return Get32(&page.bytes[kPageChecksumOffset]) ==
         Checksum(page.bytes.data(), kPageChecksumOffset);
}

}  // namespace rostelle
