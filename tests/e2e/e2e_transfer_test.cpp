// Import and export in the real program: the File menu's commands with their file dialogs
// answered by the seam, the Import Match Fields and SDF Import Structure dialogs driven inside
// their own loops, and what the open table and the files hold afterwards.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "transfer/core/cardfile_test_support.h"
#include "transfer/core/import_test_support.h"

namespace rostelle::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMatchShown = "wait window \"caption=Import Match Fields\" found=1 5000";
constexpr const char* kMatchGone = "wait window \"caption=Import Match Fields\" found=0 5000";
constexpr const char* kTextImportShown = "wait window \"caption=Text Import\" found=1 5000";

std::string Command(int id) { return "choose view " + std::to_string(id); }

// Rebuilds the n-th logged list, counted from 0: with a count of 2 it reads item0 and item1. If
// that line is missing, a single placeholder entry comes back, so a comparison with the expected
// list fails readably.
std::vector<std::string> Items(const RunResult& r, size_t n) {
  std::vector<std::string> lines = Lines(r.log, "items");
  std::vector<std::string> items;
  if (n >= lines.size()) return {"<no items " + std::to_string(n) + ">"};
  const int count = std::stoi(Field(lines[n], "count"));
  for (int i = 0; i < count; ++i) items.push_back(Field(lines[n], "item" + std::to_string(i)));
  return items;
}

// Keeps every line of the kind in log order. Comparing the whole vector therefore also proves that
// no further message appeared.
std::vector<std::string> Texts(const RunResult& r, const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(r.log, kind)) out.push_back(Field(line, "text"));
  return out;
}

class Transfer : public ProgramTest {
 protected:
  // Uses the same kind for the settings and for the table, since a mismatch would send the program
  // into recovery. SetUp does not do this, so each test has to call it before Run.
  void Start(int kind, const std::vector<Record>& records = {}) {
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         " +
                  std::to_string(kind) + "\n");
    MakeTable(table_, kind, records);
  }
  std::string Path(const std::string& name) const { return (home_ / name).string(); }
  // Puts the source beside the open table and returns its full path, ready to be given as the
  // answer to a file dialog.
  std::string MakeSource(const FieldList& fields, const std::vector<import_test::Row>& rows,
                         const std::string& name) {
    return import_test::MakeTableOfRows(Path(name), fields, rows);
  }
  // Lists temporary tables left in the home directory. An import that works through one must
  // remove it, also after Cancel.
  std::vector<std::string> Temporary() const { return import_test::TemporaryTablesIn(home_); }
  std::string table_;
};

// FIRST and LAST have fields of the same name in the Address Book; CITY finds no partner, so
// matching by name gives two joins from three fields.
const FieldList kPeople = {{"FIRST", FieldType::kCharacter, 10, 0},
                           {"LAST", FieldType::kCharacter, 10, 0},
                           {"CITY", FieldType::kCharacter, 10, 0}};

TEST_F(Transfer, TheOpenTableUnderAnotherNameIsRefusedAndTheFileDialogComesBack) {
  Start(kAddressBook, {{{"LAST", "Adams"}, {"DATE", "19930704"}}});
  std::string other_name = table_;
  other_name.replace(other_name.size() - 11, 11, "VELRADD.DBF");
  fs::create_symlink(table_, other_name);
  RunResult r = Run({Command(4012)}, {other_name, "IDOK", "CANCEL"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Texts(r, "MessageBox"),
            std::vector<std::string>{"You can't import the file you are currently working on!"});
  EXPECT_EQ(Lines(r.log, "GetOpenFileName").size(), 2u);
  EXPECT_EQ(RecordCount(table_), 1);
}

TEST_F(Transfer, ASameKindSourceWithoutItsMemoFileIsRefused) {
  Start(kAddressBook);
  const std::string other = Path("other.dbf");
  MakeTable(other, kAddressBook, {{{"LAST", "Baker"}}});
  fs::remove(Path("other.dbt"));
  RunResult r = Run({Command(4005)}, {other, "IDOK", "CANCEL"});
  std::string memo = other.substr(0, other.size() - 3);  // the name as it is on disk
  EXPECT_EQ(Texts(r, "MessageBox"), std::vector<std::string>{"Missing memo file " + memo + "dbt"});
  EXPECT_EQ(Lines(r.log, "GetOpenFileName").size(), 2u);
  EXPECT_EQ(RecordCount(table_), 0);
}

TEST_F(Transfer, MatchAllTwiceGivesTwoJoinsAndTheLastRecordIsShown) {
  Start(kAddressBook, {{{"LAST", "Adams"}, {"DATE", "19930704"}}});
  const std::string source =
      MakeSource(kPeople, {{"Ann", "Lee", "York"}, {"Bo", "Smith", "Leeds"}}, "people.dbf");
  // 8010 joins the fields with equal names. The list is read after the second click to show that
  // repeating it adds no duplicates.
  RunResult r = Run({Command(4012), kMatchShown, "click active 8010", "click active 8010",
                     "items active 6010", "click active 1", kMatchGone, "text view 5010"},
                    {source});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Items(r, 0), (std::vector<std::string>{"FIRST  ->  FIRST", "LAST  ->  LAST"}));
  ASSERT_EQ(RecordCount(table_), 3);
  EXPECT_EQ(ReadRecord(table_, 3)["LAST"], "Smith");
  // MAIL_NAME was not joined to anything; the import puts it together from the first and last
  // name.
  EXPECT_EQ(ReadRecord(table_, 3)["MAIL_NAME"], "Bo Smith");
  EXPECT_FALSE(ReadRecord(table_, 2)["DATE"].empty()) << "today's date";
  EXPECT_EQ(Field(Lines(r.log, "text").back(), "value"), "Smith") << "the last record is shown";
}

TEST_F(Transfer, JoinsAcrossTypesAndTheSamePairTwice) {
  Start(kAddressBook);
  const FieldList fields = {{"LAST", FieldType::kCharacter, 10, 0},
                            {"AMOUNT", FieldType::kNumeric, 6, 1},
                            {"OK", FieldType::kLogical, 1, 0}};
  const std::string source = MakeSource(fields, {{"Lee", "12.5", "T"}}, "typed.dbf");
  // List 6008 holds the source fields and 6009 those of the open table; 8015 joins the two
  // selections. A double click in 6009 joins as well, without the button.
  RunResult r = Run({Command(4012), kMatchShown,
                     "select active 6008 0", "select active 6009 LAST", "click active 8015",
                     "click active 8015",
                     "select active 6008 1", "select active 6009 COMPANY", "click active 8015",
                     "select active 6008 2", "dblclick active 6009 TITLE",
                     "click active 1", kMatchGone},
                    {source});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(RecordCount(table_), 1);
  Record record = ReadRecord(table_, 1);
  // LAST was joined to LAST twice, and values that go to the same field are strung together with a
  // blank between them.
  EXPECT_EQ(record["LAST"], "Lee Lee");
  // The number arrives as text without the padding of its six-column field.
  EXPECT_EQ(record["COMPANY"], "12.5");
  EXPECT_EQ(record["TITLE"], "T");
}

TEST_F(Transfer, CardfileCardsOfFourteenLinesAndALongLine) {
  Start(kAddressBook);
  std::string fourteen;
  for (int i = 1; i <= 14; ++i) fourteen += "line " + std::to_string(i) + "\r\n";
  const std::string crd = Path("cards.crd");
  // Binary mode keeps the bytes of the card file exactly as they were built. The second card is
  // one line of 29 + 1 + 20 = 50 characters, too long for one LINE field, so it is broken at the
  // blank and LINE02 receives the 20 letters b.
  std::ofstream(crd, std::ios::binary) << cardfile_test::MakeCardfile(
      {{"Smith", fourteen, 0, false},
       {"Lee", std::string(29, 'a') + " " + std::string(20, 'b'), 120, false}},
      false);
  RunResult r = Run({Command(4016), kMatchShown, "items active 6008",
                     "select active 6008 KEY", "select active 6009 LAST", "click active 8015",
                     "select active 6008 LINE11", "select active 6009 COMPANY", "click active 8015",
                     "select active 6008 LINE02", "select active 6009 TITLE", "click active 8015",
                     "click active 1", kMatchGone},
                    {crd});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Items(r, 0).size(), 13u);
  ASSERT_EQ(RecordCount(table_), 2);
  EXPECT_EQ(ReadRecord(table_, 1)["COMPANY"], "line 11");
  EXPECT_EQ(ReadRecord(table_, 2)["LAST"], "Lee");
  EXPECT_EQ(ReadRecord(table_, 2)["TITLE"], std::string(20, 'b'));
  EXPECT_TRUE(Temporary().empty());
}

TEST_F(Transfer, ADosListMatchedAgainstBothKinds) {
  // Seven filled fields, 19 empty ones for numbers 8 to 26, and the date make 27 fields.
  std::string line = "\"SYS\",1,\"Mr John Smith\",\"John\",\"Q\",\"Smith\",\"Mr\"";
  for (int i = 8; i <= 26; ++i) line += ",\"\"";
  line += ",19940131\r\n";
  for (int kind : {kAddressBook, kGeneric}) {
    Start(kind);
    const std::string dta = Path("list.dta");
    // 1A is the DOS end-of-file character. The bytes after it must not become a second record,
    // which the count of 1 checks.
    std::ofstream(dta, std::ios::binary) << line << "\x1A\xFF\xFF    1\r\n";
    RunResult r = Run({Command(4015), kMatchShown, "click active 8010", "items active 6010",
                       "click active 1", kMatchGone},
                      {dta});
    // The Address Book shares 20 field names with the list. The Generic table shares one, DATE,
    // which is why that field can be checked for both kinds.
    EXPECT_EQ(Items(r, 0).size(), kind == kAddressBook ? 20u : 1u) << kind;
    ASSERT_EQ(RecordCount(table_), 1) << kind;
    EXPECT_EQ(ReadRecord(table_, 1)["DATE"], "19940131") << kind;
    EXPECT_TRUE(Temporary().empty()) << kind;
    // Takes the table away so that the second pass begins with one of the other kind.
    fs::remove(table_);
  }
}

TEST_F(Transfer, DelimitedTextWithALongFirstLineAndNoTemporaryTableLeft) {
  Start(kAddressBook);
  const std::string csv = Path("long.csv");
  std::ofstream(csv, std::ios::binary) << std::string(2100, 'x') << ",y\r\n\"Lee\",\"Ann\"\r\n";
  RunResult r = Run({Command(4013), kTextImportShown, "click active 1", kMatchShown,
                     "items active 6008",
                     "select active 6009 LAST", "click active 8015", "click active 1", kMatchGone},
                    {csv});
  EXPECT_EQ(Items(r, 0), std::vector<std::string>{"FIELD1"});
  ASSERT_EQ(RecordCount(table_), 2);
  EXPECT_EQ(ReadRecord(table_, 2)["LAST"], "Lee");
  EXPECT_TRUE(Temporary().empty());
}

TEST_F(Transfer, FixedLengthFieldsMarkedInTheStructureDialog) {
  Start(kAddressBook);
  const std::string sdf = Path("people.sdf");
  std::ofstream(sdf, std::ios::binary) << "Smith     John  \r\nLee       Ann   \r\n";
  RunResult r = Run({Command(4014), kTextImportShown, "click active 1",
                     "wait window \"caption=SDF Import Structure\" found=1 5000",
                     "items active 6011", "click active 2",
                     "wait window \"caption=SDF Import Structure\" found=0 5000"},
                    {sdf});
  EXPECT_EQ(Items(r, 0), (std::vector<std::string>{"Smith     John  ", "Lee       Ann   "}));
  EXPECT_EQ(RecordCount(table_), 0) << "Cancel imports nothing";
  EXPECT_TRUE(Temporary().empty());
}

TEST_F(Transfer, ExportWritesTheShownRecordsInSortOrderAndReplacesATable) {
  std::vector<Record> records;
  for (int i = 1; i <= 100; ++i) {
    records.push_back({{"LAST", i == 10   ? "Zed"
                                : i == 20 ? "Able"
                                : i == 30 ? "Moss"
                                          : "Name" + std::to_string(i)},
                       {"DATE", "19930704"}});
  }
  Start(kAddressBook, records);
  {
    Table t;
    ASSERT_TRUE(t.Open(table_, OpenMode::kExclusive, Access::kReadWrite));
    for (uint32_t i = 1; i <= 100; ++i) {
      if (i == 10 || i == 20 || i == 30) continue;
      t.GoTo(i);
      t.Delete();
    }
  }
  const std::string copy = Path("copy.dbf");
  MakeTable(copy, kAddressBook, {});
  std::ofstream(Path("copy.x01")) << "old";
  std::string other_name = table_;  // the open table under another name
  other_name.replace(other_name.size() - 11, 11, "VELRADD.DBF");
  fs::create_symlink(table_, other_name);
  RunResult r = Run({Command(4204), Command(4303), Command(4010), Command(4006)},
                    {other_name, "IDOK", Path("out.csv"), copy});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Texts(r, "MessageBox"),
            std::vector<std::string>{"You can't export to the file you are currently working on!"});
  std::ifstream in(Path("out.csv"), std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_LT(csv.find("Able"), csv.find("Moss"));
  EXPECT_LT(csv.find("Moss"), csv.find("Zed"));
  EXPECT_EQ(RecordCount(copy), 3);
  EXPECT_EQ(ReadRecord(copy, 1)["LAST"], "Able");
  EXPECT_FALSE(fs::exists(Path("copy.x01")));
}

TEST_F(Transfer, AnExportBesideTheOpenTableUnderANameThatDiffersInCaseIsWritten) {
  Start(kAddressBook, {{{"LAST", "Adams"}, {"DATE", "19930704"}}, {{"LAST", "Brown"}}});
  const std::string beside = Path("Velradd.dbf");  // another file on a case-sensitive disk
  RunResult r = Run({Command(4010)}, {beside});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Texts(r, "MessageBox"), std::vector<std::string>{});
  std::ifstream in(beside, std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
  EXPECT_NE(csv.find("Brown"), std::string::npos) << csv;
  EXPECT_EQ(RecordCount(table_), 2) << "the open table is untouched";
}

// Text for other programs: the menu's UTF-8 export, read back by the text import with its
// heading row naming the fields, every value as it was (dates and list flags too).
TEST_F(Transfer, TheUtf8ExportReadsBackFieldForField) {
  Start(kAddressBook, {{{"FIRST", "Jos\x82"}, {"LAST", "M\x81ller"}, {"LIST1", "T"},
                        {"DATE", "19800229"}},
                       {{"FIRST", "Ann"}, {"LAST", "Lee \"Q\""}, {"DATE", "19991231"}}});
  const std::string csv = Path("for others.csv");
  RunResult r = Run({Command(4017)}, {csv});
  EXPECT_EQ(r.status, 0);
  std::ifstream in(csv, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("\"MR_MS\",\"FIRST\",", 0), 0u) << text;
  EXPECT_NE(text.find("\"Jos\xC3\xA9\",\"\",\"M\xC3\xBCller\""), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1A'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

  fs::remove(table_);
  Start(kAddressBook);
  r = Run({Command(4013), kTextImportShown, "click active 1", kMatchShown, "click active 8010",
           "items active 6010", "click active 1", kMatchGone},
          {csv});
  EXPECT_EQ(Items(r, 0).size(), 25u) << "every field but the memo matched by its heading";
  ASSERT_EQ(RecordCount(table_), 2);
  Record first = ReadRecord(table_, 1);
  EXPECT_EQ(first["FIRST"], "Jos\x82");
  EXPECT_EQ(first["LAST"], "M\x81ller");
  EXPECT_EQ(first["LIST1"], "T");
  EXPECT_EQ(first["DATE"], "19800229");
  Record second = ReadRecord(table_, 2);
  EXPECT_EQ(second["LAST"], "Lee \"Q\"");
  EXPECT_EQ(second["LIST1"], "F");
  EXPECT_EQ(second["DATE"], "19991231");
}

TEST_F(Transfer, TheFormRefusesACharacterTheTablesCannotHold) {
  Start(kAddressBook, {{{"LAST", "Adams"}, {"DATE", "19930704"}}});
  RunResult r = Run({"type view 5008 Søren Zoë", "text view 5008", "click view 8119"});
  EXPECT_EQ(r.status, 0);
  // The ø is dropped and the rest of the typed text goes on, so one bad character does not lose
  // the entry.
  EXPECT_EQ(Field(Lines(r.log, "text").at(0), "value"), "Sren Zoë");
  EXPECT_EQ(Lines(r.log, "beep").size(), 1u) << "the error tone for the refused character";
  // The table stores ë as the single byte 89 hex, its place in DOS code page 437, which has no ø.
  EXPECT_EQ(ReadRecord(table_, 1)["FIRST"], "Sren Zo\x89") << "stored as shown";
}

// A partly valid vCard file: the readable cards offered, the match dialog opening with the
// cards' fields joined, its content view showing the first card, a join removed by the user; a
// character code page 437 lacks asked about once; then the table exported as cards.
TEST_F(Transfer, VcardCardsThroughTheMatchDialogAndBackOut) {
  Start(kAddressBook);
  WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n"
                "[ZUD LIST NAMES VELRADD]\nList2Name=Friends\n");
  const std::string vcf = Path("phone.vcf");
  std::ofstream(vcf, std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nORG:Acme\r\n"
         "TEL;TYPE=CELL:0700 1\r\nCATEGORIES:Friends\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Broken;Bo;;;\r\nno colon here\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:S\xC3\xB8rensen;Kai;;;\r\nORG:Bo\xC3\xABl\r\n"
         "NOTE:first\\nsecond\r\nEND:VCARD\r\n";
  const std::string lacking = "wait window \"caption=Characters the Table Cannot Hold\" found=";
  RunResult r = Run({Command(4018), lacking + "1 5000", "text active 7030", "click active 8221",
                     lacking + "0 5000", kMatchShown, "items active 6010", "click active 8211",
                     "items active 6008", "click active 8210", "select active 6010 1",
                     "click active 8008", "items active 6010", "click active 1", kMatchGone},
                    {vcf, "IDOK", "IDOK"});
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> boxes = Texts(r, "MessageBox");
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("card 2: line 12 is not a property"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Import the other cards?"), std::string::npos);
  ASSERT_EQ(Lines(r.log, "text").size(), 1u);
  EXPECT_NE(Field(Lines(r.log, "text")[0], "value").find("2 values hold"), std::string::npos)
      << "asked once for both values";
  const std::vector<std::string> joins = Items(r, 0);
  ASSERT_GE(joins.size(), 3u);
  EXPECT_EQ(joins[0], "N_PREFIX  ->  MR_MS");
  EXPECT_EQ(joins[1], "N_GIVEN  ->  FIRST");
  std::vector<std::string> content = Items(r, 1);
  ASSERT_GE(content.size(), 4u);
  for (std::string& value : content) value.erase(value.find_last_not_of(' ') + 1);
  EXPECT_EQ(content[1], "Ann") << "the first card's values";
  EXPECT_EQ(content[3], "Lee");
  EXPECT_EQ(Items(r, 2).size(), joins.size() - 1) << "the join the user removed";
  ASSERT_EQ(RecordCount(table_), 2);
  Record ann = ReadRecord(table_, 1);
  EXPECT_EQ(ann["FIRST"], "") << "its join was removed";
  EXPECT_EQ(ann["LAST"], "Lee");
  EXPECT_EQ(ann["COMPANY"], "Acme");
  EXPECT_EQ(ann["PHONE_CAR"], "0700 1");
  EXPECT_EQ(ann["LIST2"], "T");
  Record kai = ReadRecord(table_, 2);
  EXPECT_EQ(kai["LAST"], "Sorensen") << "the nearest letter";
  EXPECT_EQ(kai["COMPANY"], "Bo\x89l");
  EXPECT_TRUE(Temporary().empty());

  const std::string out = Path("out.vcf");
  RunResult e = Run({Command(4019)}, {out});
  EXPECT_EQ(e.status, 0);
  std::ifstream in(out, std::ios::binary);
  const std::string cards((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(cards.begin(), cards.end(), '\n'),
            std::count(cards.begin(), cards.end(), '\r')) << "CR LF line ends";
  EXPECT_NE(cards.find("N:Lee;;;;\r\n"), std::string::npos) << cards;
  EXPECT_NE(cards.find("CATEGORIES:Friends\r\n"), std::string::npos);
  EXPECT_NE(cards.find("ORG:Bo\xC3\xABl\r\n"), std::string::npos) << "UTF-8";
  EXPECT_NE(cards.find("NOTE:first\\nsecond"), std::string::npos);
  EXPECT_LT(cards.find("Lee"), cards.find("Sorensen"));
}

}  // namespace
}  // namespace rostelle::e2e
