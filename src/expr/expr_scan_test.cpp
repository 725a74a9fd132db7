// Tests over many records at once give the evaluator's answers: conditions of every shape the
// direct tests take (and some they must leave alone) on random records with upper- and
// lower-case letters, national letters and needles at the very end of the buffer.
#include "expr/expr_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "expr/filter.h"

namespace rostelle::expr {
namespace {

// B is the record's last field, so a needle at its end ends the buffer too.
const FieldList kFields = {{"A", FieldType::kCharacter, 3, 0},
                           {"B", FieldType::kCharacter, 18, 0}};
constexpr size_t kLength = 1 + 3 + 18;

std::string RandomRecords(size_t count, std::mt19937& rng) {
  // Letters of the needles in both cases, national letters with their capitals (0x84/0x8E,
  // 0x81/0x9A) and blanks.
  static const char kAlphabet[] = "sSmMiItThH \x84\x8e\x81\x9a" "xa";
  std::string records;
  for (size_t i = 0; i < count; ++i) {
    std::string record(kLength, ' ');
    if (rng() % 7 == 0) record[0] = '*';
    record[1] = "xyz"[rng() % 3];
    const size_t used = rng() % 19;
    for (size_t k = 0; k < used; ++k) record[4 + k] = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    if (rng() % 5 == 0) {  // a whole word somewhere, so that long needles match too
      const std::string word = rng() % 2 ? "Smith" : "sMiTh\x84";
      const size_t at = rng() % (18 - word.size() + 1);
      record.replace(4 + at, word.size(), word);
    }
    records += record;
  }
  return records;
}

TEST(RecordScanTest, FindsWhatTheEvaluatorFinds) {
  const struct {
    const char* text;
    bool direct;  // the condition has a shape the direct tests take
  } cases[] = {
      {"upper(\"smith\")$upper(B)", true},
      {"\"smith\"$B", true},
      {"\"Smith\"$B", true},
      {"\"SM\"$upper(B)", true},
      {"upper(\"m\")$upper(B)", true},
      {"\"h\"$B", true},
      {"upper(\"\x84\")$upper(B)", true},
      {"\"\x84\"$upper(B)", true},
      {"upper(\"th\x84\")$upper(B)", true},
      {"\"mith\"$upper(B)", true},
      {"\"ssssssssssssssssss\"$B", true},   // as wide as the field
      {"\"sssssssssssssssssss\"$B", true},  // wider: never
      {"B = \"Sm\"", true},
      {"upper(B) = \"SMI\"", true},
      {"upper(B) = upper(\"sm\")", true},
      {"B = \"\"", true},
      {"\"Sm\" = B", true},  // the field is the longer side: never
      {"\"s                  \" = B", true},
      {"upper(\"s\")$upper(B) .AND. A = \"x\"", true},
      {"A = \"y\" .AND. \"M\"$B", true},
      {"deleted() .AND. \"M\"$upper(B)", true},
      {"\"\"$B", false},
      {"deleted()", false},
      {"!\"s\"$B", false},
      {"\"s\"$B .OR. deleted()", false},
      {"B$\"sssmmm\"", false},
      {"B < \"S\"", false},
  };
  const RecordFormat format(kFields);
  std::mt19937 rng(12);
  const size_t count = 600;
  const std::string records = RandomRecords(count, rng);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CompileResult compiled = Compile(c.text, format, DateFormat::kAmerican);
    ASSERT_TRUE(compiled.ok()) << compiled.error.message;
    const Filter& filter = *compiled.filter;
    const RecordScan scan(filter.program());
    EXPECT_EQ(scan.has_direct_test(), c.direct);
    // next[i]: the first record from i on that matches, record by record.
    std::vector<size_t> next(count + 1, count);
    for (size_t i = count; i-- > 0;) {
      next[i] = filter.Matches(std::string_view(records).substr(i * kLength, kLength))
                    ? i
                    : next[i + 1];
    }
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(i + scan.FindFirst(records.data() + i * kLength, kLength, count - i), next[i])
          << "from record " << i;
    }
    // Windows of one record each: nothing read past the record.
    for (size_t i = 0; i < count; ++i) {
      const std::string one = records.substr(i * kLength, kLength);
      EXPECT_EQ(scan.FindFirst(one.data(), kLength, 1) == 0, next[i] == i) << "record " << i;
    }
  }
}

TEST(RecordScanTest, ShortRecordsNeverMatch) {
  const RecordFormat format(kFields);
  CompileResult compiled = Compile("\"s\"$B", format, DateFormat::kAmerican);
  ASSERT_TRUE(compiled.ok());
  const RecordScan scan(compiled.filter->program());
  const std::string records(2 * (kLength - 1), 's');
  EXPECT_EQ(scan.FindFirst(records.data(), kLength - 1, 2), 2u);
}

}  // namespace
}  // namespace rostelle::expr
