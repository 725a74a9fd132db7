// The on-disk layout of an index file (one sort order of a table) and the byte-level helpers
// that encode and check its header and pages. IndexFile owns the file; nothing here does I/O.
//
// An index file is a B+tree of fixed-size pages (kPageSize = 4096 bytes); integers are
// little-endian. Page 0 holds two header slots; pages 1.. are tree pages or free pages.
//
// Header slot (kHeaderSlotSize = 512 bytes; slot 0 at offset 0, slot 1 at offset 512):
//      0    8  magic "RSTLIDX" 0x1A
//      8    2  format version (kFormatVersion)
//     10    1  key type: 'C' text, 'D' date (stored "YYYYMMDD" or 8 blanks)
//     11    1  zero
//     12    2  key length L, 1..kMaxKeyLength
//     14    2  page size (kPageSize)
//     16    8  change counter; the valid slot with the higher counter is the current one
//     24    4  root page, 0 when the index is empty
//     28    2  tree height: 0 when empty, 1 when the root is a leaf
//     30    2  zero
//     32    8  entry count
//     40    4  page count: pages 0..count-1 belong to the tree or the free list
//     44    4  first free page, 0 when none
//     48    1  key expression text length (0..255)
//     49  255  key expression text, e.g. "upper(POSTCODE+COUNTY)"
//    304    4  covered: the table's record count when the index was last brought up to date
//    308    8  covered: the table file's size in bytes at that moment
//    316    8  covered: the table file's modification time (ns since 1970, signed) then
//    324  184  zero
//    508    4  checksum of bytes 0..507
//   The three "covered" fields all zero mean the index is out of step with its table.
//
// Tree or free page (kPageSize bytes):
//      0    1  kind: 1 leaf, 2 inner, 3 free
//      1    1  level: 0 for a leaf; an inner page is one above its children
//      2    2  item count n (at least 1 in a tree page)
//      4    4  next free page (free pages only; 0 ends the list)
//      8       n items, packed
//   4092    4  checksum of bytes 0..4091
// Checksums are CRC-32C (Castagnoli: reflected polynomial 0x82F63B78, initial value and final
// xor 0xFFFFFFFF), stored little-endian, so every machine computes the same ones.
// Leaf item (L + 4 bytes): key, record number. Items ascend by (key bytes compared unsigned,
//   then record number); a (key, record number) pair occurs once.
// Inner item (L + 12 bytes): key, record number, child page, number of entries under the child.
//   For item i > 0 every entry under child i is >= (key, record number) and every entry under
//   child i - 1 is below it. Searches ignore the key of item 0.
//
// Writing never overwrites a page the current header reaches: the changed path is copied to
// free or new pages, the other header slot is written (the commit), then the replaced pages are
// chained into the free list and the header is written again. A writer killed at any moment
// leaves a consistent tree, at worst with some pages no longer reachable. A rebuild in place
// writes the new tree past the page count, commits it, writes it again from page 1 (no longer
// reachable then), commits that and truncates the file behind it; when pages 1.. hold the new
// tree already, it commits only a new header.
//
// Format versions: 1 used another checksum and had no coverage stamp; such files are not read
// and are rebuilt.
#ifndef ROSTELLE_TABLES_INDEX_INDEX_FORMAT_H_
#define ROSTELLE_TABLES_INDEX_INDEX_FORMAT_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rostelle {

constexpr int kPageSize = 4096;
constexpr int kHeaderSlotSize = 512;
constexpr int kHeaderChecksumOffset = kHeaderSlotSize - 4;
constexpr int kPageHeaderSize = 8;
constexpr int kPageChecksumOffset = kPageSize - 4;
constexpr int kPageItemSpace = kPageChecksumOffset - kPageHeaderSize;
constexpr int kMaxKeyLength = 255;
constexpr int kMaxKeyTextLength = 255;
constexpr int kMaxTreeHeight = 32;
constexpr uint16_t kFormatVersion = 2;
constexpr char kIndexMagic[8] = {'R', 'S', 'T', 'L', 'I', 'D', 'X', 0x1A};

enum class KeyType : uint8_t { kText = 'C', kDate = 'D' };
enum class PageKind : uint8_t { kLeaf = 1, kInner = 2, kFree = 3 };

struct Page {
  std::array<uint8_t, kPageSize> bytes{};
};

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | uint64_t(Get32(p + 4)) << 32; }
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void Put64(uint8_t* p, uint64_t v) {
  Put32(p, uint32_t(v));
  Put32(p + 4, uint32_t(v >> 32));
}

// CRC-32C of `size` bytes (initial value and final xor included). Uses the processor's CRC
// instruction where there is one; the result is the same as Crc32cPortable's.
uint32_t Crc32c(const uint8_t* data, size_t size);
// The table-driven (slicing-by-8) computation, on any machine.
uint32_t Crc32cPortable(const uint8_t* data, size_t size);
// The checksum of header slots and pages.
inline uint32_t Checksum(const uint8_t* data, size_t size) { return Crc32c(data, size); }

// What an index file was last brought up to date with: the table's record count and a stamp of
// the table file (its size and modification time) as of that moment. All zero = out of step.
struct TableStamp {
  uint32_t records = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const TableStamp&) const = default;
};

// The current state of an index file as one header slot records it.
struct IndexHeader {
  KeyType key_type = KeyType::kText;
  int key_length = 0;
  uint64_t counter = 0;
  uint32_t root = 0;
  int height = 0;
  uint64_t entries = 0;
  uint32_t page_count = 1;
  uint32_t free_head = 0;
  std::string key_text;
  TableStamp covered;
};

// Writes `header` into the kHeaderSlotSize bytes at `slot`, checksum included.
void EncodeHeader(const IndexHeader& header, uint8_t* slot);
// Reads a slot; false when it is not a valid header (magic, version, checksum, ranges).
bool DecodeHeader(const uint8_t* slot, IndexHeader* header);

// Item sizes and capacities for one key length.
struct PageLayout {
  PageLayout() = default;
  explicit PageLayout(int key_length)
      : key_length(key_length),
        leaf_item(key_length + 4),
        inner_item(key_length + 12),
        leaf_capacity(kPageItemSpace / leaf_item),
        inner_capacity(kPageItemSpace / inner_item) {}
  int ItemSize(PageKind kind) const { return kind == PageKind::kLeaf ? leaf_item : inner_item; }
  int Capacity(PageKind kind) const {
    return kind == PageKind::kLeaf ? leaf_capacity : inner_capacity;
  }
  int key_length = 0;
  int leaf_item = 0;
  int inner_item = 0;
  int leaf_capacity = 0;
  int inner_capacity = 0;
};

inline PageKind KindOf(const Page& page) { return PageKind(page.bytes[0]); }
inline int LevelOf(const Page& page) { return page.bytes[1]; }
inline int ItemCount(const Page& page) { return Get16(&page.bytes[2]); }
inline uint32_t NextFree(const Page& page) { return Get32(&page.bytes[4]); }
inline const uint8_t* Item(const Page& page, int i, int item_size) {
  return &page.bytes[kPageHeaderSize + size_t(i) * item_size];
}

// Accessors of one item; `item` points at its first byte, L is the key length.
inline std::string_view ItemKey(const uint8_t* item, int L) {
  return {reinterpret_cast<const char*>(item), size_t(L)};
}
inline uint32_t ItemRecno(const uint8_t* item, int L) { return Get32(item + L); }
inline uint32_t ItemChild(const uint8_t* item, int L) { return Get32(item + L + 4); }
inline uint32_t ItemEntries(const uint8_t* item, int L) { return Get32(item + L + 8); }

// Orders (key, recno) pairs: key bytes unsigned, then record number. Returns <0, 0, >0.
inline int CompareEntry(std::string_view a_key, uint32_t a_recno, std::string_view b_key,
                        uint32_t b_recno) {
  int c = a_key.compare(b_key);
  if (c != 0) return c;
  return a_recno < b_recno ? -1 : (a_recno > b_recno ? 1 : 0);
}

// Orders two items of one page layout (key length L) the same way.
inline int CompareItems(const uint8_t* a, const uint8_t* b, int L) {
  int c = std::memcmp(a, b, size_t(L));
  if (c != 0) return c;
  uint32_t a_recno = Get32(a + L), b_recno = Get32(b + L);
  return a_recno < b_recno ? -1 : (a_recno > b_recno ? 1 : 0);
}

// Inner page: the child to descend into for (key, recno): the last item i >= 1 whose entry is
// <= the target, else 0.
int ChildIndex(const Page& page, const PageLayout& layout, std::string_view key, uint32_t recno);
// Leaf page: the position of the first item >= (key, recno); the item count when none is.
int LeafLowerBound(const Page& page, const PageLayout& layout, std::string_view key,
                   uint32_t recno);

// Fills the page header fields and clears the next-free field.
void SetPageHeader(Page* page, PageKind kind, int level, int count);
// Stores the checksum; call after the last change to the page.
void SealPage(Page* page);
bool PageChecksumOk(const Page& page);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_INDEX_INDEX_FORMAT_H_
