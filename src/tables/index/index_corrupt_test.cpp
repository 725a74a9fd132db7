// Damaged index files: truncated, flipped and forged bytes are reported as error records
// (subSystem "DBFNTX"), never a crash; one damaged header slot is survived.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tables/index/index_test_util.h"

namespace rostelle {
namespace {

using index_test::EntrySource;
using index_test::ErrorCatcher;
using index_test::ExpectSameEntries;
using index_test::Model;
using index_test::TempDir;

// Item sizes in the tests follow from this length: a leaf item takes 30 + 4 = 34 bytes and an
// inner item 30 + 12 = 42.
constexpr int kKeyLength = 30;

class IndexCorruptTest : public ::testing::Test {
 protected:
  // The handle used for the late inserts is local to this method, so it is gone before a test
  // starts rewriting the bytes. model_ receives the same entries as the file and serves as its
  // expected content.
  void SetUp() override {
    path_ = dir_.File("c.x01");
    EntrySource source(kKeyLength, 17, 60);
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 3000; ++i) entries.push_back(source.Entry());
    // The model must copy the entries before std::move gives the vector to BuildIndex; the other
    // order would read a moved-from vector.
    model_ = Model(entries.begin(), entries.end());
    ASSERT_TRUE(BuildIndex(path_, kKeyLength, "upper(COMPANY)", std::move(entries)));
    IndexFile index;  // a few changes, so that both header slots are in use
    ASSERT_TRUE(index.Open(path_));
    for (int i = 0; i < 5; ++i) {
      IndexEntry e = source.Entry();
      ASSERT_TRUE(index.Insert(e.key, e.recno));
      model_.insert(e);
    }
    ReadHeader();
  }

  // Both slots must decode, or a test that damages one of them would start from a file already
  // damaged. The slot with the larger counter is current, and slot 0 wins a tie. header_ keeps
  // these values while a test damages the file, so page offsets and ForgeHeader still work from
  // the undamaged header.
  void ReadHeader() {
    std::string bytes = Contents();
    IndexHeader slot[2];
    bool ok0 = DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()), &slot[0]);
    bool ok1 = DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + kHeaderSlotSize,
                            &slot[1]);
    ASSERT_TRUE(ok0 && ok1);
    current_slot_ = slot[1].counter > slot[0].counter ? 1 : 0;
    header_ = slot[current_slot_];
  }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Store(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }
  // XOR with a nonzero mask changes the byte whatever it holds: 0x00 becomes 0x5A, and a second
  // flip at the same offset would restore it. The page is not sealed again, so its stored checksum
  // no longer fits.
  void FlipByte(size_t offset) const {
    std::string bytes = Contents();
    bytes[offset] = char(bytes[offset] ^ 0x5A);
    Store(bytes);
  }
  void ShrinkTo(size_t size) const { ASSERT_EQ(::truncate(path_.c_str(), off_t(size)), 0); }
  // Changes a page through `edit` and stores it with a correct checksum, as a forger would.
  void ForgePage(uint32_t id, const std::function<void(Page*)>& edit) const {
    std::string bytes = Contents();
    Page page;
    std::memcpy(page.bytes.data(), &bytes[size_t(id) * kPageSize], kPageSize);
    // The edit comes before SealPage. In the other order the checksum would cover the old bytes,
    // and a case would test the checksum rather than the checks on a page's contents.
    edit(&page);
    SealPage(&page);
    std::memcpy(&bytes[size_t(id) * kPageSize], page.bytes.data(), kPageSize);
    Store(bytes);
  }
  // Rewrites both header slots with `edit` applied to the current header.
  void ForgeHeader(const std::function<void(IndexHeader*)>& edit) const {
    std::string bytes = Contents();
    IndexHeader h = header_;
    edit(&h);
    // Both slots get the forged header, because a reader could otherwise carry on from the one
    // left alone.
    for (int slot = 0; slot < 2; ++slot) {
      EncodeHeader(h, reinterpret_cast<uint8_t*>(&bytes[size_t(slot) * kHeaderSlotSize]));
    }
    Store(bytes);
  }
  // The first leaf: the leftmost path from the root.
  uint32_t FirstLeaf() const {
    std::string bytes = Contents();
    uint32_t id = header_.root;
    // Leaves are at level 0 and the root at height - 1, so the loop follows height - 1 links: one
    // for height 2, none for height 1, where the root is itself the leaf. Each turn takes item 0,
    // which starts right after the page header.
    for (int level = header_.height - 1; level > 0; --level) {
      const uint8_t* page = reinterpret_cast<const uint8_t*>(&bytes[size_t(id) * kPageSize]);
      id = ItemChild(page + kPageHeaderSize, kKeyLength);
    }
    return id;
  }

  // Uses the file every way a reader or writer would; returns the records raised.
  std::vector<ErrorRecord> Exercise() const {
    // The catcher must exist before Open, whose own failures count among the returned records.
    ErrorCatcher errors;
    IndexFile index;
    if (index.Open(path_)) {
      IndexCursor cursor(&index);
      int steps = 0;
      // The limit ends a walk that a damaged link has sent in a circle. steps is not reset in
      // between, so the limit of 200000 covers both walks together.
      for (bool ok = cursor.First(); ok && steps < 100000; ok = cursor.Next()) ++steps;
      for (bool ok = cursor.Last(); ok && steps < 200000; ok = cursor.Prev()) ++steps;
      uint64_t size = index.size();
      // Samples positions 1, 98, 195 and so on; the cap bounds the loop whatever entry count the
      // header claims.
      for (uint64_t k = 1; k <= size && k < 100000; k += 97) cursor.GoToOrdinal(k);
      std::string key(kKeyLength, 'M');
      cursor.Seek(key, 1);
      index.OrdinalOf(key, 1);
      // Verify precedes the two changes so that it sees the damage as stored, not pages a writer
      // may have replaced. Return values are ignored here, since callers judge by the records
      // alone.
      index.Verify();
      index.Insert(key, 77777);
      index.Erase(key, 77777);
    }
    return errors.records();
  }

  void ExpectCorruptionReported(const std::string& label) const {
    std::vector<ErrorRecord> records = Exercise();
    ASSERT_FALSE(records.empty()) << label;
    bool corruption = false;
    // Each record must name this subsystem and file, but one with the corruption code is enough;
    // the others may carry different codes.
    for (const ErrorRecord& r : records) {
      EXPECT_EQ(r.sub_system, "DBFNTX") << label;
      EXPECT_EQ(r.filename, path_) << label;
      corruption = corruption || r.gen_code == kEgCorruption;
    }
    EXPECT_TRUE(corruption) << label << ": " << records[0].description;
  }

  TempDir dir_;
  std::string path_;
  Model model_;
  IndexHeader header_;
  int current_slot_ = 0;
};

TEST_F(IndexCorruptTest, TruncatedFilesAreReported) {
  std::string original = Contents();
  // The cuts leave nothing, part of the header area, page 0 alone, 1000 bytes more than that, half
  // the file, and all but the last byte.
  const size_t sizes[] = {0, 100, kHeaderSlotSize + 10, kPageSize, kPageSize + 1000,
                          original.size() / 2, original.size() - 1};
  for (size_t size : sizes) {
    // Each round starts from the original bytes, since the last cut shortened the file and
    // Exercise may have changed it too.
    Store(original);
    ShrinkTo(size);
    ExpectCorruptionReported("truncated to " + std::to_string(size));
  }
}

TEST_F(IndexCorruptTest, FlippedBytesAreReported) {
  struct Case {
    const char* name;
    // Counted from the start of the file: page id times page size, plus a position inside that
    // page.
    size_t offset;
  } cases[] = {
      {"both header slots", 0},  // the second slot is flipped below as well
      {"root page", size_t(header_.root) * kPageSize + 20},
      {"first leaf", size_t(FirstLeaf()) * kPageSize + 100},
      {"leaf checksum", size_t(FirstLeaf()) * kPageSize + kPageChecksumOffset},
  };
  std::string original = Contents();
  for (const Case& c : cases) {
    Store(original);
    FlipByte(c.offset);
    // With one slot intact the file would still open and nothing would be reported, so this case
    // has to damage both.
    if (c.offset == 0) FlipByte(kHeaderSlotSize + 40);
    ExpectCorruptionReported(c.name);
  }
}

TEST_F(IndexCorruptTest, ForgedPagesAreReported) {
  const int L = kKeyLength;
  // An inner item holds the key, a record number at L, the child page at L + 4 and that child's
  // entry count at L + 8. Counted from the end of the page header, the child field of item 1 is at
  // 42 + 34 = 76 and the count of item 0 at 38.
  const int inner = L + 12;
  // Byte 0 of a page is its kind, byte 1 its level, and bytes 2 and 3 its item count. ForgePage
  // seals each edit, so the contradiction must be found in the values: 60000 leaf items, for
  // instance, would need 2040000 bytes.
  struct Case {
    const char* name;
    uint32_t page;
    std::function<void(Page*)> edit;
  } cases[] = {
      {"leaf count", FirstLeaf(), [](Page* p) { Put16(&p->bytes[2], uint16_t(ItemCount(*p) - 1)); }},
      {"leaf count over capacity", FirstLeaf(), [](Page* p) { Put16(&p->bytes[2], 60000); }},
      {"leaf made free", FirstLeaf(), [](Page* p) { p->bytes[0] = uint8_t(PageKind::kFree); }},
      {"leaf keys out of order", FirstLeaf(),
       [](Page* p) { std::memset(&p->bytes[kPageHeaderSize], 'z', 4); }},
      {"root level", header_.root, [](Page* p) { p->bytes[1] = uint8_t(p->bytes[1] + 1); }},
      {"child page zero", header_.root,
       [&](Page* p) { Put32(&p->bytes[kPageHeaderSize + inner + L + 4], 0); }},
      {"child page out of range", header_.root,
       [&](Page* p) { Put32(&p->bytes[kPageHeaderSize + inner + L + 4], 0x7FFFFFFF); }},
      {"child points at the root", header_.root,
       [&](Page* p) { Put32(&p->bytes[kPageHeaderSize + inner + L + 4], header_.root); }},
      {"child entry count", header_.root,
       [&](Page* p) { Put32(&p->bytes[kPageHeaderSize + L + 8], 1); }},
      {"separator out of order", header_.root,
       [&](Page* p) { std::memset(&p->bytes[kPageHeaderSize + inner], 0xFF, size_t(L)); }},
  };
  std::string original = Contents();
  for (const Case& c : cases) {
    Store(original);
    ForgePage(c.page, c.edit);
    ExpectCorruptionReported(c.name);
  }
}

// Damage found by the checks made while descending and on each page read, without a full
// Verify: a walk, a seek, an ordinal lookup or a change reports it, and none of them loops.
TEST_F(IndexCorruptTest, DescendingReadersAndWritersFindMisplacedPages) {
  const int L = kKeyLength;
  const int inner = L + 12;
  const int leaf = L + 4;
  // second_leaf is read straight from item 1 of the root, which gives a leaf only while the root's
  // children are leaves.
  ASSERT_EQ(header_.height, 2);
  std::string bytes = Contents();
  const auto* root = reinterpret_cast<const uint8_t*>(&bytes[size_t(header_.root) * kPageSize]);
  const uint32_t second_leaf = ItemChild(root + kPageHeaderSize + inner, L);
  // A separator of the root, and the key of an entry in the last leaf.
  auto swap_items = [](Page* p, int size, int a, int b) {
    // Item points into the page itself, so item a is copied aside before b overwrites it. Whole
    // items move, which leaves the page with the same items and count and only their order wrong.
    std::vector<uint8_t> item(Item(*p, a, size), Item(*p, a, size) + size);
    std::memcpy(&p->bytes[kPageHeaderSize + size_t(a) * size], Item(*p, b, size), size_t(size));
    std::memcpy(&p->bytes[kPageHeaderSize + size_t(b) * size], item.data(), size_t(size));
  };
  struct Case {
    const char* name;
    uint32_t page;
    std::function<void(Page*)> edit;
  } cases[] = {
      {"two entries of the first leaf swapped", FirstLeaf(),
       [&](Page* p) { swap_items(p, leaf, 3, 4); }},
      {"the last two entries of a leaf swapped", second_leaf,
       [&](Page* p) { swap_items(p, leaf, ItemCount(*p) - 2, ItemCount(*p) - 1); }},
      {"two separators of the root swapped", header_.root,
       [&](Page* p) { swap_items(p, inner, 1, 2); }},
      {"two children of the root swapped with their counts", header_.root,
       [&](Page* p) {
         // Only the child page (4) and its entry count (8) change places, while the separators
         // stay. Each child still has the level and count its item promises; what no longer fits
         // is the range of its keys.
         for (int field : {4, 8}) {
           uint8_t* a = &p->bytes[kPageHeaderSize + size_t(inner) + L + field];
           uint8_t* b = &p->bytes[kPageHeaderSize + 2 * size_t(inner) + L + field];
           uint32_t t = Get32(a);
           Put32(a, Get32(b));
           Put32(b, t);
         }
       }},
      {"a child link to the root itself (wrong level)", header_.root,
       [&](Page* p) { Put32(&p->bytes[kPageHeaderSize + 2 * size_t(inner) + L + 4], header_.root); }},
  };
  std::string original = Contents();
  for (const Case& c : cases) {
    Store(original);
    ForgePage(c.page, c.edit);
    ErrorCatcher errors;
    IndexFile index;
    // Open is expected to succeed even when the root is the damaged page, so the report has to
    // come from the uses below.
    ASSERT_TRUE(index.Open(path_)) << c.name;
    std::vector<std::function<void()>> uses = {
        [&] {
          IndexCursor cursor(&index);
          size_t steps = 0;
          // An intact walk ends by itself after model_.size() steps; a circular one is cut off one
          // step later.
          for (bool ok = cursor.First(); ok && steps <= model_.size(); ok = cursor.Next()) ++steps;
        },
        [&] {
          IndexCursor cursor(&index);
          size_t steps = 0;
          for (bool ok = cursor.Last(); ok && steps <= model_.size(); ok = cursor.Prev()) ++steps;
        },
    };
    for (const IndexEntry& e : model_) {  // every entry looked up and re-inserted
      // Going through the whole model makes some descent reach the damaged page, wherever it is.
      // The closures run later, so each holds its own copy of e.
      uses.push_back([&index, e] {
        IndexCursor cursor(&index);
        cursor.Seek(e.key, e.recno);
        index.OrdinalOf(e.key, e.recno);
        index.Insert(e.key, e.recno);
      });
    }
    // The two walks come first in the list, before an Insert can touch the pages.
    for (auto& use : uses) use();
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_EQ(errors.records()[0].gen_code, kEgCorruption) << c.name;
  }
}

TEST_F(IndexCorruptTest, ForgedHeadersAreReported) {
  // The height cases contradict the root page: raising 2 to 3 asks for a root at level 2 where the
  // page says 1, and setting 1 asks for a leaf. In the page count case, root + 50 stays below
  // page_count + 100, so the forged header agrees with itself.
  struct Case {
    const char* name;
    std::function<void(IndexHeader*)> edit;
  } cases[] = {
      {"root past the end", [](IndexHeader* h) { h->root = h->page_count + 5; }},
      {"page count past the file", [](IndexHeader* h) { h->page_count += 100, h->root += 50; }},
      {"entry count", [](IndexHeader* h) { h->entries += 1; }},
      {"height", [](IndexHeader* h) { h->height += 1; }},
      {"key length", [](IndexHeader* h) { h->key_length = 0; }},
      {"root is a leaf", [](IndexHeader* h) { h->height = 1; }},
  };
  std::string original = Contents();
  for (const Case& c : cases) {
    Store(original);
    ForgeHeader(c.edit);
    ExpectCorruptionReported(c.name);
  }
}

TEST_F(IndexCorruptTest, GarbageAndForeignFilesAreReported) {
  std::string garbage(3 * kPageSize, '\0');
  // The bytes are computed from the position rather than drawn at random, so a failure repeats
  // with the same file.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
  const std::string cases[] = {garbage, std::string(2 * kPageSize, '\0'),
                               std::string("\x03\x7a\x0c\x17", 4) + std::string(5000, ' ')};
  for (const std::string& bytes : cases) {
    Store(bytes);
    ExpectCorruptionReported("foreign file of " + std::to_string(bytes.size()) + " bytes");
  }
}

TEST_F(IndexCorruptTest, OneDamagedHeaderSlotIsSurvived) {
  for (int slot = 0; slot < 2; ++slot) {
    // The framework has already run SetUp once. Running it again rebuilds the file, so that the
    // round for slot 1 does not inherit the damage to slot 0.
    SetUp();
    FlipByte(size_t(slot) * kHeaderSlotSize + 30);
    ErrorCatcher errors;
    IndexFile index;
    ASSERT_TRUE(index.Open(path_)) << slot;
    EXPECT_TRUE(index.Verify()) << slot;
    // One of the two rounds hits the slot with the larger counter, yet both expect the whole
    // model, the five late inserts included.
    ExpectSameEntries(&index, model_, "slot " + std::to_string(slot) + " damaged");
    // A change must also work from the remaining slot and leave a tree that passes Verify.
    ASSERT_TRUE(index.Insert(std::string(kKeyLength, 'Q'), 5));
    EXPECT_TRUE(index.Verify()) << slot;
    // Survival has to be silent: not even a warning record is accepted.
    EXPECT_TRUE(errors.empty()) << slot;
  }
}

TEST_F(IndexCorruptTest, MissingFileIsAnOpenError) {
  ErrorCatcher errors;
  IndexFile index;
  EXPECT_FALSE(index.Open(dir_.File("missing.x01")));
  // Exactly one record is expected, with the open code rather than the corruption code, so callers
  // can tell an absent file from a damaged one.
  ASSERT_EQ(errors.records().size(), 1u);
  EXPECT_EQ(errors.records()[0].gen_code, kEgOpen);
  EXPECT_EQ(errors.records()[0].os_code, kOsFileNotFound);
  EXPECT_TRUE(errors.records()[0].can_retry);
  EXPECT_FALSE(index.is_open());
}

}  // namespace
}  // namespace rostelle
