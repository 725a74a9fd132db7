// Memo files: texts of every size round trip, a new text never touches the blocks already in the
// file, dBASE IV memo files are read, and damaged files give errors.
#include "tables/memo_file.h"

#include <gtest/gtest.h>

#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Exercises MemoFile against real files in a temporary directory, checking both what it returns
// and the bytes it leaves on disk. The fixture creates an empty memo file and keeps it open as
// dBASE III, and its Write and Read helpers turn a failed call into a test failure that carries
// the error's description. The tests also read the same file by path, or overwrite it with crafted
// bytes, to see past the open object or to feed it damage. The last test needs no file: it checks
// the ten-character form in which a block number is written.
class MemoFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.dbt");
    ErrorRecord error;
    ASSERT_TRUE(MemoFile::Create(path_, &error)) << error.description;
    ASSERT_TRUE(memo_.Open(path_, MemoKind::kDbase3, Access::kReadWrite, &error));
  }
  uint32_t Write(const std::string& text) {
    uint32_t block = 0;
    ErrorRecord error;
    EXPECT_TRUE(memo_.Write(text, &block, &error)) << error.description;
    return block;
  }
  std::string Read(uint32_t block) {
    std::string text;
    ErrorRecord error;
    EXPECT_TRUE(memo_.Read(block, &text, &error)) << error.description;
    return text;
  }

  testing::TempDir dir_;
  std::string path_;
  MemoFile memo_;
};

TEST_F(MemoFileTest, NewFileIsOneHeaderBlock) {
  std::string bytes = ReadFile(path_);
  ASSERT_EQ(bytes.size(), 512u);
  // The first four bytes hold the next free block number, low byte first. Block 0 is the header
  // itself, so the first text goes to block 1.
  EXPECT_EQ(ReadLe32(bytes.data()), 1u);
}

TEST_F(MemoFileTest, TextsRoundTripAcrossBlockBoundaries) {
  // The middle sizes surround the point where a text and its two end marks stop fitting one block:
  // 510 + 2 fills 512 exactly, while 511 pushes the second mark into another block. 70000 is
  // beyond what a 16-bit length could hold.
  for (size_t size : {1u, 509u, 510u, 511u, 512u, 1500u, 70000u}) {
    std::string text(size, 'x');
    // The pattern repeats every 26 bytes, which does not divide 512, so a block that was swapped
    // or read twice would show up as a mismatch.
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    uint32_t block = Write(text);
    EXPECT_EQ(Read(block), text) << size;
    std::string bytes = ReadFile(path_);
    EXPECT_EQ(bytes.size() % 512, 0u) << size;
    // The next free number must point exactly at the end of the file, which is where the next text
    // will go.
    EXPECT_EQ(ReadLe32(bytes.data()) * 512, bytes.size()) << size;
    EXPECT_EQ(bytes.substr(block * 512 + size, 2), "\x1A\x1A") << size;
  }
  // An empty text takes no block. Reference 0 can stand for it because block 0 is the header and
  // never holds a text.
  EXPECT_EQ(Write(""), 0u);
  EXPECT_EQ(Read(0), "");
}

TEST_F(MemoFileTest, NewTextsGoAfterEveryBlockInTheFile) {
  uint32_t first = Write(std::string(600, 'a'));  // two blocks
  uint32_t second = Write("other");
  EXPECT_EQ(first, 1u);
  // 600 bytes and two end marks need 602 bytes, so the first text fills blocks 1 and 2 and the
  // next one starts at 3.
  EXPECT_EQ(second, 3u);
  for (const std::string& text : {std::string("short"), std::string(1000, 'b')}) {
    const std::string before = ReadFile(path_);
    uint32_t block = Write(text);
    EXPECT_EQ(block * 512, before.size()) << text.size();
    const std::string after = ReadFile(path_);
    // The comparison starts at byte 4 because the next free number in front of it changes with
    // each text written.
    EXPECT_EQ(after.substr(4, before.size() - 4), before.substr(4)) << "old blocks untouched";
    EXPECT_EQ(Read(block), text);
  }
  EXPECT_EQ(Read(first), std::string(600, 'a'));
  EXPECT_EQ(Read(second), "other");
  // A next-free number pointing back into the file is not trusted.
  std::string bytes = ReadFile(path_);
  // Block 2 is the second half of the 600-byte text, so a write that followed this number would
  // overwrite live data.
  bytes[0] = 2, bytes[1] = bytes[2] = bytes[3] = 0;
  WriteFile(path_, bytes);
  EXPECT_EQ(Write("end") * 512, bytes.size());
  EXPECT_EQ(Read(second), "other");
}

TEST_F(MemoFileTest, DamagedFilesGiveErrors) {
  uint32_t block = Write("hello");
  // The file holding "hello" is 1024 bytes, so block 40 lies far outside it. Cutting it at 512 + 3
  // leaves "hel" with no end mark. The last case claims a length of 255 with only three bytes
  // behind it, and its string is given an explicit size because the zero bytes would otherwise end
  // the literal.
  struct Case {
    const char* name;
    uint32_t block;
    std::string file;
  } cases[] = {
      {"block beyond the end", 40, ReadFile(path_)},
      {"text without its end mark", block, ReadFile(path_).substr(0, 512 + 3)},
      {"dBASE IV length past the end", 1,
       std::string(512, '\0') + std::string("\xFF\xFF\x08\x00\xFF\x00\x00\x00", 8) + "abc"},
  };
  for (const Case& c : cases) {
    WriteFile(path_, c.file);
    MemoFile memo;
    ErrorRecord error;
    // Opening must succeed here: the header is whole, and the damage only comes to light when the
    // block is read.
    ASSERT_TRUE(memo.Open(path_, MemoKind::kDbase3, Access::kReadOnly, &error)) << c.name;
    std::string text;
    EXPECT_FALSE(memo.Read(c.block, &text, &error)) << c.name;
    EXPECT_EQ(error.gen_code, kEgCorruption) << c.name;
    EXPECT_EQ(error.sub_system, "DBFNTX") << c.name;
  }
  // Five bytes cannot hold a header, so this file is already refused at Open.
  WriteFile(path_, "short");
  MemoFile memo;
  ErrorRecord error;
  EXPECT_FALSE(memo.Open(path_, MemoKind::kDbase3, Access::kReadOnly, &error));
}

TEST_F(MemoFileTest, ReadsDbase4MemoFilesWithTheirBlockSize) {
  std::string file(1024, '\0');
  file[0] = 3;                       // next free block
  // The block size is stored low byte first, so 00 04 reads as 0x0400, which is 1024.
  file[20] = 0x00, file[21] = 0x04;  // block size 1024
  // The length counts the eight bytes in front of the text as well: 0x0D is 13, which is 8 + 5 for
  // "hello". In the next block 0x0A is 8 + 2 for "hi".
  std::string memo = std::string("\xFF\xFF\x08\x00", 4) + std::string("\x0D\x00\x00\x00", 4) +
                     "hello";
  memo.resize(1024, '\0');
  file += memo;
  file += std::string("\xFF\xFF\x08\x00\x0A\x00\x00\x00", 8) + "hi";
  file.resize(3 * 1024, '\0');
  WriteFile(path_, file);
  MemoFile iv;
  ErrorRecord error;
  ASSERT_TRUE(iv.Open(path_, MemoKind::kDbase4, Access::kReadWrite, &error));
  EXPECT_EQ(iv.block_size(), 1024);
  std::string text;
  ASSERT_TRUE(iv.Read(1, &text, &error)) << error.description;
  EXPECT_EQ(text, "hello");
  ASSERT_TRUE(iv.Read(2, &text, &error)) << error.description;
  EXPECT_EQ(text, "hi");
  uint32_t block = 0;
  ASSERT_TRUE(iv.Write("written in kind", &block, &error));
  // The header named block 3 as the next free one, and the file is exactly three blocks of 1024
  // bytes long, so both agree on the place.
  EXPECT_EQ(block, 3u);
  ASSERT_TRUE(iv.Read(block, &text, &error));
  EXPECT_EQ(text, "written in kind");
}

TEST(MemoPointerTest, ParseAndFormat) {
  // Blanks may stand on either side of the digits, but not between them. 9999999999 has only
  // digits yet is refused, because it exceeds the largest 32-bit value, 4294967295.
  struct Case {
    const char* bytes;
    bool ok;
    uint32_t block;
  } cases[] = {
      {"          ", true, 0}, {"         7", true, 7}, {"0000000012", true, 12},
      {"12        ", true, 12}, {"  1 2     ", false, 0}, {"    abc   ", false, 0},
      {"9999999999", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a successful parse that left the output unset would be noticed.
    uint32_t block = 99;
    EXPECT_EQ(ParseMemoPointer(c.bytes, &block), c.ok) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(block, c.block) << c.bytes;
    }
  }
  EXPECT_EQ(FormatMemoPointer(0), "          ");
  EXPECT_EQ(FormatMemoPointer(42), "        42");
}

}  // namespace
}  // namespace rostelle
