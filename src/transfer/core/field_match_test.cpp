// The matched import: Match All, the value rules between field types, the date and mailing name
// of new records, foreign code pages, and refused sources that append nothing.
#include "transfer/core/field_match.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tables/layouts.h"
#include "tables/testing/temp_dir.h"
#include "transfer/core/import_test_support.h"

namespace rostelle {
namespace {

using import_test::ImportTest;

// Runs the matched import on small tables and reads the results back from the target. The
// ImportTest cases share a pattern: MakeSource writes a source file, ImportMatched appends it to
// the fixture's address book, and the target is then moved to the record in question before Text
// or a field getter looks at it. Refusals are checked by the problem text together with a record
// count that has not changed. MatchAllTest needs no tables, only field lists.
TEST(MatchAllTest, JoinsFieldsOfTheSameName) {
  const FieldList source = {{"FIRST", FieldType::kCharacter, 10, 0},
                            {"LAST", FieldType::kCharacter, 10, 0},
                            {"CITY", FieldType::kCharacter, 10, 0}};
  // CITY has no field of that name in the address book and gives no join. The rest keep the order
  // of the source.
  const ImportJoins want = {{"FIRST", "FIRST"}, {"LAST", "LAST"}};
  EXPECT_EQ(MatchAllJoins(source, AddressBookLayout()), want);
  EXPECT_EQ(JoinLine(want[1]), "LAST  ->  LAST");
  EXPECT_TRUE(MatchAllJoins(source, GenericLayout()).empty());
}

TEST_F(ImportTest, ValueRulesBetweenTypes) {
  const FieldList source_fields = {{"FIRST", FieldType::kCharacter, 10, 0},
                                   {"LAST", FieldType::kCharacter, 10, 0},
                                   {"AMOUNT", FieldType::kNumeric, 6, 1},
                                   {"OK", FieldType::kLogical, 1, 0},
                                   {"BORN", FieldType::kDate, 8, 0},
                                   {"WHEN", FieldType::kCharacter, 8, 0},
                                   {"NOTES", FieldType::kMemo, 10, 0}};
  std::string source = MakeSource(source_fields, {{{"FIRST", "Ann"},
                                                   {"LAST", "Lee"},
                                                   {"AMOUNT", "12.5"},
                                                   {"OK", "T"},
                                                   {"BORN", "19940131"},
                                                   {"WHEN", "02/29/24"},
                                                   {"NOTES", "memo text"}}});
  // All these joins build one record, in the order listed. Several targets appear more than once,
  // which shows whether a later value is added, replaces the earlier one or is ignored.
  const ImportJoins joins = {
      {"FIRST", "LAST"},    {"LAST", "LAST"},     // Ann Lee
      {"LAST", "FIRST"},    {"LAST", "FIRST"},    // Lee Lee
      {"AMOUNT", "MI"},                           // 12.5 into an empty character field
      {"OK", "HONORS"},                           // T
      {"OK", "LIST2"},                            // logical into logical
      {"BORN", "COMPANY"},                        // a date as text
      {"WHEN", "DATE"},                           // text read as a date
      {"BORN", "DATE"},                           // a second date leaves it unchanged
      {"FIRST", "LIST1"},                         // text into a logical: unchanged
      {"AMOUNT", "DATE"},                         // number into a date: unchanged
      {"NOTES", "MEMO"},    {"AMOUNT", "MEMO"},   // memo then CR LF and the number
      {"AMOUNT", "TITLE"},  {"FIRST", "TITLE"},   // 12.5 Ann
      {"MISSING", "TITLE"},                       // no such field: ignored
  };
  ImportOutcome outcome;
  ASSERT_TRUE(ImportMatched(source, joins, target(), Settings(), &outcome)) << outcome.problem;
  EXPECT_EQ(outcome.appended, 1u);
  target().GoBottom();
  EXPECT_EQ(Text("LAST"), "Ann Lee");
  EXPECT_EQ(Text("FIRST"), "Lee Lee");
  EXPECT_EQ(Text("MI"), "12");  // cut at the width of MI
  EXPECT_EQ(Text("HONORS"), "T");
  EXPECT_TRUE(target().FieldLogical(target().FieldPosition("LIST2")));
  EXPECT_FALSE(target().FieldLogical(target().FieldPosition("LIST1")));
  EXPECT_EQ(Text("COMPANY"), "01/31/94");
  // WHEN comes first and fills the field, so BORN's 1994 date is not taken. The text is read month
  // first, and the year 24 becomes 2024.
  EXPECT_EQ(DateToIso(target().FieldDate(target().FieldPosition("DATE"))), "2024-02-29");
  // The number is stored in a field six wide, but its padding does not reach the memo.
  EXPECT_EQ(target().FieldMemo(target().FieldPosition("MEMO")), "memo text\r\n12.5");
  EXPECT_EQ(Text("TITLE"), "12.5 Ann");
  // Made from FIRST, MI, LAST and HONORS as they stand after the joins, so MI gives the cut "12".
  // MR_MS received nothing and leaves no blank at the front.
  EXPECT_EQ(Text("MAIL_NAME"), "Lee Lee 12 Ann Lee T") << "composed from the name parts";
}

TEST_F(ImportTest, EveryRecordIsImportedWithTodayAndItsMailingName) {
  const FieldList fields = {{"FIRST", FieldType::kCharacter, 10, 0},
                            {"LAST", FieldType::kCharacter, 10, 0},
                            {"MAIL_NAME", FieldType::kCharacter, 36, 0}};
  // The three records cover a name to compose, no name at all and a mailing name already given.
  // The blank one is still imported and gets today's date, and "The Lees" is kept as it is.
  std::string source = MakeSource(
      fields, {{{"FIRST", "Ann"}, {"LAST", "Lee"}}, {}, {{"MAIL_NAME", "The Lees"}}});
  ImportOutcome outcome;
  ASSERT_TRUE(ImportMatched(source, MatchAllJoins(fields, target().Structure()), target(),
                            Settings(), &outcome));
  EXPECT_EQ(outcome.appended, 3u);
  const char* want[] = {"Ann Lee", "", "The Lees"};
  target().GoTop();
  for (const char* name : want) {
    EXPECT_EQ(Text("MAIL_NAME"), name);
    EXPECT_EQ(target().FieldDate(target().FieldPosition("DATE")), Settings().today);
    target().Skip();
  }
  // The outcome still holds the 3 of the first import, so the 0 below also shows that it is
  // cleared before the early return.
  EXPECT_TRUE(ImportMatched(source, {}, target(), Settings(), &outcome));
  EXPECT_EQ(outcome.appended, 0u) << "no joins import nothing";
}

TEST_F(ImportTest, DeletedSourceRecordsFollowHideDeleted) {
  const FieldList fields = {{"FIRST", FieldType::kCharacter, 10, 0}};
  std::string source = MakeSource(fields, {{{"FIRST", "kept"}}, {{"FIRST", "gone"}}});
  {
    // The block closes the table, giving up the exclusive open before the import opens the same
    // file.
    Table t;
    ASSERT_TRUE(t.Open(source, OpenMode::kExclusive, Access::kReadWrite));
    t.GoTo(2);
    ASSERT_TRUE(t.Delete());
  }
  ImportOutcome outcome;
  // The setting is not tied to one table, so it is put back before the second import. While it is
  // on, the walk passes over record 2 and one record is appended; with it off, both are.
  SetHidingDeleted(true);
  ASSERT_TRUE(ImportMatched(source, {{"FIRST", "FIRST"}}, target(), Settings(), &outcome));
  SetHidingDeleted(false);
  EXPECT_EQ(outcome.appended, 1u);
  ASSERT_TRUE(ImportMatched(source, {{"FIRST", "FIRST"}}, target(), Settings(), &outcome));
  EXPECT_EQ(outcome.appended, 2u);
  // The target now holds three records, and the last one is the copy of the marked record.
  target().GoBottom();
  EXPECT_EQ(Text("FIRST"), "gone");
  EXPECT_FALSE(target().Deleted()) << "copies are never marked";
}

// The open table imported into itself under another name: the records it appends are not read
// again.
TEST_F(ImportTest, TheTargetItselfAsSourceIsReadOnlyToItsFormerEnd) {
  for (const char* last : {"Adams", "Baker", "Clark"}) {
    Table::RecordEdit edit(target(), Table::RecordEdit::Kind::kNewRecord);
    edit.PutText(target().FieldPosition("LAST"), last);
    ASSERT_TRUE(edit.Commit());
  }
  const std::string link = dir_.File("self.dbf");
  std::filesystem::create_symlink(target().path(), link);
  // The memo file needs a link as well, so that the table opened as self.dbf finds it under the
  // matching name.
  std::filesystem::create_symlink(dir_.File("book.dbt"), dir_.File("self.dbt"));
  ImportOutcome outcome;
  ASSERT_TRUE(ImportMatched(link, {{"LAST", "LAST"}}, target(), Settings(), &outcome))
      << outcome.problem;
  EXPECT_EQ(outcome.appended, 3u);
  // Three records plus their three copies. Without the limit taken before the first append, record
  // 4 would be read as a source record in turn, and so would each copy after it.
  EXPECT_EQ(target().RecordCount(), 6u);
  target().GoBottom();
  // The last copy is that of record 3, the old end of the table.
  EXPECT_EQ(Text("LAST"), "Clark");
}

TEST_F(ImportTest, ForeignCodePagesAreConvertedOrRefused) {
  const FieldList fields = {{"FIRST", FieldType::kCharacter, 10, 0},
                            {"NOTES", FieldType::kMemo, 10, 0}};
  struct Case {
    uint8_t driver;
    std::string first;
    std::string want;  // stored FIRST, or the problem
    bool refused;
  } cases[] = {
      {0x03, "Z\xF6\x65", "Z\x94\x65", false},  // 1252: o umlaut is 0x94 in 437
      {0x02, "\x9A\x81", "\x9A\x81", false},    // 850 shares these with 437
      {0x03, "S\xF8ren", "\"\xC3\xB8\" in field FIRST of record 1", true},
      {0x7B, "\x83\x41x", "ax", false},  // 932: katakana a, nearest letters only
  };
  for (const Case& c : cases) {
    std::string source = MakeSource(fields, {{{"FIRST", c.first}}}, "cp.dbf");
    SetDriver(source, c.driver);
    const uint32_t before = target().RecordCount();
    ImportOutcome outcome;
    ImportSettings settings = Settings();
    settings.unrepresentable = c.driver == 0x7B ? Unrepresentable::kNearest
                                                : Unrepresentable::kRefuse;
    const bool ok = ImportMatched(source, {{"FIRST", "FIRST"}}, target(), settings, &outcome);
    EXPECT_EQ(ok, !c.refused) << c.want;
    if (c.refused) {
      EXPECT_NE(outcome.problem.find(c.want), std::string::npos) << outcome.problem;
      EXPECT_EQ(target().RecordCount(), before) << "nothing appended";
    } else {
      target().GoBottom();
      EXPECT_EQ(Text("FIRST"), c.want);
    }
  }
}

TEST_F(ImportTest, ALineBreakBoundForACharacterFieldBecomesABlank) {
  const FieldList fields = {{"NOTES", FieldType::kMemo, 10, 0},
                            {"FIRST", FieldType::kCharacter, 10, 0}};
  std::string source =
      MakeSource(fields, {{{"FIRST", "a"}}, {{"NOTES", "two\r\nlines\nand\rmore"}}});
  ImportOutcome outcome;
  ASSERT_TRUE(ImportMatched(source, {{"NOTES", "COMPANY"}}, target(), Settings(), &outcome));
  EXPECT_EQ(outcome.appended, 2u);
  EXPECT_EQ(outcome.line_breaks, 1);
  target().GoBottom();
  EXPECT_EQ(Text("COMPANY"), "two lines and more");
  ASSERT_TRUE(ImportMatched(source, {{"NOTES", "MEMO"}}, target(), Settings(), &outcome));
  EXPECT_EQ(outcome.appended, 2u) << "a memo field takes line breaks";
  EXPECT_EQ(outcome.line_breaks, 0);
  target().GoBottom();
  EXPECT_EQ(target().FieldMemo(target().FieldPosition("MEMO")), "two\r\nlines\r\nand\r\nmore");
}

// Text into dates and flags also reads what the text formats write (YYYYMMDD, T and F), and
// no text that read as a date or a flag before reads otherwise now.
TEST_F(ImportTest, TextReadsBackWhatTheTextFormatsWrite) {
  const FieldList fields = {{"D", FieldType::kCharacter, 10, 0},
                            {"L", FieldType::kCharacter, 5, 0}};
  struct Case {
    const char* date_text;
    const char* date;  // ISO; "today" for none read
    const char* flag_text;
    bool flag;
  } cases[] = {
      {"19800229", "1980-02-29", "T", true},  {"02/29/80", "1980-02-29", "t", true},
      {"1980-02-29", "1980-02-29", "Y", true}, {"20240231", "today", "y", true},
      {"garbage", "today", "F", false},        {"", "today", "N", false},
      {"1980022", "today", "Yes", false},      {" 19991231 ", "1999-12-31", " T ", true},
  };
  for (const Case& c : cases) {
    std::string source = MakeSource(fields, {{{"D", c.date_text}, {"L", c.flag_text}}});
    ImportOutcome outcome;
    ASSERT_TRUE(ImportMatched(source, {{"D", "DATE"}, {"L", "LIST1"}}, target(), Settings(),
                              &outcome));
    target().GoBottom();
    const Date date = target().FieldDate(target().FieldPosition("DATE"));
    EXPECT_EQ(std::string(c.date) == "today" ? date == Settings().today
                                             : DateToIso(date) == c.date,
              true)
        << c.date_text << " gave " << DateToIso(date);
    EXPECT_EQ(target().FieldLogical(target().FieldPosition("LIST1")), c.flag) << c.flag_text;
  }
}

// A table in code page 1252 of five records, one holding a character 437 lacks, in each choice.
TEST_F(ImportTest, ATableCharacterThatCodePage437LacksInEachChoice) {
  const FieldList fields = {{"FIRST", FieldType::kCharacter, 10, 0}};
  std::string source = MakeSource(
      fields, {{{"FIRST", "Ann"}}, {{"FIRST", "Bo"}}, {{"FIRST", "Cy"}},
               {{"FIRST", "Bj\xF8rn"}}, {{"FIRST", "Zo\xEB"}}});
  SetDriver(source, 0x03);
  struct Case {
    Unrepresentable choice;
    bool ok;
    uint64_t appended;
    std::vector<int64_t> changed, skipped;
    const char* fourth;
  } cases[] = {
      {Unrepresentable::kRefuse, false, 0, {}, {}, ""},
      {Unrepresentable::kNearest, true, 5, {4}, {}, "Bjorn"},
      {Unrepresentable::kSkip, true, 4, {}, {4}, "Zo\x89"},
  };
  for (const Case& c : cases) {
    const uint32_t before = target().RecordCount();
    ImportSettings settings = Settings();
    settings.unrepresentable = c.choice;
    ImportOutcome outcome;
    EXPECT_EQ(ImportMatched(source, {{"FIRST", "FIRST"}}, target(), settings, &outcome), c.ok);
    EXPECT_EQ(outcome.appended, c.appended);
    EXPECT_EQ(target().RecordCount(), before + c.appended);
    EXPECT_EQ(outcome.changed, c.changed);
    EXPECT_EQ(outcome.skipped, c.skipped);
    if (!c.ok) {
      EXPECT_EQ(outcome.problem.rfind("1 value holds characters code page 437 lacks, the first "
                                      "\"\xC3\xB8\" in field FIRST of record 4",
                                      0),
                0u)
          << outcome.problem;
      continue;
    }
    target().GoTo(before + 4);
    EXPECT_EQ(Text("FIRST"), c.fourth);
  }
  // Asked instead: a cancel appends nothing and says nothing.
  ImportSettings asking = Settings();
  int asked = 0;
  asking.choose = [&](int64_t values, const std::string& first, Unrepresentable*) {
    ++asked;
    EXPECT_EQ(values, 1);
    EXPECT_EQ(first, "\"\xC3\xB8\" in field FIRST of record 4");
    return false;
  };
  const uint32_t before = target().RecordCount();
  ImportOutcome outcome;
  EXPECT_FALSE(ImportMatched(source, {{"FIRST", "FIRST"}}, target(), asking, &outcome));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(outcome.problem, "");
  EXPECT_EQ(target().RecordCount(), before);
}

// A table without a code-page byte (as LibreOffice saves one, in UTF-8) is read in the set its
// text shows; DOS text in such a table stays byte for byte.
TEST_F(ImportTest, ATableWithoutACodePageIsReadInTheSetItsTextShows) {
  const FieldList fields = {{"FIRST", FieldType::kCharacter, 10, 0},
                            {"LAST", FieldType::kCharacter, 10, 0}};
  struct Case {
    const char* first;
    const char* last;
    const char* want_first;
    const char* want_last;
  } cases[] = {
      {"Jos\xC3\xA9", "M\xC3\xBCller", "Jos\x82", "M\x81ller"},
      {"Jos\x82", "M\x81ller", "Jos\x82", "M\x81ller"},
      {"Ann", "Lee", "Ann", "Lee"},
  };
  for (const Case& c : cases) {
    std::string source = MakeSource(fields, {{{"FIRST", c.first}, {"LAST", c.last}}});
    SetDriver(source, 0x00);
    ImportOutcome outcome;
    ASSERT_TRUE(ImportMatched(source, MatchAllJoins(fields, target().Structure()), target(),
                              Settings(), &outcome))
        << outcome.problem;
    target().GoBottom();
    EXPECT_EQ(Text("FIRST"), c.want_first);
    EXPECT_EQ(Text("LAST"), c.want_last);
  }
}

TEST_F(ImportTest, AnUnreadableSourceIsRefused) {
  testing::WriteFile(dir_.File("junk.dbf"), "definitely not a table");
  ImportOutcome outcome;
  // The join only has to be there, since an empty list would succeed without opening the file. Its
  // field A is never looked up because the open fails first.
  EXPECT_FALSE(ImportMatched(dir_.File("junk.dbf"), {{"A", "FIRST"}}, target(), Settings(),
                             &outcome));
  EXPECT_FALSE(outcome.problem.empty());
  EXPECT_EQ(target().RecordCount(), 0u);
}

}  // namespace
}  // namespace rostelle
