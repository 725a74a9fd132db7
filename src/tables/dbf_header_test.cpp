// The table header: what we write byte for byte, and which headers the parser refuses.
#include "tables/dbf_header.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

FieldList SampleFields() {
  return {{"NAME", FieldType::kCharacter, 20, 0},
          {"AMOUNT", FieldType::kNumeric, 8, 2},
          {"ACTIVE", FieldType::kLogical, 1, 0},
          {"BORN", FieldType::kDate, 8, 0},
          {"NOTES", FieldType::kMemo, 10, 0}};
}

TEST(DbfHeaderTest, EncodedHeaderHasTheWrittenLayout) {
  FieldList fields = SampleFields();
  std::string h = EncodeDbfHeader(fields, 7);
  ASSERT_EQ(h.size(), 32u + 32u * fields.size() + 1u);
  EXPECT_EQ(static_cast<uint8_t>(h[0]), kVersionDbase3Memo);
  EXPECT_EQ(ReadLe32(h.data() + 4), 7u);
  EXPECT_EQ(ReadLe16(h.data() + 8), h.size());
  EXPECT_EQ(ReadLe16(h.data() + 10), 1 + 20 + 8 + 1 + 8 + 10);
  for (int i = 12; i < 32; ++i) {
    EXPECT_EQ(h[i], i == 29 ? '\x01' : '\0') << "prefix byte " << i;
  }
  EXPECT_EQ(h.back(), kDbfTerminator);
  for (size_t f = 0; f < fields.size(); ++f) {
    const char* d = h.data() + 32 + 32 * f;
    EXPECT_EQ(std::string(d), fields[f].name) << f;
    for (int i : {12, 13, 14, 15, 18, 19, 20, 25, 31}) EXPECT_EQ(d[i], '\0') << f << " " << i;
  }
  FieldList plain = {{"A", FieldType::kCharacter, 3, 0}};
  EXPECT_EQ(static_cast<uint8_t>(EncodeDbfHeader(plain, 0)[0]), kVersionDbase3);
}

TEST(DbfHeaderTest, ParseReadsBackWhatWasEncoded) {
  DbfHeader header;
  std::string problem;
  ASSERT_TRUE(ParseDbfHeader(EncodeDbfHeader(SampleFields(), 3), &header, &problem)) << problem;
  EXPECT_EQ(header.fields, SampleFields());
  EXPECT_EQ(header.record_count, 3u);
  EXPECT_EQ(header.memo_kind(), MemoKind::kDbase3);
  EXPECT_GE(header.year, 2000);
}

TEST(DbfHeaderTest, RefusesHeadersThatAreNotTables) {
  const std::string good = EncodeDbfHeader(SampleFields(), 0);
  auto with = [&](size_t offset, char value) {
    std::string bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short prefix", good.substr(0, 20)},
      {"cut in the descriptors", good.substr(0, 80)},
      {"unknown version", with(0, '\x02')},
      {"record length wrong", with(10, '\x05')},
      {"header length tiny", with(8, '\x21')},
      {"unknown field type", with(32 + 11, 'X')},
      {"date width not 8", with(32 * 4 + 16, '\x07')},
      {"logical width not 1", with(32 * 3 + 16, '\x02')},
      {"empty field name", with(32, '\0')},
      {"no fields", with(32, kDbfTerminator)},
      {"memo in a later format", with(0, '\x30')},
  };
  for (const Case& c : cases) {
    DbfHeader header;
    std::string problem;
    EXPECT_FALSE(ParseDbfHeader(c.bytes, &header, &problem)) << c.name;
    EXPECT_FALSE(problem.empty()) << c.name;
  }
}

TEST(DbfHeaderTest, AcceptsOtherWritersHeaders) {
  FieldList fields = {{"A", FieldType::kCharacter, 5, 0}, {"N", FieldType::kFloat, 10, 3}};
  struct Case {
    const char* name;
    uint8_t version;
    size_t extra;  // bytes some writers keep after the terminator
  } cases[] = {{"dBASE III", 0x03, 0}, {"dBASE IV memo", 0x8B, 0}, {"later format", 0x30, 263}};
  for (const Case& c : cases) {
    std::string bytes = EncodeDbfHeader(fields, 0);
    bytes[0] = static_cast<char>(c.version);
    bytes.append(c.extra, '\0');
    bytes[8] = static_cast<char>(bytes.size() & 0xFF);
    bytes[9] = static_cast<char>(bytes.size() >> 8);
    DbfHeader header;
    std::string problem;
    ASSERT_TRUE(ParseDbfHeader(bytes, &header, &problem)) << c.name << ": " << problem;
    EXPECT_EQ(header.header_length, bytes.size()) << c.name;
    EXPECT_EQ(header.fields, fields) << c.name;
  }
}

TEST(DbfHeaderTest, ValidateFieldsForCreating) {
  struct Case {
    FieldDescriptor field;
    bool ok;
  } cases[] = {
      {{"NAME", FieldType::kCharacter, 254, 0}, true},
      {{"NAME", FieldType::kCharacter, 0, 0}, false},
      {{"NAME", FieldType::kCharacter, 10, 2}, false},
      {{"TOOLONGNAME", FieldType::kCharacter, 10, 0}, false},
      {{"1ST", FieldType::kCharacter, 10, 0}, false},
      {{"A B", FieldType::kCharacter, 10, 0}, false},
      {{"N_1", FieldType::kNumeric, 10, 2}, true},
      {{"N", FieldType::kNumeric, 3, 2}, false},
      {{"N", FieldType::kNumeric, 21, 0}, false},
      {{"L", FieldType::kLogical, 2, 0}, false},
      {{"D", FieldType::kDate, 8, 0}, true},
      {{"M", FieldType::kMemo, 4, 0}, false},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(ValidateFields({c.field}, &problem), c.ok) << c.field.name << " " << c.field.width;
  }
  std::string problem;
  EXPECT_FALSE(ValidateFields({}, &problem));
  EXPECT_FALSE(ValidateFields({{"A", FieldType::kCharacter, 1, 0}, {"a", FieldType::kDate, 8, 0}},
                              &problem))
      << "duplicate names";
}

}  // namespace
}  // namespace rostelle
