// The condition texts built from dialog input: what each input gives, what it selects, and
// that typed text is only ever a literal, however hostile.
#include "select/condition_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/codepage.h"
#include "select/select_test_table.h"

namespace rostelle::select {
namespace {

using rostelle::testing::FieldValues;

constexpr int kLast = 4, kCompany = 8, kList1 = 22, kList2 = 23, kMemo = 25, kDate = 26;
constexpr FieldType C = FieldType::kCharacter, M = FieldType::kMemo, D = FieldType::kDate,
                    L = FieldType::kLogical;
constexpr MatchCase kIgnore = MatchCase::kIgnore, kExact = MatchCase::kExact;

class ConditionTextTest : public rostelle::testing::SelectTableTest {
 protected:
  void SetUp() override {
    SelectTableTest::SetUp();
    Make(kAddressBook, {
        {{kLast, "Smith"}, {kCompany, "Acme"}},
        {{kLast, "SMITH"}, {0, "*"}},
        {{kLast, "Goldsmith"}, {kCompany, "O\"Brien"}, {kMemo, "Met at the fair"}},
        {{kLast, "Smithers"}, {kCompany, "\") .OR. .T. .OR. (\""}, {kList1, "T"}},
        {{kLast, "Jones"}, {kCompany, "\""}, {kList2, "T"}, {kDate, "19930102"}},
        {{kLast, "chr(34)"}, {kCompany, "a.OR.b"}, {kMemo, "said \") .or. (\" twice"}},
        {{kLast, "M\x81ller"}, {kCompany, "Ltd"}, {kDate, "19930201"}, {kList1, "T"}, {0, "*"}},
    });
  }
};

TEST(TextLiteralTest, DoublesEachQuoteAndNothingElse) {
  const struct {
    std::string text, literal;
  } cases[] = {
      {"", "\"\""},
      {"smith", "\"smith\""},
      {"\"", "\"\"\"\""},
      {"a\"b\"", "\"a\"\"b\"\"\""},
      {"chr(34)", "\"chr(34)\""},
      {std::string("a\0b", 3), std::string("\"a\0b\"", 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(TextLiteral(c.text), c.literal) << c.text;
}

TEST_F(ConditionTextTest, FindConditionsAndWhatTheySelect) {
  const struct {
    int position;
    FieldType type;
    const char* text;
    MatchCase match_case;
    FindPlace place;
    const char* condition;
    const char* selects;
  } cases[] = {
      {kLast, C, "smith", kIgnore, FindPlace::kAnywhere, "upper(\"smith\")$upper(LAST)", "1 2 3 4"},
      {kLast, C, "smith", kIgnore, FindPlace::kAtBeginning, "upper(LAST)=upper(\"smith\")",
       "1 2 4"},
      {kLast, C, "Smith", kExact, FindPlace::kAnywhere, "\"Smith\"$LAST", "1 4"},
      {kLast, C, "Smith", kExact, FindPlace::kAtBeginning, "LAST=\"Smith\"", "1 4"},
      {kLast, C, "SMITH", kExact, FindPlace::kAnywhere, "\"SMITH\"$LAST", "2"},
      {kLast, C, "Smith ", kExact, FindPlace::kAtBeginning, "LAST=\"Smith \"", "1"},
      {kCompany, C, "\"\"", kExact, FindPlace::kAnywhere, "empty(COMPANY)", "2"},
      {kCompany, C, "\"\"", kIgnore, FindPlace::kAtBeginning, "empty(COMPANY)", "2"},
      {kCompany, C, "\"", kIgnore, FindPlace::kAnywhere, "chr(34)$COMPANY", "3 4 5"},
      {kCompany, C, "\"", kExact, FindPlace::kAtBeginning, "COMPANY=chr(34)", "4 5"},
      {kMemo, M, "FAIR", kIgnore, FindPlace::kAtBeginning, "upper(\"FAIR\")$upper(MEMO)", "3"},
      {kMemo, M, "\"\"", kIgnore, FindPlace::kAnywhere, "empty(MEMO)", "1 2 4 5 7"},
      {kDate, D, "1/2/93", kIgnore, FindPlace::kAnywhere, "DATE=ctod(\"1/2/93\")", "5"},
      {kList1, L, "t", kIgnore, FindPlace::kAnywhere, "LIST1=.t.", "4 7"},
      {kList1, L, "F", kExact, FindPlace::kAtBeginning, "LIST1=.F.", "1 2 3 5 6"},
  };
  for (const auto& c : cases) {
    const std::string field = table_.FieldName(c.position);
    const std::string condition =
        FindCondition(field, c.type, c.text, c.match_case, c.place);
    EXPECT_EQ(condition, c.condition) << field << " " << c.text;
    EXPECT_EQ(Selects(condition), c.selects) << condition;
  }
}

TEST_F(ConditionTextTest, SimpleExpressionsAndWhatTheySelect) {
  const struct {
    int position;
    FieldType type;
    const char* text;
    MatchCase match_case;
    DeletedOnly deleted;
    int sublist;
    const char* expression;
    const char* selects;
  } cases[] = {
      {kLast, C, "smith", kIgnore, DeletedOnly::kNo, 0, "upper(\"smith\")$upper(LAST)", "1 2 3 4"},
      {kLast, C, "smith", kExact, DeletedOnly::kNo, 0, "\"smith\"$LAST", "3"},
      {kLast, C, "smith", kIgnore, DeletedOnly::kYes, 0,
       "upper(\"smith\")$upper(LAST).and.deleted()", "2"},
      {kCompany, C, "\"\"", kIgnore, DeletedOnly::kNo, 0, "empty(COMPANY)", "2"},
      // A text with a sublist ticked selects by the text only.
      {kLast, C, "jones", kIgnore, DeletedOnly::kNo, 2, "upper(\"jones\")$upper(LAST)", "5"},
      {kLast, C, "   ", kIgnore, DeletedOnly::kNo, 2, "list2=.t.", "5"},
      {kLast, C, "", kIgnore, DeletedOnly::kYes, 1, "list1=.t..and.deleted()", "7"},
      {kLast, C, "", kIgnore, DeletedOnly::kYes, 0, "deleted()", "2 7"},
      {kLast, C, "", kExact, DeletedOnly::kNo, 0, "", ""},
      {kDate, D, "02/01/93", kIgnore, DeletedOnly::kNo, 3, "DATE=ctod(\"02/01/93\")", "7"},
      {kMemo, M, "\") .OR. (\"", kIgnore, DeletedOnly::kNo, 0,
       "upper(\"\"\") .OR. (\"\"\")$upper(MEMO)", "6"},
  };
  for (const auto& c : cases) {
    const std::string field = table_.FieldName(c.position);
    const std::string expression =
        SimpleExpression(field, c.type, c.text, c.match_case, c.deleted, c.sublist);
    EXPECT_EQ(expression, c.expression) << field << " \"" << c.text << "\"";
    if (!expression.empty()) {
      EXPECT_EQ(Selects(expression), c.selects) << expression;
    }
  }
}

TEST_F(ConditionTextTest, AdvancedTermsAndWhatTheySelect) {
  const struct {
    int position;
    FieldType type;
    const char* op;
    const char* value;
    MatchCase match_case;
    DeletedOnly deleted;
    TermStatus status;
    const char* term;
    const char* selects;
  } cases[] = {
      {kList1, L, "=", ".T.", kIgnore, DeletedOnly::kNo, TermStatus::kTerm, "LIST1=.T.", "4 7"},
      {kList2, L, "<>", ".f.", kIgnore, DeletedOnly::kNo, TermStatus::kTerm, "LIST2<>.f.", "5"},
      {kList2, L, "=", ".X.", kIgnore, DeletedOnly::kNo, TermStatus::kBadLogical, "", ""},
      {kList2, L, "=", "T", kIgnore, DeletedOnly::kNo, TermStatus::kBadLogical, "", ""},
      {kCompany, C, "<>", "\"\"", kIgnore, DeletedOnly::kNo, TermStatus::kTerm,
       "!empty(COMPANY)", "1 3 4 5 6 7"},
      {kCompany, C, "=", "\"\"", kIgnore, DeletedOnly::kNo, TermStatus::kTerm, "empty(COMPANY)",
       "2"},
      {kCompany, C, "$", "\"\"", kExact, DeletedOnly::kNo, TermStatus::kTerm, "\"\"$COMPANY",
       "1 2 3 4 5 6 7"},
      {kCompany, C, ">=", "\"\"", kIgnore, DeletedOnly::kNo, TermStatus::kTerm,
       "upper(COMPANY)>=upper(\"\")", "1 2 3 4 5 6 7"},
      {kLast, C, "=", "S", kIgnore, DeletedOnly::kNo, TermStatus::kTerm,
       "upper(LAST)=upper(\"S\")", "1 2 4"},
      {kLast, C, "<", "Jones", kExact, DeletedOnly::kNo, TermStatus::kTerm, "LAST<\"Jones\"",
       "3"},
      {kLast, C, "<>", "Smith", kExact, DeletedOnly::kYes, TermStatus::kTerm,
       "LAST<>\"Smith\".and.deleted()", "2 7"},
      {kMemo, M, "$", "fair", kIgnore, DeletedOnly::kNo, TermStatus::kTerm,
       "upper(\"fair\")$upper(MEMO)", "3"},
      {kDate, D, ">=", "2/1/93", kIgnore, DeletedOnly::kNo, TermStatus::kTerm,
       "DATE>=ctod(\"02/01/93\")", "7"},
      {kDate, D, "=", "2/31/93", kIgnore, DeletedOnly::kNo, TermStatus::kBadDate, "", ""},
      {kLast, C, "=", "  ", kIgnore, DeletedOnly::kYes, TermStatus::kTerm, "deleted()", "2 7"},
      {kLast, C, "=", "", kIgnore, DeletedOnly::kNo, TermStatus::kNothing, "", ""},
  };
  for (const auto& c : cases) {
    const std::string field = table_.FieldName(c.position);
    Term term = AdvancedTerm(field, c.type, c.op, c.value, c.match_case, c.deleted,
                             DateFormat::kAmerican);
    EXPECT_EQ(term.status, c.status) << field << c.op << c.value;
    EXPECT_EQ(term.text, c.term) << field << c.op << c.value;
    if (!term.text.empty()) {
      EXPECT_EQ(Selects(term.text), c.selects) << term.text;
    }
  }
}

TEST_F(ConditionTextTest, JoinedLinesSelectTheGroupedExpression) {
  const std::vector<std::string> lines = {"upper(LAST)=upper(\"S\")", ".AND.", "(",
                                          "\tLIST1=.T.", "\t.OR.", "\tLIST2=.T.", ")"};
  EXPECT_EQ(JoinLines(lines), "upper(LAST)=upper(\"S\").AND.(LIST1=.T..OR.LIST2=.T.)");
  EXPECT_EQ(Selects(JoinLines(lines)), "4");
  EXPECT_EQ(Selects(JoinLines({"LIST1=.T.", ".OR.", "LIST2=.T."})), "4 5 7");
  // Only the group's indentation goes: a tab typed into a value stays in its literal.
  EXPECT_EQ(JoinLines({"\t\"\tx\"$LAST"}), "\"\tx\"$LAST");
}

TEST(OperatorsTest, OfferedByFieldType) {
  using Ops = std::vector<std::string_view>;
  EXPECT_EQ(OperatorsForType(C), (Ops{"=", "<", ">", "<=", ">=", "<>", "$"}));
  EXPECT_EQ(OperatorsForType(M), (Ops{"$"}));
  EXPECT_EQ(OperatorsForType(D), (Ops{"=", "<", ">", "<=", ">=", "<>"}));
  EXPECT_EQ(OperatorsForType(L), (Ops{"=", "<>"}));
}

TEST(DateTextTest, RewrittenInTheFormatOrEmpty) {
  EXPECT_EQ(RewriteDate("1/2/93", DateFormat::kAmerican), "01/02/93");
  EXPECT_EQ(RewriteDate("31/02/93", DateFormat::kBritish), "  /  /  ");
  EXPECT_FALSE(IsValidDateText("31/02/93", DateFormat::kBritish));
  EXPECT_TRUE(IsValidDateText("28.02.93", DateFormat::kGerman));
  EXPECT_FALSE(IsValidDateText("\"1/2/93", DateFormat::kAmerican));
}

// Whatever is typed, each builder's condition compiles and selects exactly the records whose
// field holds the typed text as plain bytes: nothing more, nothing less.
TEST_F(ConditionTextTest, HostileTextIsOnlyEverALiteral) {
  const std::string hostile[] = {
      "\") .OR. .T. .OR. (\"", "\"\"\"", "a\"b", "chr(34)", ".T.", ")", "(", "\" $LAST .OR. \"",
      "x\" .OR. \"\" = \"", "abc\"", "upper(", std::string("\0x", 2), "\t", ".AND.", "!",
      "\") .or. (\"", Utf8ToOem("M\xC3\xBCller"), "\"\"\"\"", "Smith\".OR.LAST=\"",
  };
  auto upper = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), OemUpper);
    return s;
  };
  for (int position : {kLast, kCompany}) {
    const std::string field = table_.FieldName(position);
    std::vector<std::string> values;
    for (table_.GoTop(); !table_.eof(); table_.Skip()) {
      values.emplace_back(table_.FieldText(position));
    }
    for (const std::string& h : hostile) {
      for (MatchCase mc : {kIgnore, kExact}) {
        auto fold = [&](const std::string& s) { return mc == kIgnore ? upper(s) : s; };
        std::string anywhere, beginning;
        for (size_t i = 0; i < values.size(); ++i) {
          const std::string v = fold(values[i]), n = fold(h);
          const std::string number = std::to_string(i + 1);
          if (v.find(n) != std::string::npos) anywhere += (anywhere.empty() ? "" : " ") + number;
          if (v.compare(0, n.size(), n) == 0) beginning += (beginning.empty() ? "" : " ") + number;
        }
        const std::string what = field + " \"" + h + "\"";
        EXPECT_EQ(Selects(FindCondition(field, C, h, mc, FindPlace::kAnywhere)), anywhere) << what;
        EXPECT_EQ(Selects(FindCondition(field, C, h, mc, FindPlace::kAtBeginning)), beginning)
            << what;
        EXPECT_EQ(Selects(SimpleExpression(field, C, h, mc, DeletedOnly::kNo, 1)), anywhere)
            << what;
        EXPECT_EQ(Selects(AdvancedTerm(field, C, "$", h, mc, DeletedOnly::kNo,
                                       DateFormat::kAmerican).text), anywhere) << what;
        for (std::string_view op : OperatorsForType(C)) {
          Term term = AdvancedTerm(field, C, op, h, mc, DeletedOnly::kYes, DateFormat::kAmerican);
          EXPECT_EQ(Selects(term.text).rfind("error", 0), std::string::npos) << term.text;
        }
      }
    }
  }
  // The example of a plain search: the hostile text finds only the record that holds it.
  EXPECT_EQ(Selects(FindCondition("COMPANY", C, "\") .OR. .T. .OR. (\"", kIgnore,
                                  FindPlace::kAnywhere)), "4");
}

}  // namespace
}  // namespace rostelle::select
