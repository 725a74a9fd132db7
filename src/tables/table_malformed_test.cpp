// Tables that other programs wrote or damaged: lenient where readers are lenient, an error
// record (never a crash) for anything else, companion memo files found whatever their case.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tables/dbf_header.h"
#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Writes a sound table with a memo file, changes their bytes directly, and checks what Table makes
// of the result. The fixture stores three records with memos; the tests then cut, patch, rename or
// remove the files while no Table has them open, and open them again. Damage that must fail goes
// through OpenAndWalk, which turns the thrown error into a return value, while tolerated oddities
// are read with ordinary calls. Offsets are worked out from kHeader and kLength, so those must
// agree with kFields.
const FieldList kFields = {{"NAME", FieldType::kCharacter, 6, 0},
                           {"FLAG", FieldType::kLogical, 1, 0},
                           {"NOTE", FieldType::kMemo, 10, 0}};
// A 32-byte header, 32 bytes for each of three fields and a terminator: 129 bytes.
constexpr size_t kHeader = 32 + 32 * 3 + 1;
// The deletion flag, NAME, FLAG and NOTE: 18 bytes. Within a record FLAG is at offset 7 and NOTE
// at 8, so the FLAG of record 2 is at 129 + 18 + 7 = 154.
constexpr size_t kLength = 1 + 6 + 1 + 10;

class MalformedTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.dbf");
    memo_ = dir_.File("t.dbt");
    ASSERT_TRUE(Table::Create(path_, kFields));
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
    for (const char* name : {"one", "two", "three"}) {
      ASSERT_TRUE(t.AppendBlank());
      ASSERT_TRUE(t.PutText(1, name));
      ASSERT_TRUE(t.PutMemo(3, std::string("memo of ") + name));
    }
  }
  // Opens the table and reads every field of every record; returns the error raised, if any.
  std::optional<ErrorRecord> OpenAndWalk() {
    try {
      Table t;
      t.Open(path_, OpenMode::kShared, Access::kReadOnly);
      for (t.GoTop(); !t.eof(); t.Skip()) {
        // Memo text is fetched only when its field is read, so a bad block or reference shows up
        // here and not at the open.
        for (int i = 1; i <= t.FieldCount(); ++i) t.GetField(i);
      }
    } catch (const TableError& e) {
      return e.record();
    }
    return std::nullopt;
  }

  testing::TempDir dir_;
  std::string path_, memo_;
};

TEST_F(MalformedTableTest, DamageIsReportedAsAnErrorRecord) {
  const std::string table = ReadFile(path_);
  const std::string memo = ReadFile(memo_);
  // The case cutting the memo file to 512 * 2 bytes keeps its header and the first memo, so the
  // walk has to get past record 1 to fail.
  struct Case {
    const char* name;
    std::function<void()> damage;
    int gen_code;
  } cases[] = {
      {"missing table", [&] { std::filesystem::remove(path_); }, kEgOpen},
      {"empty table file", [&] { WriteFile(path_, ""); }, kEgCorruption},
      {"short header", [&] { WriteFile(path_, table.substr(0, 40)); }, kEgCorruption},
      {"wrong record length", [&] { testing::SetByte(path_, 10, 30); }, kEgCorruption},
      {"flipped version byte", [&] { testing::SetByte(path_, 0, '\x7F'); }, kEgCorruption},
      {"flipped field type", [&] { testing::SetByte(path_, 32 + 11, '\x01'); }, kEgCorruption},
      {"missing memo file", [&] { std::filesystem::remove(memo_); }, kEgOpen},
      {"memo block beyond the end",
       [&] { WriteFile(memo_, memo.substr(0, 512 * 2)); }, kEgCorruption},
      {"memo reference not a number",
       [&] { testing::SetByte(path_, kHeader + kLength + 12, 'x'); }, kEgCorruption},
      {"memo header cut", [&] { WriteFile(memo_, memo.substr(0, 10)); }, kEgCorruption},
  };
  for (const Case& c : cases) {
    // Both files are put back first, so each case starts from sound files, even after one that
    // removed a file.
    WriteFile(path_, table);
    WriteFile(memo_, memo);
    c.damage();
    std::optional<ErrorRecord> error = OpenAndWalk();
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->gen_code, c.gen_code) << c.name << ": " << error->description;
    EXPECT_EQ(error->sub_system, "DBFNTX") << c.name;
  }
}

TEST_F(MalformedTableTest, ReadsLenientlyWhereOtherReadersDo) {
  const std::string table = ReadFile(path_);
  // Byte 4 is the low byte of the header's record count. In the last case the header still says 3,
  // but 129 + 2 * 18 + 5 = 170 bytes hold only two whole records, so the count is 2.
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t count;
  } cases[] = {
      {"without the end-of-file byte", table.substr(0, table.size() - 1), 3},
      {"count larger than the file holds",
       [&] { std::string b = table; b[4] = 9; return b; }(), 3},
      {"half a record after the last", table.substr(0, kHeader + 2 * kLength + 5), 2},
  };
  for (const Case& c : cases) {
    WriteFile(path_, c.bytes);
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadOnly)) << c.name;
    EXPECT_EQ(t.RecordCount(), c.count) << c.name;
    t.GoBottom();
    // Reading the memo of the last record shows that the reduced count still ends on a whole
    // record.
    EXPECT_EQ(t.FieldMemo(3).substr(0, 7), "memo of") << c.name;
  }
  // A blank or '?' logical reads as false.
  WriteFile(path_, table);
  testing::SetByte(path_, kHeader + 7, ' ');
  testing::SetByte(path_, kHeader + kLength + 7, '?');
  testing::SetByte(path_, kHeader + 2 * kLength + 7, 'Y');
  Table t;
  ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadOnly));
  std::vector<bool> flags;
  for (t.GoTop(); !t.eof(); t.Skip()) flags.push_back(t.FieldLogical(2));
  EXPECT_EQ(flags, (std::vector<bool>{false, false, true}));
}

TEST_F(MalformedTableTest, AppendAfterAClampedCountMakesTheFileConsistent) {
  std::string bytes = ReadFile(path_);
  // The header now claims 50 records where the file holds 3. The append must become record 4, not
  // 51, and write the true count back, giving 129 + 4 * 18 + 1 = 202 bytes with the end-of-file
  // byte.
  bytes[4] = 50;
  WriteFile(path_, bytes);
  Table t;
  ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadWrite));
  ASSERT_TRUE(t.AppendBlank());
  EXPECT_EQ(t.RecordNumber(), 4u);
  bytes = ReadFile(path_);
  EXPECT_EQ(ReadLe32(bytes.data() + 4), 4u);
  EXPECT_EQ(bytes.size(), kHeader + 4 * kLength + 1);
}

TEST_F(MalformedTableTest, MemoFileIsFoundWhateverItsCase) {
  for (const char* name : {"t.DBT", "t.Dbt", "t.dbt"}) {
    std::filesystem::rename(memo_, dir_.File(name));
    // memo_ follows the file, so the next round renames it from its current name.
    memo_ = dir_.File(name);
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadOnly)) << name;
    EXPECT_EQ(t.FieldMemo(3), "memo of one") << name;
  }
  // Now the base name differs in case as well: T.DBF has to find t.dbt.
  std::filesystem::rename(path_, dir_.File("T.DBF"));
  Table t;
  ASSERT_TRUE(t.Open(dir_.File("T.DBF"), OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(t.FieldMemo(3), "memo of one");
}

TEST_F(MalformedTableTest, ReadsAndWritesDbase4MemoFiles) {
  // Version byte 0x8B marks a dBASE IV table with a memo file. The memo file built below has its
  // header in block 0 and one memo in block 1, which leaves block 2 as the next free one.
  testing::SetByte(path_, 0, '\x8B');
  std::string memo(1024, '\0');
  memo[0] = 2;     // next free block
  // This is the high byte of a little-endian 16-bit size at offset 20: 0x0400 is 1024.
  memo[21] = 0x04;  // block size 1024
  std::string text = "dBASE IV memo";
  // The length is given because the marker contains a zero byte, which would otherwise end the
  // string early.
  memo += std::string("\xFF\xFF\x08\x00", 4);
  // The stored length counts the 8-byte block header too: 13 + 8 = 21.
  memo.push_back(static_cast<char>(text.size() + 8));
  memo += std::string(3, '\0') + text;
  memo.resize(2048, '\0');
  WriteFile(memo_, memo);
  std::string table = ReadFile(path_);
  // Points the NOTE of record 1 at block 1, as a right-aligned number filling the ten-byte field.
  table.replace(kHeader + 8, 10, "         1");
  WriteFile(path_, table);
  {
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadWrite));
    EXPECT_EQ(t.FieldMemo(3), text);
    // Moves to record 2, so the new memo leaves the one of record 1 alone.
    t.Skip();
    ASSERT_TRUE(t.LockRecord());
    ASSERT_TRUE(t.PutMemo(3, "written beside it"));
  }
  Table t;
  ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(t.FieldMemo(3), text);
  t.Skip();
  EXPECT_EQ(t.FieldMemo(3), "written beside it");
  EXPECT_EQ(ReadFile(memo_).size(), 3 * 1024u) << "the new memo took one 1024-byte block";
}

TEST_F(MalformedTableTest, DefaultAnswerLeavesTheTableClosedOrTheValueEmpty) {
  std::vector<int> seen;
  // With kDefault as the answer nothing is thrown: the open returns false, and GoTop on the closed
  // table reports the second error, kEgNoTable.
  ScopedErrorHandler handler([&](const ErrorRecord& e) {
    seen.push_back(e.gen_code);
    return ErrorAction::kDefault;
  });
  std::filesystem::remove(memo_);
  Table t;
  EXPECT_FALSE(t.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_FALSE(t.is_open());
  t.GoTop();
  EXPECT_EQ(seen, (std::vector<int>{kEgOpen, kEgNoTable}));
}

}  // namespace
}  // namespace rostelle
