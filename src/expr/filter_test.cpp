// Compiled conditions over a small Address Book: every form the dialogs and Find build, the
// prefix rule in both directions, dates, flags, the deleted mark, memo text and precedence.
#include "expr/filter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expr/expr_test_records.h"

namespace rostelle::expr {
namespace {

using testing::AddressBookFields;
using testing::RecordBuilder;

class FilterTest : public ::testing::Test {
 protected:
  FilterTest() : format_(AddressBookFields()) {
    Add(RecordBuilder(format_).Set("LAST", "Smith").Set("FIRST", "John")
            .Set("COMPANY", "Acme Ltd").Set("LIST1", "T").Set("DATE", "19930102")
            .Set("MEMO", "m0"));
    Add(RecordBuilder(format_).Set("LAST", "SMITH").Set("FIRST", "Anne").Set("LIST2", "t")
            .Deleted());
    Add(RecordBuilder(format_).Set("LAST", "Goldsmith").Set("COMPANY", "Goldsmith & Co")
            .Set("LIST1", "Y").Set("LIST2", "T").Set("DATE", "19921231").Set("MEMO", "m2"));
    Add(RecordBuilder(format_).Set("LAST", "Smithers").Set("COMPANY", "O\"Brien Inc")
            .Set("LIST3", "?").Set("DATE", "19930201").Set("MEMO", "m3"));
    Add(RecordBuilder(format_).Set("LAST", "Jones").Set("COMPANY", "smithy").Set("LIST1", " ")
            .Set("DATE", "19930231").Set("MEMO", "m4"));  // an impossible stored date
    Add(RecordBuilder(format_).Set("LAST", "Smi").Set("COMPANY", "Acme").Set("LIST1", "n")
            .Set("DATE", "20250615"));
    Add(RecordBuilder(format_).Set("LAST", "Taylor").Set("COMPANY", "\"Taylor\" & Sons")
            .Set("LIST1", "y").Set("DATE", "19930102"));
    memos_ = {{"m0", "Met at the fair"}, {"m2", "Fairly new contact"}, {"m3", ""},
              {"m4", "   "}};
    reader_ = [this](int position, std::string_view stored) -> std::string_view {
      EXPECT_EQ(position, 25);
      std::string key(stored.substr(0, stored.find(' ')));
      auto it = memos_.find(key);
      return it == memos_.end() ? std::string_view() : std::string_view(it->second);
    };
  }

  void Add(const RecordBuilder& builder) { records_.push_back(builder.bytes()); }

  // The indices of the matching records, as "0 2 5"; or the compile error.
  std::string Select(std::string_view text, DateFormat date_format = DateFormat::kAmerican) {
    CompileResult result = Compile(text, format_, date_format, 2026);
    if (!result.ok()) return "error: " + result.error.message;
    std::string out;
    for (size_t i = 0; i < records_.size(); ++i) {
      if (result.filter->Matches(records_[i], reader_)) {
        if (!out.empty()) out += ' ';
        out += std::to_string(i);
      }
    }
    return out;
  }

  RecordFormat format_;
  std::vector<std::string> records_;
  std::map<std::string, std::string> memos_;
  MemoReader reader_;
};

struct Case {
  const char* text;
  const char* matches;
};

TEST_F(FilterTest, TextForms) {
  const Case cases[] = {
      {"\"smith\"$LAST", "2"},
      {"\"Smith\"$LAST", "0 3"},
      {"upper(\"smith\")$upper(LAST)", "0 1 2 3"},
      {"upper(\"SMITH\")$upper(COMPANY)", "2 4"},
      {"chr(34)$COMPANY", "3 6"},
      {"COMPANY=chr(34)", "6"},
      {"empty(COMPANY)", "1"},
      {"!empty(COMPANY)", "0 2 3 4 5 6"},
      {"LAST=\"Smith\"", "0 3"},
      {"upper(LAST)=upper(\"smith\")", "0 1 3"},
      {"LAST=\"Smi\"", "0 3 5"},
      {"LAST=\"Smith \"", "0"},  // a typed trailing blank takes part
      {"LAST=\"\"", "0 1 2 3 4 5 6"},
      {"LAST<>\"Smith\"", "1 2 4 5 6"},
      {"LAST<\"Smith\"", "1 2 4 5"},
      {"LAST<=\"Smith\"", "0 1 2 3 4 5"},
      {"LAST>\"Smith\"", "6"},
      {"LAST>=\"Smith\"", "0 3 6"},
      {"upper(LAST)<upper(\"smith\")", "2 4 5"},
      {"upper(LAST)>=upper(\"smith\")", "0 1 3 6"},
      {"\"\"$LAST", "0 1 2 3 4 5 6"},
      {"\"Smithers  \"$LAST", "3"},
      // A doubled quote inside a literal is one quote of the text.
      {"\"\"\"\"$COMPANY", "3 6"},
      {"\"O\"\"B\"$COMPANY", "3"},
      {"COMPANY=\"\"\"Taylor\"\"\"", "6"},
      {"upper(\"\"\"taylor\"\" &\")$upper(COMPANY)", "6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.text), c.matches) << c.text;
}

TEST_F(FilterTest, PrefixRuleHoldsOnlyWithTheLiteralOnTheRight) {
  const Case cases[] = {
      {"LAST=\"Smith\"", "0 3"},  // the field's value starts with the literal
      {"\"Smith\"=LAST", ""},     // the longer field on the right: never equal
      {"\"Smith\"<LAST", "0 3 6"},  // ... but smaller where the field starts with it
      {"\"Smith\"<>LAST", "0 1 2 3 4 5 6"},
      {"\"Smith             \"=LAST", "0"},  // as long as the field: equal again
      {"upper(\"smi\")=upper(LAST)", ""},
      {"upper(LAST)=upper(\"smi\")", "0 1 3 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.text), c.matches) << c.text;
}

TEST_F(FilterTest, DateForms) {
  const Case cases[] = {
      {"DATE=ctod(\"01/02/93\")", "0 6"},
      {"DATE=ctod(\"1/2/93\")", "0 6"},
      {"DATE<>ctod(\"01/02/93\")", "1 2 3 4 5"},
      {"DATE<ctod(\"01/02/93\")", "1 2 4"},  // the empty date is smaller than every date
      {"DATE<=ctod(\"01/02/93\")", "0 1 2 4 6"},
      {"DATE>ctod(\"01/02/93\")", "3 5"},
      {"DATE>=ctod(\"01/02/93\")", "0 3 5 6"},
      {"DATE>ctod(\"01/01/25\")", "5"},      // two-digit years: 2025 ...
      {"DATE<ctod(\"01/01/46\")", "1 4"},    // ... but 1946
      {"empty(DATE)", "1 4"},
      // An invalid date is the empty date.
      {"DATE=ctod(\"31/02/93\")", "1 4"},
      {"DATE=ctod(\"02/30/93\")", "1 4"},
      {"DATE=ctod(\"\")", "1 4"},
      {"DATE<ctod(\"garbage\")", ""},
      {"DATE>ctod(\"13/45/93\")", "0 2 3 5 6"},
      {"ctod(\"01/02/93\")<DATE", "3 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.text), c.matches) << c.text;
}

TEST_F(FilterTest, DatesReadInTheFormatInForce) {
  struct DateCase {
    DateFormat format;
    const char* text;
    const char* matches;
  } cases[] = {
      {DateFormat::kAmerican, "DATE=ctod(\"01/02/93\")", "0 6"},
      {DateFormat::kBritish, "DATE=ctod(\"02/01/93\")", "0 6"},
      {DateFormat::kBritish, "DATE=ctod(\"01/02/93\")", "3"},
      {DateFormat::kGerman, "DATE=ctod(\"02.01.93\")", "0 6"},
      {DateFormat::kItalian, "DATE=ctod(\"02-01-93\")", "0 6"},
      {DateFormat::kBritish, "DATE=ctod(\"31/02/93\")", "1 4"},
  };
  for (const DateCase& c : cases) EXPECT_EQ(Select(c.text, c.format), c.matches) << c.text;
}

TEST_F(FilterTest, FlagsAndTheDeletedMark) {
  const Case cases[] = {
      {"LIST1=.T.", "0 2 6"},  // T and Y in either case are true
      {"LIST1=.F.", "1 3 4 5"},  // F, N, a blank are false
      {"LIST1<>.T.", "1 3 4 5"},
      {"LIST1<>.F.", "0 2 6"},
      {"list1=.t.", "0 2 6"},
      {"List1=.f.", "1 3 4 5"},
      {"LIST3=.T.", ""},  // "?" is false
      {"empty(LIST3)", "0 1 2 3 4 5 6"},
      {"empty(LIST1)", "1 3 4 5"},
      {"LIST1", "0 2 6"},
      {"deleted()", "1"},
      {"!deleted()", "0 2 3 4 5 6"},
      {"list2=.t..and.deleted()", "1"},
      {"LIST1=.T..OR.LIST2=.T.", "0 1 2 6"},
      {".T.", "0 1 2 3 4 5 6"},
      {".F.", ""},
      {".T.=.T.", "0 1 2 3 4 5 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.text), c.matches) << c.text;
}

TEST_F(FilterTest, ConnectivesAndPrecedence) {
  const Case cases[] = {
      {"LIST2=.T..OR.LIST1=.T..AND.deleted()", "1 2"},     // .AND. first
      {"(LIST2=.T..OR.LIST1=.T.).AND.deleted()", "1"},
      {"LIST1=.T..AND.LIST2=.T..OR.deleted()", "1 2"},
      {"LIST1=.T..AND.(LIST2=.T..OR.deleted())", "2"},
      {"upper(LAST)=upper(\"S\").AND.(LIST1=.T..OR.LIST2=.T.)", "0 1"},
      {"\"Smith\"$LAST.and.deleted()", ""},
      {"upper(\"smith\")$upper(LAST).and.deleted()", "1"},
      {"!(LIST1=.T..OR.deleted())", "3 4 5"},
      {"!LIST1=.T.", "1 3 4 5"},
      {"empty(COMPANY).OR.empty(DATE).OR.LIST1=.T.", "0 1 2 4 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.text), c.matches) << c.text;
}

TEST_F(FilterTest, NamesWithoutRegardToCase) {
  const Case cases[] = {
      {"\"Smith\"$last", "0 3"},
      {"\"Smith\"$Last", "0 3"},
      {"UPPER(\"smith\")$Upper(last)", "0 1 2 3"},
      {"Empty(company)", "1"},
      {"date=CTOD(\"01/02/93\")", "0 6"},
      {"DELETED()", "1"},
      {"company=CHR(34)", "6"},
      {"List2=.T..And.Deleted()", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.text), c.matches) << c.text;
}

TEST_F(FilterTest, MemoTextComesFromTheReader) {
  const Case cases[] = {
      {"\"fair\"$MEMO", "0"},
      {"upper(\"FAIR\")$upper(MEMO)", "0 2"},
      {"empty(MEMO)", "1 3 4 5 6"},  // no memo, an empty one, one of blanks only
      {"!empty(MEMO)", "0 2"},
      {"MEMO=\"Met\"", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.text), c.matches) << c.text;

  CompileResult memo = Compile("\"fair\"$MEMO", format_, DateFormat::kAmerican);
  ASSERT_TRUE(memo.ok());
  EXPECT_TRUE(memo.filter->uses_memo());
  EXPECT_FALSE(memo.filter->Matches(records_[0]));  // no reader: memo text is empty
  EXPECT_FALSE(Compile("\"fair\"$LAST", format_, DateFormat::kAmerican).filter->uses_memo());

  // The reader is asked only by memo forms.
  int calls = 0;
  MemoReader counting = [&](int, std::string_view) {
    ++calls;
    return std::string_view();
  };
  Compile("LIST1=.T.", format_, DateFormat::kAmerican).filter->Matches(records_[0], counting);
  EXPECT_EQ(calls, 0);
}

TEST_F(FilterTest, RecordsOfTheWrongLengthAndCopies) {
  CompileResult result = Compile(".T.", format_, DateFormat::kAmerican);
  ASSERT_TRUE(result.ok());
  const std::string& record = records_[0];
  EXPECT_FALSE(result.filter->Matches(record.substr(0, record.size() - 1)));
  EXPECT_FALSE(result.filter->Matches(""));
  EXPECT_TRUE(result.filter->Matches(record + "extra"));

  // A filter is a value: it keeps working after the result and the text are gone.
  Filter kept;
  EXPECT_FALSE(kept.Matches(record));  // an empty filter matches nothing
  {
    std::string text = "upper(\"smith\")$upper(LAST).AND.LAST=\"Smith\"";
    kept = *Compile(text, format_, DateFormat::kAmerican).filter;
    text.assign(text.size(), 'x');
  }
  Filter copy = kept;
  EXPECT_EQ(copy.text(), "upper(\"smith\")$upper(LAST).AND.LAST=\"Smith\"");
  EXPECT_TRUE(copy.Matches(records_[0]));
  EXPECT_FALSE(copy.Matches(records_[1]));
}

}  // namespace
}  // namespace rostelle::expr
