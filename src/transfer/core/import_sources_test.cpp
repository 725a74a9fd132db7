// The import sources: type texts, the DOS list trailer and layout, and whole imports of each
// source type that leave no temporary table behind, also when the source is refused.
#include "transfer/core/import_sources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tables/error.h"
#include "tables/layouts.h"
#include "transfer/core/cardfile_test_support.h"
#include "transfer/core/import_test_support.h"
#include "transfer/core/temporary_table.h"

namespace rostelle {
namespace {

using import_test::ImportTest;

TEST(ImportTypeTest, TypeTexts) {
  ImportType type;
  ASSERT_TRUE(ImportTypeFromText("WCRD", &type));
  EXPECT_EQ(type, ImportType::kCardfile);
  ASSERT_TRUE(ImportTypeFromText("QKL", &type));
  EXPECT_EQ(type, ImportType::kDosList);
  // The texts are case-sensitive.
  EXPECT_FALSE(ImportTypeFromText("dbf", &type));
}

TEST(DosListTest, TrailerCount) {
  // The cases cover blanks before the number, two markers of which the last wins, a marker split
  // by CR LF, a marker with no digits and a number cut after five characters. Literals are split
  // after \xFF wherever a digit follows, since a hex escape would otherwise swallow that digit.
  struct Case {
    std::string tail;
    bool marked;
    int64_t count;
  } cases[] = {
      {"\x1A\xFF\xFF  100", true, 100},
      {"\xFF\xFF" "1\r\n23\xFF\xFF" "42", true, 42},
      {"\xFF\r\n\xFF" "7", true, 7},  // CR LF inside the marker is ignored
      {"\xFF\xFFx", true, 0},
      {"\xFF\xFF" "1234567", true, 12345},
      {"no marker at all", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no trailer can give, so a marked case that left the count unset would
    // fail, even where 0 is expected.
    int64_t count = -1;
    EXPECT_EQ(DosListTrailerCount(c.tail, &count), c.marked) << c.tail;
    if (c.marked) {
      EXPECT_EQ(count, c.count) << c.tail;
    }
  }
}

TEST(DosListTest, MatchAllGivesTwentyJoinsOrOne) {
  // Seven of the 27 fields find no partner in the address book. The joins begin with MAIL_NAME,
  // the list's third field, and end with DATE, its last.
  const ImportJoins book = MatchAllJoins(DosListFields(), AddressBookLayout());
  ASSERT_EQ(book.size(), 20u);
  EXPECT_EQ(book.front().target, "MAIL_NAME");
  EXPECT_EQ(book.back().target, "DATE");
  const ImportJoins generic = MatchAllJoins(DosListFields(), GenericLayout());
  EXPECT_EQ(generic, (ImportJoins{{"DATE", "DATE"}}));
  EXPECT_EQ(DosListFields().size(), 27u);
}

class ImportFileTest : public ImportTest {
 protected:
  // Files in the directory other than the target's.
  std::vector<std::string> Leftovers() {
    // Goes by the prefix T$ alone, so the source files the tests write to the same directory are
    // not counted.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("T$", 0) == 0) names.push_back(name);
    }
    return names;
  }
  ImportOutcome Import(ImportType type, const std::string& source, const ImportJoins& joins,
                       const std::vector<int>& widths = {}) {
    ImportOutcome outcome;
    // The returned bool is dropped; the tests judge by the outcome's problem and count. The
    // leftovers are looked for once ImportFile has returned, when its temporary table must be
    // gone, and this happens for refused sources as well.
    ImportFile(type, source, target(), joins, widths, Settings(), &outcome);
    EXPECT_TRUE(Leftovers().empty()) << "temporary table left behind";
    return outcome;
  }
};

// The temporary table is opened by name after it is made: a name swapped meanwhile for a link
// to another table is refused rather than read.
TEST_F(ImportFileTest, ATemporaryTableSwappedForALinkIsRefused) {
  const FieldList fields = {{"FIRST", FieldType::kCharacter, 10, 0}};
  const std::string other = MakeSource(fields, {{{"FIRST", "planted"}}}, "other.dbf");
  TemporaryTable temporary;
  ASSERT_TRUE(temporary.Create(dir_.path(), fields));
  EXPECT_TRUE(temporary.NamesItsFile());
  {
    // The control case: before the swap the same open and check succeed, so the later refusal is
    // due to the link.
    Table table;
    ASSERT_TRUE(table.Open(temporary.path(), OpenMode::kShared, Access::kReadOnly));
    EXPECT_TRUE(temporary.CheckOpened(table));
  }
  // The real table is moved aside rather than deleted, and a link to the planted table takes over
  // its name.
  std::filesystem::rename(temporary.path(), dir_.File("moved.dbf"));
  std::filesystem::create_symlink(other, temporary.path());
  EXPECT_FALSE(temporary.NamesItsFile());
  std::string raised;
  {
    ScopedErrorHandler note([&](const ErrorRecord& error) {
      raised = error.description;
      return ErrorAction::kDefault;
    });
    Table table;
    // Opening through the link succeeds, as the planted table is a proper one with the same
    // fields. Only CheckOpened notices the change; it also closes the table, so the planted record
    // cannot be read through it.
    ASSERT_TRUE(table.Open(temporary.path(), OpenMode::kShared, Access::kReadOnly));
    EXPECT_FALSE(temporary.CheckOpened(table));
    EXPECT_FALSE(table.is_open());
  }
  EXPECT_EQ(raised, "The temporary import table was replaced");
  ImportSettings settings = Settings();
  // The second half tests ImportMatched, which makes its own check when given the temporary table
  // and reports it in the outcome with a different text.
  settings.temporary_source = &temporary;
  ImportOutcome outcome;
  EXPECT_FALSE(ImportMatched(temporary.path(), {{"FIRST", "FIRST"}}, target(), settings,
                             &outcome));
  EXPECT_NE(outcome.problem.find("no longer the import's temporary table"), std::string::npos)
      << outcome.problem;
  EXPECT_EQ(target().RecordCount(), 0u);
  temporary.Remove();
  // The moved file no longer bears the temporary table's name, so the test deletes it itself.
  std::filesystem::remove(dir_.File("moved.dbf"));
}

TEST_F(ImportFileTest, DelimitedText) {
  testing::WriteFile(dir_.File("people.csv"),
                     "\"Ann\",\"Lee\",12.5\r\n\"Bo \"\"B\"\"\",\"Smith\",T\r\n\x1A");
  ImportOutcome outcome = Import(ImportType::kDelimited, dir_.File("people.csv"),
                                 {{"FIELD1", "FIRST"}, {"FIELD2", "LAST"}, {"FIELD3", "MI"}});
  EXPECT_EQ(outcome.problem, "");
  EXPECT_EQ(outcome.appended, 2u);
  target().GoBottom();
  EXPECT_EQ(Text("FIRST"), "Bo \"B\"");
  EXPECT_EQ(Text("MAIL_NAME"), "Bo \"B\" T Smith");

  testing::WriteFile(dir_.File("broken.csv"), "\"a\"\r\n\"b\r\nc\"\r\n");
  outcome = Import(ImportType::kDelimited, dir_.File("broken.csv"), {{"FIELD1", "FIRST"}});
  EXPECT_EQ(outcome.problem, "");
  EXPECT_EQ(outcome.appended, 2u) << "a line break in a quoted value keeps the file";
  EXPECT_EQ(outcome.line_breaks, 1);
  target().GoBottom();
  EXPECT_EQ(Text("FIRST"), "b c");
  testing::WriteFile(dir_.File("empty.csv"), "");
  EXPECT_EQ(Import(ImportType::kDelimited, dir_.File("empty.csv"), {}).problem,
            "The import file is empty");
  EXPECT_EQ(target().RecordCount(), 4u);
}

TEST_F(ImportFileTest, AFirstLineLongerThan2000BytesGivesOneField) {
  // No line end lies within the bytes searched for the first line, so the comma after the 2500 x's
  // plays no part in the guess.
  testing::WriteFile(dir_.File("long.csv"), std::string(2500, 'x') + ",y\r\nAnn,Lee\r\n");
  ImportOutcome outcome = Import(ImportType::kDelimited, dir_.File("long.csv"),
                                 {{"FIELD1", "FIRST"}, {"FIELD2", "LAST"}});
  EXPECT_EQ(outcome.appended, 2u);
  target().GoBottom();
  EXPECT_EQ(Text("FIRST"), "Ann") << "one field of width 32: the second value is dropped";
  // The guessed layout has no FIELD2, yet the join naming it does not stop the import; LAST just
  // stays empty.
  EXPECT_EQ(Text("LAST"), "");
}

// Joins typed by hand name fields that are there, or the import is refused by the name.
TEST_F(ImportFileTest, HandTypedJoinsToFieldsThatAreNotThereAreRefusedByName) {
  testing::WriteFile(dir_.File("people.csv"), "\"Ann\",\"Lee\"\r\n");
  ImportSettings settings = Settings();
  settings.joins_name_fields = true;
  const struct {
    ImportJoins joins;
    std::string problem;
  } cases[] = {
      {{{"FIELD1", "NOSUCH"}}, "no field NOSUCH in " + target().path()},
      {{{"FIELD1", "FIRST"}, {"NOSUCHSRC", "LAST"}}, "no field NOSUCHSRC in the import source"},
      {{{"FIELD3", "LAST"}}, "no field FIELD3 in the import source"},
  };
  for (const auto& c : cases) {
    ImportOutcome outcome;
    EXPECT_FALSE(ImportFile(ImportType::kDelimited, dir_.File("people.csv"), target(), c.joins,
                            {}, settings, &outcome));
    EXPECT_EQ(outcome.problem, c.problem);
    EXPECT_EQ(outcome.appended, 0u);
    EXPECT_TRUE(Leftovers().empty());
  }
  EXPECT_EQ(target().RecordCount(), 0u);
  ImportOutcome outcome;
  EXPECT_TRUE(ImportFile(ImportType::kDelimited, dir_.File("people.csv"), target(),
                         {{"field2", "last"}}, {}, settings, &outcome))
      << "names compare without regard to case: " << outcome.problem;
  EXPECT_EQ(outcome.appended, 1u);
}

// A value as long as a first line of the guess allows still imports: the temporary table's
// fields stay within what a table holds, a longer value cut at the widest character field.
TEST_F(ImportFileTest, LongValuesImportCutAtTheWidestCharacterField) {
  for (size_t length : {size_t(228), size_t(229), size_t(254), size_t(255), size_t(1000),
                        size_t(1990)}) {
    testing::WriteFile(dir_.File("long.csv"),
                       "\"Ann\",\"" + std::string(length, 'x') + "\"\r\n\"Bo\",\"short\"\r\n");
    const uint32_t before = target().RecordCount();
    ImportOutcome outcome = Import(ImportType::kDelimited, dir_.File("long.csv"),
                                   {{"FIELD1", "FIRST"}, {"FIELD2", "MEMO"}});
    EXPECT_EQ(outcome.problem, "") << length;
    EXPECT_EQ(outcome.appended, 2u) << length;
    ASSERT_EQ(target().RecordCount(), before + 2) << length;
    target().GoTo(before + 1);
    EXPECT_EQ(Text("FIRST"), "Ann");
    EXPECT_EQ(target().FieldMemo(target().FieldPosition("MEMO")),
              std::string(std::min<size_t>(length, 254), 'x'))
        << length;
  }
}

TEST_F(ImportFileTest, FixedLengthText) {
  // Each line is 22 characters long, 10 + 6 + 6 as in the widths given below, with blanks padding
  // every value to its column.
  testing::WriteFile(dir_.File("people.sdf"), "Smith     John  Leeds \r\nLee       Ann   York  \r\n");
  ImportOutcome outcome =
      Import(ImportType::kFixedLength, dir_.File("people.sdf"),
             {{"FIELD1", "LAST"}, {"FIELD2", "FIRST"}, {"FIELD3", "TOWN"}}, {10, 6, 6});
  EXPECT_EQ(outcome.appended, 2u) << outcome.problem;
  target().GoBottom();
  EXPECT_EQ(Text("TOWN"), "York");
}

TEST_F(ImportFileTest, CardfileOfBothFlavours) {
  // Fourteen lines, so that LINE11 can show that a line well into the card lands in the field of
  // its own number.
  std::string fourteen;
  for (int i = 1; i <= 14; ++i) fourteen += "line " + std::to_string(i) + "\r\n";
  using cardfile_test::MakeCardfile;
  testing::WriteFile(dir_.File("cards.crd"),
                     MakeCardfile({{"Smith", fourteen, 0, false}, {"Lee", "Ann", 64, false}}, false));
  ImportOutcome outcome = Import(ImportType::kCardfile, dir_.File("cards.crd"),
                                 {{"KEY", "LAST"}, {"LINE11", "COMPANY"}, {"LINE01", "FIRST"}});
  EXPECT_EQ(outcome.appended, 2u) << outcome.problem;
  target().GoTop();
  EXPECT_EQ(Text("COMPANY"), "line 11");
  target().GoBottom();
  EXPECT_EQ(Text("LAST"), "Lee");
  EXPECT_EQ(Text("FIRST"), "Ann");

  testing::WriteFile(dir_.File("objects.crd"),
                     MakeCardfile({{"Obj", "with object", 0, true}}, true));
  EXPECT_EQ(Import(ImportType::kCardfile, dir_.File("objects.crd"), {{"LINE01", "FIRST"}})
                .appended,
            1u);

  // One entry for each status that refuses a file. The strings are given their length of 5 because
  // a plain literal would end at its first zero byte.
  struct Bad {
    std::string bytes;
    const char* problem;
  } bad[] = {
      {"not a cardfile", "Not a Windows Cardfile (Text)"},
      {std::string("MGC\0\0", 5), "The Windows Cardfile is empty"},
      {std::string("MGC\x05\x00", 5) + std::string(60, '\xFF'),
       "The Windows Cardfile is damaged: a card runs past the end of the file"},
  };
  for (const Bad& b : bad) {
    testing::WriteFile(dir_.File("bad.crd"), b.bytes);
    EXPECT_EQ(Import(ImportType::kCardfile, dir_.File("bad.crd"), {}).problem, b.problem);
  }
  // Two cards from the first file and one from the second; the refused files added nothing.
  EXPECT_EQ(target().RecordCount(), 3u);
}

TEST_F(ImportFileTest, DosList) {
  // Seven values here, 19 empty ones for fields 8 to 26 and the date make the 27 values of a
  // record.
  std::string line = "\"SYS\",1,\"Mr John Smith\",\"John\",\"Q\",\"Smith\",\"Mr\"";
  for (int i = 8; i <= 26; ++i) line += ",\"\"";
  line += ",19940131\r\n";
  // The 0x1A byte and the marker follow the last record, and the count is padded to five
  // characters: four blanks and the 2.
  testing::WriteFile(dir_.File("list.dta"), line + line + "\x1A\xFF\xFF    2\r\n");
  // With no joins given, Match All pairs the fields by name.
  ImportOutcome outcome = Import(ImportType::kDosList, dir_.File("list.dta"), {});
  EXPECT_EQ(outcome.appended, 2u) << outcome.problem;
  target().GoBottom();
  EXPECT_EQ(Text("MAIL_NAME"), "Mr John Smith");
  EXPECT_EQ(DateToIso(target().FieldDate(target().FieldPosition("DATE"))), "1994-01-31");

  // The same record without a trailer is refused, however well its values fit.
  testing::WriteFile(dir_.File("plain.dta"), line);
  EXPECT_EQ(Import(ImportType::kDosList, dir_.File("plain.dta"), {}).problem,
            "Not Velliran Rostelle (DOS) structure or no records");
}

TEST_F(ImportFileTest, SameKindTables) {
  std::string other = dir_.File("other.dbf");
  ASSERT_TRUE(Table::Create(other, AddressBookLayout()));
  {
    Table t;
    ASSERT_TRUE(t.Open(other, OpenMode::kExclusive, Access::kReadWrite));
    Table::RecordEdit edit(t, Table::RecordEdit::Kind::kNewRecord);
    edit.PutText(t.FieldPosition("FIRST"), "Z\xF6\x65");
    edit.PutMemo(t.FieldPosition("MEMO"), "a memo");
    ASSERT_TRUE(edit.Commit());
  }
  EXPECT_EQ(Import(ImportType::kSameKind, other, {}).appended, 1u);
  target().GoBottom();
  EXPECT_EQ(target().FieldMemo(target().FieldPosition("MEMO")), "a memo");
  SetDriver(other, 0x03);
  EXPECT_EQ(Import(ImportType::kSameKind, other, {}).appended, 1u);
  target().GoBottom();
  EXPECT_EQ(Text("FIRST"), "Z\x94\x65") << "converted from code page 1252";

  // Deletion marks come across whether or not the code page is converted.
  {
    Table t;
    ASSERT_TRUE(t.Open(other, OpenMode::kExclusive, Access::kReadWrite));
    ASSERT_TRUE(t.Delete());
  }
  for (uint8_t driver : {uint8_t{0x01}, uint8_t{0x03}}) {
    SetDriver(other, driver);
    EXPECT_EQ(Import(ImportType::kSameKind, other, {}).appended, 1u);
    target().GoBottom();
    EXPECT_TRUE(target().Deleted()) << "language driver " << int{driver};
  }

  // Any code page copies every value exactly: no mailing name composed, no date of today.
  for (uint8_t driver : {uint8_t{0x01}, uint8_t{0x02}, uint8_t{0x03}}) {
    SetDriver(other, driver);
    {
      Table t;
      ASSERT_TRUE(t.Open(other, OpenMode::kExclusive, Access::kReadWrite));
      t.GoTop();
      ASSERT_TRUE(t.Recall());
    }
    EXPECT_EQ(Import(ImportType::kSameKind, other, {}).appended, 1u);
    target().GoBottom();
    EXPECT_EQ(Text("MAIL_NAME"), "") << "language driver " << int{driver};
    EXPECT_TRUE(target().FieldDate(target().FieldPosition("DATE")).empty());
    EXPECT_EQ(target().FieldMemo(target().FieldPosition("MEMO")), "a memo");
  }

  std::string generic = dir_.File("generic.dbf");
  ASSERT_TRUE(Table::Create(generic, GenericLayout()));
  EXPECT_EQ(Import(ImportType::kSameKind, generic, {}).problem,
            generic + " is not an Address Book");
}

}  // namespace
}  // namespace rostelle
