// Tables of the other xBase programs built byte by byte from their documented layouts (dBASE 7,
// FoxPro 2 and FoxBASE with .FPT memos, Visual FoxPro with varchar and null flags, dBASE IV),
// read through the table layer; the dialects' features that are not read are refused by name.
#include "tables/xbase_dialect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "tables/table.h"
#include "tables/testing/temp_dir.h"
#include "tables/testing/xbase_tables.h"

namespace rostelle {
namespace {

using testing::BitsOf;
using testing::Dbase4MemoBytes;
using testing::Dbase7Double;
using testing::Dbase7Long;
using testing::FptBytes;
using testing::Le;
using testing::Padded;
using testing::StoredField;
using testing::TableBytes;
using testing::WriteFile;

class DialectTest : public ::testing::Test {
 protected:
  // Writes the table (and its memo file) and opens it read-only; the error raised, if any.
  std::optional<ErrorRecord> Open(const std::string& table, const std::string& memo_name = "",
                                  const std::string& memo = "", Access access = Access::kReadOnly) {
    WriteFile(path_, table);
    if (!memo_name.empty()) WriteFile(dir_.File(memo_name), memo);
    try {
      table_.Open(path_, OpenMode::kShared, access);
      table_.GoTop();
    } catch (const TableError& e) {
      return e.record();
    }
    return std::nullopt;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 1; i <= table_.FieldCount(); ++i) names.push_back(table_.FieldName(i));
    return names;
  }
  std::string Text(int position) {
    std::string_view t = table_.FieldBytes(position);
    const size_t begin = t.find_first_not_of(' ');
    const size_t end = t.find_last_not_of(' ');
    return begin == std::string_view::npos ? "" : std::string(t.substr(begin, end - begin + 1));
  }

  testing::TempDir dir_;
  std::string path_ = dir_.File("t.dbf");
  Table table_;
};

TEST_F(DialectTest, Dbase7ReadsLongNamesBinaryNumbersTimestampsAndMemos) {
  const std::string long_name = "CONTACT_NAME_OF_THIRTY_ONE_CHAR";
  ASSERT_EQ(long_name.size(), 31u);
  const std::vector<StoredField> fields = {
      {long_name, 'C', 12}, {"Visits", 'I', 4}, {"ID", '+', 4},     {"BALANCE", 'O', 8, 2},
      {"SEEN", '@', 8},     {"NOTES", 'M', 10}, {"PHOTO", 'B', 10}, {"ACTIVE", 'L', 1}};
  // 2021-03-04 05:06:07 is day 737852 after 0001-01-01.
  const double seen = 737852.0 * 86400000 + 18367000;
  const std::vector<std::string> records = {
      Padded("Ann Lee", 12) + Dbase7Long(42) + Dbase7Long(1) + Dbase7Double(-1234.5) +
          Dbase7Double(seen) + "         1" + "          " + "T",
      Padded("Bob", 12) + Dbase7Long(-7) + Dbase7Long(2) + Dbase7Double(0.25) +
          std::string(8, '\0') + "          " + "         2" + "F"};
  ASSERT_EQ(Open(TableBytes(0x8C, fields, records), "t.dbt",
                 Dbase4MemoBytes(64, {"first memo\r\nof Ann"})),
            std::nullopt);
  EXPECT_EQ(table_.file().dialect(), XbaseDialect::kDbase7);
  EXPECT_EQ(Names(), (std::vector<std::string>{long_name, "Visits", "ID", "BALANCE", "SEEN",
                                               "NOTES", "ACTIVE"}));
  EXPECT_EQ(table_.RecordCount(), 2u);
  EXPECT_EQ(Text(1), "Ann Lee");
  EXPECT_EQ(Text(2), "42");
  EXPECT_EQ(Text(3), "1");
  EXPECT_EQ(table_.FieldNumber(4), -1234.5);
  EXPECT_EQ(table_.FieldDate(5), (Date{2021, 3, 4}));
  EXPECT_EQ(table_.FieldMemo(6), "first memo\r\nof Ann");
  EXPECT_TRUE(table_.FieldLogical(7));
  table_.Skip();
  EXPECT_EQ(Text(2), "-7");
  EXPECT_EQ(Text(4), "0.25");
  EXPECT_TRUE(table_.FieldDate(5).empty());
  EXPECT_EQ(table_.FieldMemo(6), "");
}

TEST_F(DialectTest, FoxProMemosFollowTheirBlockSize) {
  // Offset 18 of a descriptor is reserved in FoxPro 2: a stray value there hides no field.
  const std::vector<StoredField> fields = {
      {"NAME", 'C', 8, 0, 0x01}, {"AMOUNT", 'F', 10, 2}, {"NOTES", 'M', 10}, {"LOGO", 'G', 10}};
  const std::string long_text(300, 'x');
  struct Case {
    uint8_t version;
    int block_size;
  } cases[] = {{0xF5, 64}, {0xFB, 100}, {0xF5, 512}};
  for (const Case& c : cases) {
    const std::string fpt = FptBytes(c.block_size, 8, {long_text, "second"});
    const uint32_t second =
        8 + static_cast<uint32_t>((8 + long_text.size() + c.block_size - 1) / c.block_size);
    const std::vector<std::string> records = {
        Padded("Ann", 8) + "     12.50" + "         8" + "         9",
        Padded("Bob", 8) + "     -1.00" + Padded("", 10 - std::to_string(second).size()) +
            std::to_string(second) + "          "};
    ASSERT_EQ(Open(TableBytes(c.version, fields, records), "T.FPT", fpt), std::nullopt)
        << c.block_size;
    EXPECT_EQ(Names(), (std::vector<std::string>{"NAME", "AMOUNT", "NOTES"})) << c.block_size;
    EXPECT_EQ(table_.FieldNumber(2), 12.5) << c.block_size;
    EXPECT_EQ(table_.FieldMemo(3), long_text) << c.block_size;
    table_.Skip();
    EXPECT_EQ(table_.FieldMemo(3), "second") << c.block_size;
    table_.Close();
  }
}

TEST_F(DialectTest, VisualFoxProVarcharsAndNullFlags) {
  // Bits: NICK length 0, NICK null 1, RAW length 2, SCORE null 3, WHEN null 4.
  const std::vector<StoredField> fields = {
      {"NICK", 'V', 10, 0, 0x02}, {"RAW", 'Q', 4},
      {"SCORE", 'I', 4, 0, 0x02}, {"WHEN", 'T', 8, 0, 0x02},
      {"PRICE", 'Y', 8},          {"RATIO", 'B', 8, 3},
      {"NOTE", 'M', 4},           {"_NullFlags", '0', 1, 0, 0x05}};
  auto record = [](std::string nick, std::string raw, int score, uint32_t day, int64_t price,
                   double ratio, uint32_t memo, uint8_t flags) {
    return nick + raw + Le(static_cast<uint32_t>(score), 4) + Le(day, 4) + Le(0, 4) +
           Le(static_cast<uint64_t>(price), 8) + Le(BitsOf(ratio), 8) + Le(memo, 4) +
           std::string(1, static_cast<char>(flags));
  };
  const std::vector<std::string> records = {
      record(std::string("Ann\0\0\0\0\0\0\x03", 10), std::string("ab\0\x02", 4), 42, 2459278,
             123400, 0.125, 8, 0x01 | 0x04),
      record(Padded("Bobby Tabs", 10), "wxyz", 7, 2459278, -5, -2.5, 0, 0x02 | 0x08 | 0x10),
  };
  ASSERT_EQ(Open(TableBytes(0x32, fields, records), "t.fpt", FptBytes(64, 8, {"vfp memo"})),
            std::nullopt);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"NICK", "RAW", "SCORE", "WHEN", "PRICE", "RATIO", "NOTE"}));
  EXPECT_EQ(table_.FieldBytes(1), Padded("Ann", 10));
  EXPECT_EQ(table_.FieldBytes(2), Padded("ab", 4));
  EXPECT_EQ(Text(3), "42");
  EXPECT_EQ(table_.FieldDate(4), (Date{2021, 3, 4}));
  EXPECT_EQ(Text(5), "12.3400");
  EXPECT_EQ(table_.format().field(5).desc.decimals, 4);
  EXPECT_EQ(Text(6), "0.125");
  EXPECT_EQ(table_.FieldMemo(7), "vfp memo");
  table_.Skip();
  EXPECT_EQ(Text(1), "") << "a null varchar reads blank";
  EXPECT_EQ(Text(2), "wxyz");
  EXPECT_EQ(Text(3), "") << "a null integer reads blank";
  EXPECT_TRUE(table_.FieldDate(4).empty());
  EXPECT_EQ(Text(5), "-0.0005");
  EXPECT_EQ(Text(6), "-2.5");
  EXPECT_EQ(table_.FieldMemo(7), "");
}

TEST_F(DialectTest, Dbase4MemosWithALengthHeader) {
  const std::vector<StoredField> fields = {{"NAME", 'C', 6}, {"NOTES", 'M', 10}};
  const std::string text(1500, 'm');
  ASSERT_EQ(Open(TableBytes(0x8B, fields, {Padded("Ann", 6) + "         1"}), "t.dbt",
                 Dbase4MemoBytes(1024, {text})),
            std::nullopt);
  EXPECT_EQ(table_.file().dialect(), XbaseDialect::kNone) << "read as it is";
  EXPECT_EQ(table_.FieldMemo(2), text);
}

TEST_F(DialectTest, UnreadableFeaturesAreRefusedByName) {
  const std::vector<StoredField> plain = {{"NAME", 'C', 6}};
  const std::vector<std::string> one = {Padded("Ann", 6)};
  struct Case {
    const char* name;
    std::string table;
    Access access;
    const char* message;  // empty: a corruption
  } cases[] = {
      {"encrypted Visual FoxPro", TableBytes(0x30, plain, one, 1), Access::kReadOnly,
       " is a Visual FoxPro table with encrypted data, which cannot be imported"},
      {"encrypted dBASE IV", TableBytes(0x8B, plain, one, 1), Access::kReadOnly,
       " is a dBASE IV table with encrypted data, which cannot be imported"},
      {"encrypted dBASE 7", TableBytes(0x04, plain, one, 1), Access::kReadOnly,
       " is a dBASE 7 table with encrypted data, which cannot be imported"},
      {"unknown type",
       TableBytes(0x30, {{"NAME", 'C', 6}, {"BLOB", 'X', 4}}, {Padded("Ann", 6) + "abcd"}),
       Access::kReadOnly,
       " is a Visual FoxPro table with field BLOB of type X, which cannot be "
       "imported"},
      {"written to", TableBytes(0xF5, plain, one), Access::kReadWrite,
       " is a FoxPro table, which is read only as a source"},
      {"bad width", TableBytes(0x31, {{"N", 'I', 5}}, {"12345"}), Access::kReadOnly, ""},
      {"unknown version", TableBytes(0x99, plain, one), Access::kReadOnly, ""},
  };
  for (const Case& c : cases) {
    const std::optional<ErrorRecord> error = Open(c.table, "", "", c.access);
    ASSERT_TRUE(error.has_value()) << c.name;
    if (*c.message != '\0') {
      EXPECT_TRUE(IsDialectRefusal(*error)) << c.name;
      EXPECT_EQ(DescribeError(*error), path_ + c.message) << c.name;
    } else {
      EXPECT_FALSE(IsDialectRefusal(*error)) << c.name;
      EXPECT_EQ(error->gen_code, kEgCorruption) << c.name;
      EXPECT_EQ(error->description.rfind("Corruption detected: ", 0), 0u) << c.name;
    }
  }
}

}  // namespace
}  // namespace rostelle
