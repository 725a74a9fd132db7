// Global memory blocks and atoms of one process: allocation, locking, freeing, sizes and stale
// handles; atoms counted and found without regard to case.
#include "platform/qt/dde_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace win::testing {
namespace {

TEST(GlobalMemoryTest, BlocksAreZeroedLockedCountedAndFreed) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 16);
  ASSERT_NE(h, 0);
  EXPECT_LT(h, 0xC000) << "block handles stay below the atoms";
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0) << i;
  // Nine bytes are the eight characters of the text and its terminator, which the comparison below
  // also expects.
  std::memcpy(p, "App.Hide", 9);
  EXPECT_EQ(GlobalLock(h), p) << "a second lock gives the same bytes";
  // Two locks are held, so the count goes 2 to 1 (TRUE), then 1 to 0 (FALSE). At 0 a further
  // unlock also returns FALSE, without taking the count below zero.
  EXPECT_TRUE(GlobalUnlock(h)) << "still locked once";
  EXPECT_FALSE(GlobalUnlock(h)) << "now unlocked";
  EXPECT_FALSE(GlobalUnlock(h)) << "not locked at all";
  std::string bytes;
  ASSERT_TRUE(backend::BlockBytes(h, &bytes));
  EXPECT_EQ(bytes.substr(0, 9), std::string("App.Hide\0", 9));
  std::uint64_t serial = backend::BlockSerial(h);
  EXPECT_NE(serial, 0u);
  EXPECT_EQ(GlobalFree(h), 0);
  // GlobalFree returns 0 on success and the handle itself on failure, so a stale handle comes back
  // unchanged.
  EXPECT_EQ(GlobalFree(h), h) << "freed twice";
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(backend::BlockSerial(h), 0u);
  HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_NE(next, h) << "a freed handle is not handed out again at once";
  EXPECT_NE(backend::BlockSerial(next), serial);
  GlobalFree(next);
}

TEST(GlobalMemoryTest, BadRequestsGetNoBlock) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0), 0);
  EXPECT_EQ(GlobalLock(0), nullptr);
  // 0xBEEF lies below 0xC000, in the range of block handles, but no live block has that number.
  EXPECT_EQ(GlobalSize(0xBEEF), 0u);
  // The explicit length of 7 keeps the embedded zero byte and the final one; a plain C string
  // would end after three bytes.
  HGLOBAL copy = backend::BlockWithBytes(std::string("\x01\x20\x01\x00hi\0", 7));
  std::string bytes;
  ASSERT_TRUE(backend::BlockBytes(copy, &bytes));
  EXPECT_EQ(bytes, std::string("\x01\x20\x01\x00hi\0", 7));
  GlobalFree(copy);
  EXPECT_FALSE(backend::BlockBytes(copy, &bytes));
}

TEST(GlobalAtomTest, NamesAreCountedAndFoundWithoutRegardToCase) {
  ATOM a = GlobalAddAtom("CARETEVENTS");
  ASSERT_GE(a, 0xC000);
  // The second add matches the lower-case key and raises the count to 2, so two deletes are needed
  // below.
  EXPECT_EQ(GlobalAddAtom("CaretEvents"), a);
  EXPECT_EQ(GlobalFindAtom("careteVENTS"), a);
  char buffer[32];
  EXPECT_EQ(GlobalGetAtomName(a, buffer, sizeof buffer), 11u);
  EXPECT_STREQ(buffer, "CARETEVENTS") << "the name as first added";
  // A size of 6 leaves room for five characters and the terminator; the result counts only the
  // characters.
  EXPECT_EQ(GlobalGetAtomName(a, buffer, 6), 5u);
  EXPECT_STREQ(buffer, "CARET");
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("CARETEVENTS"), a) << "one count is left";
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("CARETEVENTS"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a) << "no longer an atom";
  EXPECT_EQ(GlobalGetAtomName(a, buffer, sizeof buffer), 0u);
  ATOM b = GlobalAddAtom("System");
  EXPECT_NE(GlobalAddAtom("SYSTEMS"), b);
  // GlobalFindAtom adds no count, so this one delete removes the atom.
  GlobalDeleteAtom(GlobalFindAtom("SYSTEMS"));
  GlobalDeleteAtom(b);
}

TEST(GlobalAtomTest, EmptyAndOverlongNamesAreNotAtoms) {
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(nullptr), 0);
  EXPECT_EQ(GlobalFindAtom(""), 0);
  // The limit is 255 characters without the terminator: 256 is refused, 255 accepted.
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
  ATOM longest = GlobalAddAtom(std::string(255, 'x').c_str());
  EXPECT_NE(longest, 0);
  GlobalDeleteAtom(longest);
  char buffer[8];
  // Both 0 and 0x1234 are below 0xC000 and are rejected before the value is used to index the atom
  // slots.
  EXPECT_EQ(GlobalGetAtomName(0, buffer, sizeof buffer), 0u);
  EXPECT_EQ(GlobalGetAtomName(0x1234, buffer, sizeof buffer), 0u);
}

}  // namespace
}  // namespace win::testing
