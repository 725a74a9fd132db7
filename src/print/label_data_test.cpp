// The label data table row for row: the layout rules, omission, line counts, starting label and
// copies, the records printed and the source's position afterwards.
#include "print/label_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "print/print_core_test_support.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

using Record = std::map<std::string, std::string>;  // field name -> value ("T" for a true flag)
using Rows = std::vector<std::vector<std::string>>;

// Most tests here build a source table from maps of field names and values, run DOMAKEPRO over it
// and compare the label table read back from disk. The fixture owns the source table, the label
// path and the texts; MakeTable has to run before Labels, which may then be called repeatedly over
// the same source. Layout rules are checked from a list of cases, while order, selection, dates
// and refusals have tests of their own. One test kills a child process at successive writes, and
// the last one checks LabelRow without any table.
const Record kSmith = {{"MAIL_NAME", "Mr John Smith"}, {"COMPANY", "Acme Ltd"},
                       {"ADDRESS1", "1 High St"},      {"TOWN", "Leeds"},
                       {"POSTCODE", "LS1 4AB"},        {"FIRST", "John"}};

PrintLayout Layout(std::vector<std::pair<std::string, std::string>> lines) {
  PrintLayout layout;
  for (size_t i = 0; i < lines.size(); ++i) {
    layout.texts[i] = lines[i].first;
    layout.fields[i] = lines[i].second;
  }
  return layout;
}

class LabelDataTest : public ::testing::Test {
 protected:
  // The switch is shared by all tables and outlives a test, so each test starts from a known
  // value.
  void SetUp() override { SetHidingDeleted(false); }

  // Needs `table_` closed, and leaves it open with the first record current.
  void MakeTable(int kind, const std::vector<Record>& records) {
    ASSERT_TRUE(Table::Create(path_, LayoutOfKind(kind)));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
    for (const Record& record : records) {
      Table::RecordEdit edit(table_, Table::RecordEdit::Kind::kNewRecord);
      for (const auto& [name, value] : record) {
        int position = table_.FieldPosition(name);
        // Field positions count from 1, so an unknown name is caught here, before the position is
        // used.
        ASSERT_GT(position, 0) << name;
        switch (table_.format().field(position).desc.type) {
          case FieldType::kLogical:
            ASSERT_TRUE(edit.PutLogical(position, value == "T"));
            break;
          case FieldType::kDate: {
            Date date;
            // Dates are given in ISO form, so the stored value does not depend on the print format
            // under test.
            ASSERT_TRUE(ParseIsoDate(value, &date)) << value;
            ASSERT_TRUE(edit.PutDate(position, date));
            break;
          }
          case FieldType::kMemo:
            ASSERT_TRUE(edit.PutMemo(position, value));
            break;
          default:
            ASSERT_TRUE(edit.PutText(position, value));
        }
      }
      ASSERT_TRUE(edit.Commit());
    }
    // Adding records leaves the last one current. The composer test reads the current record
    // directly and needs the first.
    table_.GoTop();
  }

  // Makes the label data table and reads it back, each field without trailing blanks.
  Rows Labels(int kind, const PrintLayout& layout, const LabelOptions& options) {
    LabelSource source{table_, kind, layout, texts_};
    EXPECT_TRUE(DOMAKEPRO(source, options, labels_path_));
    Table labels;
    EXPECT_TRUE(labels.Open(labels_path_, OpenMode::kShared, Access::kReadOnly));
    EXPECT_EQ(labels.Structure(), LabelDataFields(options.lines, options.postal != nullptr));
    return testing::TableRows(labels_path_);
  }

  // Declared first: the paths below are built from it, and it is destroyed after the table whose
  // file it holds.
  testing::TempDir dir_;
  std::string path_ = dir_.File("book.dbf");
  std::string labels_path_ = dir_.File("P$120000.pro");
  Table table_;
  LabelTexts texts_;
};

struct LayoutCase {
  const char* name;
  int kind;
  PrintLayout layout;
  std::vector<Record> records;
  LabelOptions options;
  Rows expected;
};

LabelOptions Lines(int lines, BlankLines blank_lines = BlankLines::kOmit) {
  LabelOptions options;
  options.lines = lines;
  options.blank_lines = blank_lines;
  return options;
}

TEST_F(LabelDataTest, RowsFollowTheLayoutRules) {
  // Three blank rows, then two rows for each of the two records: seven in all.
  LabelOptions start4_copies2 = Lines(1);
  start4_copies2.starting_label = 4;
  start4_copies2.copies = 2;
  // Zero and negative values have to behave like 1: no blank row and one row per record.
  LabelOptions zero = Lines(1);
  zero.starting_label = 0;
  zero.copies = 0;
  LabelOptions negative = Lines(1);
  negative.starting_label = -3;
  negative.copies = -2;
  LabelOptions bulk = Lines(2);
  bulk.letter_case = LetterCase::kUpper;
  const PrintLayout kDefault = DefaultLayout(kAddressBook);
  const PrintLayout kLast = Layout({{"", "LAST"}});
  const std::vector<Record> kAandB = {{{"LAST", "A"}}, {{"LAST", "B"}}};
  // Fills a label line by itself; behind "Attn: ", which takes 6 bytes, only 30 of its characters
  // fit.
  std::string long_name(36, 'x');
  // In the Address Book rows each pair of blanks shrinks to one, with an odd blank kept: four give
  // two, and three also give two. Leading blanks go. Generic rows keep all their blanks.
  const LayoutCase cases[] = {
      {"default layout, omission", kAddressBook, kDefault, {kSmith}, Lines(6),
       {{"Mr John Smith", "Acme Ltd", "1 High St", "Leeds LS1 4AB", "", ""}}},
      {"default layout, no omission", kAddressBook, kDefault, {kSmith},
       Lines(6, BlankLines::kKeep),
       {{"Mr John Smith", "", "Acme Ltd", "1 High St", "", "Leeds LS1 4AB"}}},
      {"5 lines: the town line is not written", kAddressBook, kDefault, {kSmith}, Lines(5),
       {{"Mr John Smith", "Acme Ltd", "1 High St", "", ""}}},
      {"text before the field", kAddressBook, Layout({{"Attn:", "FIRST"}}), {kSmith}, Lines(1),
       {{"Attn: John"}}},
      {"text alone", kAddressBook, Layout({{"Private", ""}}), {kSmith}, Lines(1), {{"Private"}}},
      {"combined field with an empty part", kAddressBook,
       Layout({{"", "TOWN+COUNTY+POSTCODE"}, {"", "COMPANY"}}), {kSmith}, Lines(2),
       {{"Leeds LS1 4AB", "Acme Ltd"}}},
      {"combined field all empty, omitted", kAddressBook,
       Layout({{"", "TOWN+COUNTY+POSTCODE"}, {"", "COMPANY"}}), {{{"COMPANY", "Acme"}}}, Lines(2),
       {{"Acme", ""}}},
      {"combined field all empty, kept", kAddressBook,
       Layout({{"", "TOWN+COUNTY+POSTCODE"}, {"", "COMPANY"}}), {{{"COMPANY", "Acme"}}},
       Lines(2, BlankLines::kKeep), {{"", "Acme"}}},
      {"every combined field", kAddressBook,
       Layout({{"", "FIRST+LAST"}, {"", "MR_MS+FIRST+LAST"}, {"", "TOWN+COUNTY"},
               {"", "COUNTY+POSTCODE"}, {"", "POSTCODE+TOWN"}}),
       {{{"MR_MS", "Mr"}, {"FIRST", "Al"}, {"LAST", "Bo"}, {"TOWN", "Ely"}, {"COUNTY", "Cambs"},
         {"POSTCODE", "CB7"}}},
       Lines(5), {{"Al Bo", "Mr Al Bo", "Ely Cambs", "Cambs CB7", "CB7 Ely"}}},
      {"four blanks become two", kAddressBook, Layout({{"", "ADDRESS1"}}),
       {{{"ADDRESS1", "1    High St"}}}, Lines(1), {{"1  High St"}}},
      {"three blanks become two, leading ones go", kAddressBook, Layout({{"", "ADDRESS1"}}),
       {{{"ADDRESS1", "   1   High St"}}}, Lines(1), {{"1  High St"}}},
      {"Generic keeps its blanks", kGeneric, Layout({{"", "LINE1"}, {"Ref", "LINE2"}}),
       {{{"LINE1", "   indented    text"}, {"LINE2", "  x"}}}, Lines(2),
       {{"   indented    text", "Ref   x"}}},
      {"omission with 3 lines", kAddressBook,
       Layout({{"", "FIRST"}, {"", "COMPANY"}, {"", "LAST"}}), {{{"FIRST", "A"}, {"LAST", "C"}}},
       Lines(3), {{"A", "C", ""}}},
      {"starting label 4, copies 2", kAddressBook, kLast, kAandB, start4_copies2,
       {{""}, {""}, {""}, {"A"}, {"A"}, {"B"}, {"B"}}},
      {"starting label and copies 0", kAddressBook, kLast, kAandB, zero, {{"A"}, {"B"}}},
      {"starting label and copies negative", kAddressBook, kLast, kAandB, negative,
       {{"A"}, {"B"}}},
      {"a 5-line style ignores lines 6 to 12", kAddressBook,
       Layout({{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", "MAIL_NAME"},
               {"six", "MAIL_NAME"}, {"", "COMPANY"}, {"", "TOWN"}, {"", "FIRST"},
               {"", "LAST"}, {"x", ""}}),
       {kSmith}, Lines(5), {{"", "", "", "", ""}}},
      {"12 lines", kAddressBook,
       Layout({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}, {"7", ""},
               {"8", ""}, {"9", ""}, {"10", ""}, {"11", ""}, {"12", ""}}),
       {kSmith}, Lines(12), {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}}},
      {"bulk mail upper-cases texts and values", kAddressBook,
       Layout({{"Attn:", "FIRST"}, {"", "ADDRESS1"}}),
       {{{"FIRST", "john"}, {"ADDRESS1", "M\x81hlenweg 3"}}}, bulk,
       {{"ATTN: JOHN", "M\x9AHLENWEG 3"}}},
      {"a line is cut to 36", kAddressBook, Layout({{"Attn:", "MAIL_NAME"}}),
       {{{"MAIL_NAME", long_name}}}, Lines(1), {{"Attn: " + long_name.substr(0, 30)}}},
      {"an unknown report field prints nothing", kAddressBook,
       Layout({{"Ref:", "NOSUCH"}, {"", "NOSUCH"}, {"", "LINE1"}, {"", "FIRST"}}), {kSmith},
       Lines(4, BlankLines::kKeep), {{"Ref:", "", "", "John"}}},
      {"combined fields are Address Book only", kGeneric,
       Layout({{"", "TOWN+COUNTY"}, {"", "LINE1"}}), {{{"LINE1", "one"}}}, Lines(2),
       {{"one", ""}}},
      {"the date in the current format", kAddressBook, Layout({{"Added", "DATE"}}),
       {{{"DATE", "2024-03-05"}}}, Lines(1), {{"Added 03/05/24"}}},
      {"an empty date in a Generic table", kGeneric, Layout({{"", "DATE"}}), {{}}, Lines(1),
       {{"  /  /"}}},
      {"the memo's first line", kGeneric, Layout({{"", "MEMO"}}),
       {{{"MEMO", "Call back\r\nafter five"}}}, Lines(1), {{"Call back"}}},
  };
  for (const LayoutCase& c : cases) {
    // Puts the case's name into a failure message, since all cases share the same check.
    SCOPED_TRACE(c.name);
    // Closed before its files are removed, so the next case can create and open a table of another
    // kind at the same path. The memo file goes too, or old memo text would remain beside the new
    // table. The label table is left in place, so each case also writes over the one before.
    table_.Close();
    ::unlink(path_.c_str());
    ::unlink((path_.substr(0, path_.size() - 3) + "dbt").c_str());
    MakeTable(c.kind, c.records);
    EXPECT_EQ(Labels(c.kind, c.layout, c.options), c.expected);
  }
}

TEST_F(LabelDataTest, ComposesOnlyTheLinesOfTheStyle) {
  MakeTable(kGeneric, {{{"LINE1", "one"}, {"MEMO", "note"}}});
  LabelLineComposer composer(kGeneric, Layout({{"", "LINE1"}, {"", "MEMO"}}), table_.format(),
                             texts_, LetterCase::kAsStored);
  int memo_reads = 0;
  // Counts the reads, to show that a memo is fetched only when a composed line needs it.
  MemoReader memo = [&](int position) {
    ++memo_reads;
    return table_.FieldMemo(position);
  };
  LabelLines lines;
  // A leftover from an earlier record: Compose has to clear the lines beyond the count it is
  // given, not just skip them.
  lines[1] = "stale";
  composer.Compose(table_.Record(), memo, 1, &lines);
  EXPECT_EQ(memo_reads, 0) << "the memo is on line 2";
  EXPECT_EQ(lines[1], "");
  composer.Compose(table_.Record(), memo, 2, &lines);
  EXPECT_EQ(memo_reads, 1);
  EXPECT_EQ(lines[1], "note");
}

// The Layout dialog's texts are kept in the settings file as typed (UTF-8); the label data
// table holds them in code page 437 like the records' text. A text written in code page 437
// already is kept as it is.
TEST_F(LabelDataTest, LayoutTextsReachTheLabelsInTheTablesCodePage) {
  MakeTable(kGeneric, {{{"LINE1", "M\x81ller"}}});
  LabelLineComposer composer(kGeneric, Layout({{"F\xC3\xBCr:", "LINE1"}, {"F\x81r", ""}}),
                             table_.format(), texts_, LetterCase::kAsStored);
  LabelLines lines;
  composer.Compose(table_.Record(), [&](int position) { return table_.FieldMemo(position); }, 2,
                   &lines);
  EXPECT_EQ(lines[0].substr(0, lines[0].find_last_not_of(' ') + 1), "F\x81r: M\x81ller");
  EXPECT_EQ(lines[1].substr(0, lines[1].find_last_not_of(' ') + 1), "F\x81r");
}

TEST_F(LabelDataTest, ListFlagsPrintTheSublistNameWhenTrue) {
  // Names are held in UTF-8 but rows hold code page 437, so the two bytes C3 A8 must come out as
  // the single byte 8A.
  texts_.list_names = {"Friends", "Cr\xc3\xa8me", "Work"};  // UTF-8 display names
  MakeTable(kAddressBook, {{{"LIST1", "T"}, {"LIST2", "T"}, {"FIRST", "Al"}},
                           {{"LIST3", "T"}, {"FIRST", "Bo"}}});
  PrintLayout layout =
      Layout({{"", "LIST1"}, {"In:", "LIST2"}, {"", "LIST3"}, {"", "FIRST"}});
  // A false flag prints nothing, but the text before it stays. In the second record "In:" stands
  // alone, and so it is not a blank line for omission below.
  EXPECT_EQ(Labels(kAddressBook, layout, Lines(4, BlankLines::kKeep)),
            (Rows{{"Friends", "In: Cr\x8Ame", "", "Al"}, {"", "In:", "Work", "Bo"}}));
  EXPECT_EQ(Labels(kAddressBook, layout, Lines(4)),
            (Rows{{"Friends", "In: Cr\x8Ame", "Al", ""}, {"In:", "Work", "Bo", ""}}));
}

TEST_F(LabelDataTest, DatesFollowTheDateFormat) {
  MakeTable(kAddressBook, {{{"DATE", "2024-03-05"}}, {}});
  // An empty date is blanks around the separators. The Address Book rules drop the leading ones
  // and shrink each inner pair to one, which gives "/ /"; the Generic case above keeps "  /  /".
  const std::pair<DateFormat, Rows> cases[] = {
      {DateFormat::kAmerican, {{"03/05/24"}, {"/ /"}}},
      {DateFormat::kBritish, {{"05/03/24"}, {"/ /"}}},
      {DateFormat::kGerman, {{"05.03.24"}, {". ."}}},
      {DateFormat::kItalian, {{"05-03-24"}, {"- -"}}},
  };
  for (const auto& [format, expected] : cases) {
    // Only the texts change between runs; the same stored date is printed in each format.
    texts_.date_format = format;
    EXPECT_EQ(Labels(kAddressBook, Layout({{"", "DATE"}}), Lines(1, BlankLines::kKeep)),
              expected)
        << static_cast<int>(format);
  }
}

TEST_F(LabelDataTest, PrintsTheOrderAndSelectionAndComesBackToTheRecord) {
  MakeTable(kAddressBook, {{{"LAST", "A"}}, {{"LAST", "B"}}, {{"LAST", "C"}}, {{"LAST", "D"}}});
  const PrintLayout layout = Layout({{"", "LAST"}});
  // Only B and D are visible.
  table_.SetFilter([&](std::string_view record) {
    // Looks at the first byte of field 4, which has to be LAST for this filter to pick B and D.
    char last = table_.format().Bytes(record, 4)[0];
    return last == 'B' || last == 'D';
  });
  // Record 4 is not the first visible one, so a table merely left at the top would fail the check
  // that follows.
  table_.GoTo(4);
  EXPECT_EQ(Labels(kAddressBook, layout, Lines(1)), (Rows{{"B"}, {"D"}}));
  EXPECT_EQ(table_.RecordNumber(), 4u);

  // Starting label 2 gives one blank row and the three copies follow. D, although visible and
  // after B, must not print.
  LabelOptions current = Lines(1);
  current.records = RecordRange::kCurrentRecord;
  current.copies = 3;
  current.starting_label = 2;
  table_.GoTo(2);
  EXPECT_EQ(Labels(kAddressBook, layout, current), (Rows{{""}, {"B"}, {"B"}, {"B"}}));
  EXPECT_EQ(table_.RecordNumber(), 2u);

  // Deleted records print unless hidden.
  table_.SetFilter(nullptr);
  table_.GoTo(1);
  // The table is open shared, so the record is locked before it is marked as deleted.
  ASSERT_TRUE(table_.LockRecord());
  ASSERT_TRUE(table_.Delete());
  EXPECT_EQ(Labels(kAddressBook, layout, Lines(1)), (Rows{{"A"}, {"B"}, {"C"}, {"D"}}));
  // The same table now loses A: the mark alone does not keep a record out, the switch does.
  SetHidingDeleted(true);
  EXPECT_EQ(Labels(kAddressBook, layout, Lines(1)), (Rows{{"B"}, {"C"}, {"D"}}));
  SetHidingDeleted(false);
}

// The second run has fewer fields than the first and must give two rows, not four: neither the old
// structure nor the old rows may survive.
TEST_F(LabelDataTest, MakingTheTableAgainReplacesItsRows) {
  MakeTable(kAddressBook, {{{"LAST", "A"}}, {{"LAST", "B"}}});
  EXPECT_EQ(Labels(kAddressBook, Layout({{"", "LAST"}}), Lines(2)).size(), 2u);
  EXPECT_EQ(Labels(kAddressBook, Layout({{"", "LAST"}}), Lines(1)), (Rows{{"A"}, {"B"}}));
}

TEST_F(LabelDataTest, RefusesBadLineCountsAndLinks) {
  MakeTable(kAddressBook, {kSmith});
  PrintLayout layout = DefaultLayout(kAddressBook);
  LabelSource source{table_, kAddressBook, layout, texts_};
  // Just outside both ends of 1 to 12, and a negative count.
  for (int lines : {0, -1, 13}) {
    EXPECT_THROW(DOMAKEPRO(source, Lines(lines), labels_path_), TableError) << lines;
  }
  std::string target = dir_.File("elsewhere");
  testing::WriteFile(target, "keep me");
  // Succeeds only when nothing is at the path yet, so it also depends on the refused counts above
  // having created no file.
  ASSERT_EQ(::symlink(target.c_str(), labels_path_.c_str()), 0);
  EXPECT_THROW(DOMAKEPRO(source, Lines(6), labels_path_), TableError);
  // Opening through the link would have emptied the target before anything was written.
  EXPECT_EQ(testing::ReadFile(target), "keep me");
}

TEST_F(LabelDataTest, PostalBarcodesFollowTheCountryAndCountTheLabelsWithout) {
  MakeTable(kAddressBook, {{{"LAST", "Ames"}, {"COUNTRY", "USA"}, {"POSTCODE", "12345-6789"}},
                           {{"LAST", "Bell"}, {"COUNTRY", "USA"}, {"POSTCODE", "1234"}},
                           {{"LAST", "Cole"}, {"POSTCODE", "SN3 4RD"}},
                           {{"LAST", "Dirk"}, {"COUNTRY", "Nederland"}, {"POSTCODE", "2500 GG"},
                            {"ADDRESS1", "Lange Voorhout 30"}},
                           {{"LAST", "Eyre"}, {"COUNTRY", "France"}, {"POSTCODE", "75001"}}});
  PostalOptions postal;
  postal.default_country = "United Kingdom";
  postal.ids = {"00", "270", "123456", 1};
  LabelOptions options = Lines(1);
  options.postal = &postal;
  options.copies = 2;
  options.starting_label = 2;
  const std::string us = "00270123456000000001-123456789";
  EXPECT_EQ(Labels(kAddressBook, Layout({{"", "LAST"}}), options),
            (Rows{{"", "", ""},
                  {"Ames", us, "imb"},
                  {"Ames", "00270123456000000002-123456789", "imb"},
                  {"Bell", "", ""},
                  {"Bell", "", ""},
                  {"Cole", "SN34RD", "rm4scc"},
                  {"Cole", "SN34RD", "rm4scc"},
                  {"Dirk", "2500GG30", "kix"},
                  {"Dirk", "2500GG30", "kix"},
                  {"Eyre", "", ""},
                  {"Eyre", "", ""}}));
  EXPECT_EQ(postal.left_out, 4);
  EXPECT_EQ(postal.missing_ids, 0) << "the ids are set";

  // Without the Intelligent Mail ids the US address with a good ZIP code is told apart from
  // the ones whose postcode cannot be encoded.
  PostalOptions no_ids;
  no_ids.default_country = "United Kingdom";
  options.postal = &no_ids;
  options.copies = 1;
  options.starting_label = 1;
  Labels(kAddressBook, Layout({{"", "LAST"}}), options);
  EXPECT_EQ(no_ids.left_out, 3) << "Ames, Bell, Eyre";
  EXPECT_EQ(no_ids.missing_ids, 1) << "Ames alone";

  // A Generic table has no address to take a code from.
  PostalOptions generic;
  options.postal = &generic;
  table_.Close();
  MakeTable(kGeneric, {{{"LINE1", "USA 12345"}}});
  EXPECT_EQ(Labels(kGeneric, Layout({{"", "LINE1"}}), options), (Rows{{"USA 12345", "", ""}}));
}

// Killed at each write while a Preview makes the table again, the label data table stays a
// readable table holding a prefix of its rows; with the barcode fields too.
TEST_F(LabelDataTest, StaysReadableWhenKilledAtAnyWrite) {
  MakeTable(kAddressBook, {{{"LAST", "A"}}, {{"LAST", "B"}}, {{"LAST", "C"}, {"COUNTRY", "UK"},
                                                               {"POSTCODE", "SN3 4RD"}}});
  PrintLayout layout = Layout({{"", "LAST"}});
  PostalOptions postal;
  for (PostalOptions* with : {static_cast<PostalOptions*>(nullptr), &postal}) {
  LabelOptions options = Lines(2);
  options.postal = with;
  options.starting_label = 2;
  options.copies = 2;
  const Rows full = Labels(kAddressBook, layout, options);
  ASSERT_EQ(full.size(), 7u);
  for (int64_t k = 1;; ++k) {
    pid_t pid = ::fork();
    if (pid == 0) {
      SetKillAtWrite(k);
      LabelSource source{table_, kAddressBook, layout, texts_};
      bool made = DOMAKEPRO(source, options, labels_path_);
      ::_exit(made ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    Table labels;
    ASSERT_TRUE(labels.Open(labels_path_, OpenMode::kShared, Access::kReadOnly)) << k;
    ASSERT_LE(labels.RecordCount(), full.size()) << k;
    for (uint32_t recno = 1; recno <= labels.RecordCount(); ++recno) {
      labels.GoTo(recno);
      std::string_view text = labels.FieldText(1);
      EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), full[recno - 1][0]) << k;
    }
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(labels.RecordCount(), full.size());
      EXPECT_GT(k, full.size()) << "a write of every row was killed";
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << k;
  }
  }
}

TEST(LabelRowTest, PlacesCutsAndPadsTheLines) {
  LabelLines lines;
  lines[0] = "one";
  lines[1] = "   ";
  // Longer than a field, so 4 of the 40 characters must be cut and not run into the next one.
  lines[2] = std::string(40, 'z');
  std::string row;
  // The blank line keeps its place: the row is 1 + 3 * 36 = 109 bytes, with the second field empty
  // and the third full.
  LabelRow(lines, 3, BlankLines::kKeep, &row);
  EXPECT_EQ(row, " " + std::string("one") + std::string(33, ' ') + std::string(36, ' ') +
                     std::string(36, 'z'));
  // Uses the same string again, so bytes of the first layout would show if the row were not
  // blanked first. The long line moves to field 2 and field 3 ends up blank.
  LabelRow(lines, 3, BlankLines::kOmit, &row);
  EXPECT_EQ(row, " " + std::string("one") + std::string(33, ' ') + std::string(36, 'z') +
                     std::string(36, ' '));
}

}  // namespace
}  // namespace rostelle
