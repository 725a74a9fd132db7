// Encoding and checking of index file headers and pages; the layout is in index_format.h.
#include "tables/index/index_format.h"

#include <algorithm>
#include <utility>

namespace rostelle {

namespace {

// Computes the CRC-32C stored in header slots and pages, converts headers to and from slots, and
// searches the sorted items of a page. Crc32c chooses the SSE4.2 or the table-driven routine once;
// both work on the raw register, and their callers supply the initial value and the final
// inversion. A checksum covers the bytes before it, so it is written after all of them. The
// searches rely on ascending items and an item count that fits the page.
constexpr uint32_t kCrc32cPolynomial = 0x82F63B78;  // reflected Castagnoli polynomial

// table[k][b]: the CRC register after byte b followed by k zero bytes, for slicing-by-8.
struct Crc32cTables {
  uint32_t table[8][256];
  constexpr Crc32cTables() : table() {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t crc = b;
      // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
      // XORed in without a branch. For b = 0x80 seven shifts leave 1 and the eighth gives
      // 0x82F63B78.
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kCrc32cPolynomial & (0u - (crc & 1)));
      table[0][b] = crc;
    }
    for (int k = 1; k < 8; ++k) {
      for (int b = 0; b < 256; ++b) {
        uint32_t previous = table[k - 1][b];
        table[k][b] = (previous >> 8) ^ table[0][previous & 0xFF];
      }
    }
  }
};

constexpr Crc32cTables kCrcTables;

uint32_t Crc32cUpdatePortable(uint32_t crc, const uint8_t* data, size_t size) {
  const auto& t = kCrcTables.table;
  for (; size >= 8; data += 8, size -= 8) {
    uint32_t low = Get32(data) ^ crc;  // little-endian words whatever the machine
    uint32_t high = Get32(data + 4);
    // The old register overlaps only the first four bytes, hence the XOR into low alone. Byte 0
    // has seven bytes after it and uses t[7]; byte 7 has none and uses t[0].
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
          t[4][low >> 24] ^ t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^
          t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  for (; size > 0; ++data, --size) crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFF];
  return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ROSTELLE_CRC32C_SSE42 1

// The SSE4.2 CRC32 instruction computes exactly this polynomial, eight bytes at a time. Its
// latency is three times its throughput, so long inputs run as three interleaved lanes of
// kLane bytes whose registers are then combined: the register after a lane of zeros is a
// linear function of the register before it, kept as four byte-indexed tables.
constexpr size_t kLane = 1360;  // a page's checked 4092 bytes: three lanes and 12 bytes
// Lanes are read in 8-byte words; with another length a lane's last word would run into the next
// lane.
static_assert(kLane % 8 == 0);

__attribute__((target("sse4.2"))) uint32_t Crc32cWordsSse42(uint32_t crc, const uint8_t* data,
                                                             size_t words) {
  uint64_t crc64 = crc;
  for (size_t i = 0; i < words; ++i) {
    uint64_t word;
    std::memcpy(&word, data + 8 * i, 8);
    crc64 = __builtin_ia32_crc32di(crc64, word);
  }
  return uint32_t(crc64);
}

struct LaneShift {
  uint32_t table[4][256];
  LaneShift() {
    static const uint8_t kZeros[kLane] = {};
    uint32_t column[32];
    for (int bit = 0; bit < 32; ++bit) {
      // Each column is what one register bit becomes after a lane of zeros. The result for a whole
      // register is the XOR of the columns of its set bits.
      column[bit] = Crc32cWordsSse42(uint32_t(1) << bit, kZeros, kLane / 8);
    }
    for (int k = 0; k < 4; ++k) {
      for (uint32_t b = 0; b < 256; ++b) {
        uint32_t value = 0;
        for (int bit = 0; bit < 8; ++bit) {
          if (b & (1u << bit)) value ^= column[8 * k + bit];
        }
        table[k][b] = value;
      }
    }
  }
  // The register after kLane zero bytes, starting from `crc`.
  uint32_t Apply(uint32_t crc) const {
    return table[0][crc & 0xFF] ^ table[1][(crc >> 8) & 0xFF] ^ table[2][(crc >> 16) & 0xFF] ^
           table[3][crc >> 24];
  }
};

__attribute__((target("sse4.2"))) uint32_t Crc32cUpdateSse42(uint32_t crc, const uint8_t* data,
                                                              size_t size) {
  if (size >= 3 * kLane) {
    // Built on the first input of at least 4080 bytes, so a header slot's 508 bytes do not pay for
    // the tables.
    static const LaneShift shift;
    for (; size >= 3 * kLane; data += 3 * kLane, size -= 3 * kLane) {
      // Only lane a continues the incoming register; b and c start at zero so that their results
      // can be XORed in afterwards.
      uint64_t a = crc, b = 0, c = 0;
      for (size_t i = 0; i < kLane; i += 8) {
        uint64_t wa, wb, wc;
        std::memcpy(&wa, data + i, 8);
        std::memcpy(&wb, data + kLane + i, 8);
        std::memcpy(&wc, data + 2 * kLane + i, 8);
        a = __builtin_ia32_crc32di(a, wa);
        b = __builtin_ia32_crc32di(b, wb);
        c = __builtin_ia32_crc32di(c, wc);
      }
      // Moving a across one lane and adding b gives the register after two lanes; the same step
      // with c gives it after three.
      crc = shift.Apply(shift.Apply(uint32_t(a)) ^ uint32_t(b)) ^ uint32_t(c);
    }
  }
  crc = Crc32cWordsSse42(crc, data, size / 8);
  data += size / 8 * 8;
  size %= 8;
  for (; size > 0; ++data, --size) crc = __builtin_ia32_crc32qi(crc, *data);
  return crc;
}
#endif

using CrcUpdate = uint32_t (*)(uint32_t, const uint8_t*, size_t);

CrcUpdate ChooseCrcUpdate() {
#ifdef ROSTELLE_CRC32C_SSE42
  // The target attribute makes the compiler emit SSE4.2 code whatever the processor, so this check
  // has to precede any call to it.
  if (__builtin_cpu_supports("sse4.2")) return Crc32cUpdateSse42;
#endif
  return Crc32cUpdatePortable;
}

}  // namespace

uint32_t Crc32c(const uint8_t* data, size_t size) {
  static const CrcUpdate update = ChooseCrcUpdate();
  return ~update(0xFFFFFFFFu, data, size);
}

uint32_t Crc32cPortable(const uint8_t* data, size_t size) {
  return ~Crc32cUpdatePortable(0xFFFFFFFFu, data, size);
}

void EncodeHeader(const IndexHeader& header, uint8_t* slot) {
  // Clearing the slot first gives the unused bytes a fixed value, so equal headers encode to equal
  // bytes and checksums.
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
  // The length has to fit one byte, and 49 + 255 = 304 is where the covered fields begin; longer
  // text is cut.
  size_t text_length = std::min<size_t>(header.key_text.size(), kMaxKeyTextLength);
  slot[48] = uint8_t(text_length);
  std::memcpy(slot + 49, header.key_text.data(), text_length);
  Put32(slot + 304, header.covered.records);
  Put64(slot + 308, header.covered.size);
  Put64(slot + 316, uint64_t(header.covered.mtime_ns));
  Put32(slot + kHeaderChecksumOffset, Checksum(slot, kHeaderChecksumOffset));
}

// Fields are collected in a local header and moved out at the end, so *header is untouched when a
// check fails.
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
  h.covered.records = Get32(slot + 304);
  h.covered.size = Get64(slot + 308);
  h.covered.mtime_ns = int64_t(Get64(slot + 316));
  if (h.key_length < 1 || h.key_length > kMaxKeyLength) return false;
  if (h.height > kMaxTreeHeight || h.page_count < 1) return false;
  if (h.root >= h.page_count || h.free_head >= h.page_count) return false;
  // Every entry sits in a leaf: more entries than the pages could hold is damage.
  uint64_t leaf_capacity = uint64_t(kPageItemSpace / (h.key_length + 4));
  // The page_count check above keeps the subtraction from wrapping. With L = 16 a leaf holds 4084
  // / 20 = 204 items, so 3 pages allow at most 408 entries.
  if (h.entries > uint64_t(h.page_count - 1) * leaf_capacity) return false;
  // Each level needs a page besides page 0: height 3 takes a page_count of at least 4.
  if (h.height > 0 && uint32_t(h.height) >= h.page_count) return false;
  bool empty = h.entries == 0;
  if (empty != (h.root == 0) || empty != (h.height == 0)) return false;
  *header = std::move(h);
  return true;
}

// An equal entry sends the search right, because child i begins at item i's own pair. With three
// items and a target equal to item 2, mid = 2 moves lo to 3 and the result is 2.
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

// The result is a position, not a match: the caller still has to compare the item there. Record
// number 0 finds the first entry with the key.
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

// This zeroes the free-list link, so a free page's link has to be written after this call and
// before SealPage.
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
