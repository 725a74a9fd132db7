// Conditions that do not compile: each fault is reported with its kind and the offset where it
// sits, and turns into an error record for the run-time error handler.
#include "expr/filter.h"

#include <gtest/gtest.h>

#include "expr/expr_test_records.h"

namespace rostelle::expr {
namespace {

TEST(FilterErrorsTest, FaultsAndTheirOffsets) {
  const RecordFormat format(testing::AddressBookFields());
  const std::string deep(200, '(');
  struct Case {
    const char* text;
    ExprErrorKind kind;
    int offset;
  } cases[] = {
      {"", ExprErrorKind::kSyntax, 0},
      {"LAST=\"smith", ExprErrorKind::kSyntax, 5},
      {"upper(\"smith\")$upper(LAST", ExprErrorKind::kSyntax, 25},
      {"list2=.t..and.", ExprErrorKind::kSyntax, 14},
      {"list2=.t..xor.deleted()", ExprErrorKind::kSyntax, 9},
      {"LIST1=.T..OR.(LIST2=.T.", ExprErrorKind::kSyntax, 23},
      {"NAME=\"x\"", ExprErrorKind::kUnknownField, 0},
      {"\"x\"$COMPANY.AND.\"y\"$COMPANIES", ExprErrorKind::kUnknownField, 20},
      {"lower(LAST)=\"x\"", ExprErrorKind::kUnknownFunction, 0},
      {"LAST=.T.", ExprErrorKind::kTypeMismatch, 4},
      {"DATE=\"01/02/93\"", ExprErrorKind::kTypeMismatch, 4},
      {"DATE$ctod(\"01/02/93\")", ExprErrorKind::kTypeMismatch, 4},
      {"LIST1<.T.", ExprErrorKind::kTypeMismatch, 5},
      {"LIST1$.T.", ExprErrorKind::kTypeMismatch, 5},
      {"LAST", ExprErrorKind::kTypeMismatch, 0},           // a text is not a condition
      {"ctod(\"01/02/93\")", ExprErrorKind::kTypeMismatch, 0},
      {"upper(DATE)=\"x\"", ExprErrorKind::kTypeMismatch, 6},
      {"upper(LIST1)", ExprErrorKind::kTypeMismatch, 6},
      {"empty(34)", ExprErrorKind::kTypeMismatch, 6},
      {"ctod(DATE)=DATE", ExprErrorKind::kTypeMismatch, 5},
      {"chr(\"a\")$LAST", ExprErrorKind::kTypeMismatch, 4},
      {"LAST.AND.LIST1", ExprErrorKind::kTypeMismatch, 0},
      {"LIST1.OR.\"x\"", ExprErrorKind::kTypeMismatch, 9},
      {"!LAST", ExprErrorKind::kTypeMismatch, 1},
      {"34=34", ExprErrorKind::kTypeMismatch, 2},
      {"chr(256)$LAST", ExprErrorKind::kBadArgument, 4},
      {"ctod(LAST)=DATE", ExprErrorKind::kBadArgument, 5},
      {"empty()", ExprErrorKind::kBadArgument, 0},
      {"empty(LAST,FIRST)", ExprErrorKind::kBadArgument, 0},
      {"deleted(LAST)", ExprErrorKind::kBadArgument, 0},
      {deep.c_str(), ExprErrorKind::kTooComplex, 64},
  };
  for (const Case& c : cases) {
    CompileResult result = Compile(c.text, format, DateFormat::kAmerican);
    EXPECT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error.kind, c.kind) << c.text << ": " << result.error.message;
    EXPECT_EQ(result.error.offset, c.offset) << c.text << ": " << result.error.message;
    EXPECT_FALSE(result.error.message.empty()) << c.text;
  }
}

TEST(FilterErrorsTest, NumericFieldsAreRefused) {
  const RecordFormat format(
      {{"AMOUNT", FieldType::kNumeric, 8, 2}, {"NAME", FieldType::kCharacter, 10, 0}});
  CompileResult result = Compile("\"x\"$NAME.OR.AMOUNT=\"1\"", format, DateFormat::kAmerican);
  EXPECT_EQ(result.error.kind, ExprErrorKind::kTypeMismatch);
  EXPECT_EQ(result.error.offset, 12);
  EXPECT_TRUE(Compile("\"x\"$name", format, DateFormat::kAmerican).ok());
}

TEST(FilterErrorsTest, ErrorRecordCarriesCodeTextAndPosition) {
  const RecordFormat format(testing::AddressBookFields());
  struct Case {
    const char* text;
    int gen_code;
  } cases[] = {
      {"LAST=", kEgSyntax},      {"NAME=\"x\"", kEgNoVar}, {"f(LAST)", kEgNoFunc},
      {"LAST=.T.", kEgDataType}, {"chr(300)$LAST", kEgArg},
  };
  for (const Case& c : cases) {
    CompileResult result = Compile(c.text, format, DateFormat::kAmerican);
    ASSERT_FALSE(result.ok()) << c.text;
    ErrorRecord record = ToErrorRecord(result.error, c.text);
    EXPECT_EQ(record.gen_code, c.gen_code) << c.text;
    EXPECT_EQ(record.sub_code, result.error.offset + 1) << c.text;
    EXPECT_EQ(record.description, result.error.message) << c.text;
    ASSERT_EQ(record.args.size(), 1u) << c.text;
    EXPECT_EQ(record.args[0].text, c.text) << c.text;
  }
}

}  // namespace
}  // namespace rostelle::expr
