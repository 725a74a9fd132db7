// The import and export commands driven as the user would: the file dialogs and message boxes
// answered by the scripted mode, the real modal Import Match Fields and SDF Import Structure
// dialogs clicked inside their own loops; what the open table and the files hold afterwards.
#include "transfer/commands/transfer_commands.h"

#include <QAbstractButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/qt/test_support.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"
#include "tables/testing/temp_dir.h"
#include "tables/testing/xbase_tables.h"
#include "transfer/commands/transfer_templates.h"
#include "transfer/core/cardfile_test_support.h"
#include "transfer/core/import_test_support.h"

namespace rostelle {
namespace {

using win::HWND;
namespace wt = win::testing;
using wt::Click;

// Steps for the dialogs to come, each run once the dialog of its caption is up.
struct Step {
  const char* caption;
  std::function<void(HWND)> run;
};

void Choose(HWND dialog, int list, int index) {
  win::SendDlgItemMessage(dialog, list, win::LB_SETCURSEL, static_cast<win::WPARAM>(index), 0);
}

// Joins each (Source Field, Target Field) pair of list positions and clicks OK.
void JoinAndImport(HWND dialog, std::initializer_list<std::pair<int, int>> joins) {
  for (auto [source, target] : joins) {
    Choose(dialog, xfer::kSourceList, source);
    Choose(dialog, xfer::kTargetList, target);
    Click(dialog, xfer::kJoinField);
  }
  Click(dialog, win::IDOK);
}

// The selected entry of a drop-down list.
std::string ComboText(HWND dialog, int id) {
  const auto i = win::SendDlgItemMessage(dialog, id, win::CB_GETCURSEL, 0, 0);
  if (i < 0) return {};
  std::string text(
      static_cast<size_t>(win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXTLEN, i, 0)), '\0');
  win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXT, i, reinterpret_cast<win::LPARAM>(text.data()));
  return text;
}

std::vector<std::string> Lines(HWND dialog, int list) {
  std::vector<std::string> lines;
  const auto n = win::SendDlgItemMessage(dialog, list, win::LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    std::string text(
        static_cast<size_t>(win::SendDlgItemMessage(dialog, list, win::LB_GETTEXTLEN, i, 0)), '\0');
    win::SendDlgItemMessage(dialog, list, win::LB_GETTEXT, i,
                            reinterpret_cast<win::LPARAM>(text.data()));
    lines.push_back(text);
  }
  return lines;
}

class TransferCommandTest : public wt::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    form_ = owner_;
    RecordView = form_;
    DateFormatCode = "1";
    OpenBook(AddressBookLayout(), "book.dbf");
  }
  void TearDown() override {
    win::ScriptStop();
    Tables().CloseAll();
    DriverTest::TearDown();
  }

  void OpenBook(const FieldList& fields, const std::string& name) {
    Tables().CloseAll();
    table_ = Path(name);
    ASSERT_TRUE(Table::Create(table_, fields));
    Tables().Select("1");
    ASSERT_TRUE(Tables().Open(table_, OpenMode::kShared, Access::kReadWrite));
    CurrentTablePath = table_;
    TableKind = StructureKind(fields);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  Table& book() { return Tables().slot(1); }

  // Runs `command` with the file dialogs and boxes answered by `answers` and the dialog steps.
  void Run(const std::vector<std::string>& answers, std::vector<Step> steps,
           const std::function<void()>& command) {
    log_ = Path("script.log");
    std::filesystem::remove(log_);
    ASSERT_TRUE(win::ScriptStart(answers, log_.c_str()));
    steps_left_ = static_cast<int>(steps.size());
    if (!steps.empty()) RunSteps(std::make_shared<std::vector<Step>>(std::move(steps)), 0);
    command();
    win::ScriptStop();
    wt::Pump();
    EXPECT_EQ(steps_left_, 0) << "a dialog did not come up";
  }
  // Runs step `i` once the dialog its caption names is up, then waits for the next one's.
  void RunSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t i) {
    WhenShown((*steps)[i].caption, [this, steps, i](HWND dialog) {
      --steps_left_;
      (*steps)[i].run(dialog);
      if (i + 1 < steps->size()) RunSteps(steps, i + 1);
    });
  }
  void Import(const char* type, const std::vector<std::string>& answers, std::vector<Step> steps) {
    Run(answers, std::move(steps),
        [&] { DOIMPABX(ProgramDir, TableKind, form_, type, CurrentTablePath); });
  }
  std::string Log() const { return testing::ReadFile(log_); }
  std::vector<std::string> TemporaryTables() const { return import_test::TemporaryTablesIn(dir_); }
  std::string Text(const char* field) {
    std::string_view text = book().FieldText(book().FieldPosition(field));
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  std::string MakeSource(const FieldList& fields, const std::vector<import_test::Row>& rows,
                         const std::string& name) {
    return import_test::MakeTableOfRows(Path(name), fields, rows);
  }

  HWND form_ = nullptr;
  int steps_left_ = 0;  // steps whose dialog has not come up yet
  std::string table_;
  std::string log_;
};

const FieldList kPeople = {{"FIRST", FieldType::kCharacter, 10, 0},
                           {"LAST", FieldType::kCharacter, 10, 0},
                           {"CITY", FieldType::kCharacter, 10, 0}};

// The Text Import dialog accepted as found.
const Step kTextImportOk = {"Text Import", [](HWND dialog) { Click(dialog, win::IDOK); }};

TEST_F(TransferCommandTest, MatchAllTwiceGivesTwoJoinsAndImportsEveryRecord) {
  const std::string source =
      MakeSource(kPeople, {{"Ann", "Lee", "York"}, {"Bo", "Smith", "Leeds"}}, "people.dbf");
  std::vector<std::string> joins;
  Import("DBF", {source}, {{"Import Match Fields", [&](HWND dialog) {
                              Click(dialog, xfer::kMatchAll);
                              Click(dialog, xfer::kMatchAll);
                              joins = Lines(dialog, xfer::kJoinList);
                              Click(dialog, win::IDOK);
                            }}});
  EXPECT_EQ(joins, (std::vector<std::string>{"FIRST  ->  FIRST", "LAST  ->  LAST"}));
  EXPECT_EQ(book().RecordCount(), 2u);
  EXPECT_EQ(book().RecordNumber(), 2u) << "the last record is current";
  EXPECT_EQ(Text("LAST"), "Smith");
  EXPECT_EQ(Text("MAIL_NAME"), "Bo Smith");
}

TEST_F(TransferCommandTest, JoiningTheSamePairTwiceAndTheSampleRecord) {
  const std::string source =
      MakeSource(kPeople, {{"Ann", "Lee", "York"}, {"Bo", "Smith", "Leeds"}}, "people.dbf");
  std::vector<std::string> first, stepped, back, joins;
  std::string status;
  Import("DBF", {source}, {{"Import Match Fields", [&](HWND dialog) {
                              Click(dialog, xfer::kShowContent);
                              first = Lines(dialog, xfer::kSourceList);
                              Click(dialog, xfer::kNextSample);
                              Click(dialog, xfer::kNextSample);
                              stepped = Lines(dialog, xfer::kSourceList);
                              Click(dialog, xfer::kPreviousSample);
                              Click(dialog, xfer::kPreviousSample);
                              back = Lines(dialog, xfer::kSourceList);
                              Click(dialog, xfer::kShowNames);
                              Choose(dialog, xfer::kSourceList, 1);   // LAST
                              Choose(dialog, xfer::kTargetList, 3);   // LAST
                              Click(dialog, xfer::kJoinField);
                              Click(dialog, xfer::kJoinField);
                              Click(dialog, xfer::kJoinField);
                              Choose(dialog, xfer::kJoinList, 2);
                              Click(dialog, xfer::kRemoveJoin);
                              joins = Lines(dialog, xfer::kJoinList);
                              Click(dialog, win::IDOK);
                            }}});
  // Sample values show as stored.
  EXPECT_EQ(first, (std::vector<std::string>{"Ann       ", "Lee       ", "York      "}));
  EXPECT_EQ(stepped, (std::vector<std::string>{"Bo        ", "Smith     ", "Leeds     "}))
      << "stays on the last";
  EXPECT_EQ(back, first) << "stays on record 1";
  EXPECT_EQ(joins, (std::vector<std::string>{"LAST  ->  LAST", "LAST  ->  LAST"}));
  book().GoTop();
  EXPECT_EQ(Text("LAST"), "Lee Lee");
  matchShowsNames = true;
}

TEST_F(TransferCommandTest, VisualFoxProFieldsShowWithTheirContentAndImportConverted) {
  using testing::Le;
  using testing::Padded;
  const std::vector<testing::StoredField> fields = {
      {"FIRST", 'C', 10}, {"USER1", 'I', 4}, {"DATE", 'T', 8}, {"USER2", 'Y', 8},
      {"MEMO", 'M', 4},   {"LOGO", 'G', 4}};
  // 2021-03-04 is Julian day 2459278.
  const std::string record = Padded("Ann", 10) + Le(42, 4) + Le(2459278, 4) + Le(18367000, 4) +
                             Le(123400, 8) + Le(8, 4) + Le(0, 4);
  const std::string source = Path("fox.dbf");
  testing::WriteFile(source, testing::TableBytes(0x30, fields, {record}));
  testing::WriteFile(Path("fox.fpt"), testing::FptBytes(64, 8, {"from the fox"}));
  std::vector<std::string> names, content;
  Import("DBF", {source}, {{"Import Match Fields", [&](HWND dialog) {
                              names = Lines(dialog, xfer::kSourceList);
                              Click(dialog, xfer::kShowContent);
                              content = Lines(dialog, xfer::kSourceList);
                              Click(dialog, xfer::kShowNames);
                              Click(dialog, xfer::kMatchAll);
                              Click(dialog, win::IDOK);
                            }}});
  EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "USER1", "DATE", "USER2", "MEMO"}));
  EXPECT_EQ(content, (std::vector<std::string>{"Ann       ", "42", "03/04/21", "12.3400",
                                               "from the fox"}));
  ASSERT_EQ(book().RecordCount(), 1u);
  EXPECT_EQ(Text("FIRST"), "Ann");
  EXPECT_EQ(Text("USER1"), "42");
  EXPECT_EQ(Text("USER2"), "12.3400");
  EXPECT_EQ(book().FieldDate(book().FieldPosition("DATE")), (Date{2021, 3, 4}));
  EXPECT_EQ(book().FieldMemo(book().FieldPosition("MEMO")), "from the fox");
}

TEST_F(TransferCommandTest, AnEncryptedTableIsRefusedByName) {
  const std::string source = Path("secret.dbf");
  testing::WriteFile(source, testing::TableBytes(0x30, {{"FIRST", 'C', 10}},
                                                 {testing::Padded("Ann", 10)}, 1));
  Import("DBF", {source, "IDOK"}, {});
  const std::string log = Log();
  EXPECT_NE(log.find("text=" + source +
                     " is a Visual FoxPro table with encrypted data, which cannot be imported"),
            std::string::npos)
      << log;
  EXPECT_EQ(book().RecordCount(), 0u);
}

TEST_F(TransferCommandTest, TheOpenTableUnderAnotherNameAndAMissingMemoAreRefused) {
  std::string upper = table_;  // a link to the open table
  for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  std::filesystem::create_symlink(table_, upper);
  const std::string no_memo = Path("nomemo.dbf");
  ASSERT_TRUE(Table::Create(no_memo, AddressBookLayout()));
  std::filesystem::remove(Path("nomemo.dbt"));
  Import("ABXGEN", {upper, "IDOK", no_memo, "IDOK", "CANCEL"}, {});
  const std::string log = Log();
  EXPECT_NE(log.find("You can't import the file you are currently working on!"), std::string::npos)
      << log;
  const std::string memo = Path("nomemo.dbt");  // named as it would be on disk
  EXPECT_NE(log.find("text=Missing memo file " + memo + " |"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << "the file dialog came back each time";
  EXPECT_EQ(book().RecordCount(), 0u);
}

TEST_F(TransferCommandTest, DelimitedTextLeavesNoTemporaryTable) {
  const std::string csv = Path("people.csv");
  std::ofstream(csv, std::ios::binary) << "\"Ann\",\"Lee\"\r\n\"Bo\",\"Smith\"\r\n\x1A";
  std::vector<std::string> names;
  Import("CSV", {csv}, {kTextImportOk, {"Import Match Fields", [&](HWND dialog) {
                           names = Lines(dialog, xfer::kSourceList);
                           EXPECT_EQ(TemporaryTables().size(), 1u) << "the table is there meanwhile";
                           JoinAndImport(dialog, {{1, 3}});
                         }}});
  EXPECT_EQ(names, (std::vector<std::string>{"FIELD1", "FIELD2"}));
  EXPECT_EQ(book().RecordCount(), 2u);
  EXPECT_EQ(Text("LAST"), "Smith");
  EXPECT_TRUE(TemporaryTables().empty());

  // Cancel leaves none either, in either dialog.
  Import("CSV", {csv}, {kTextImportOk, {"Import Match Fields", [&](HWND dialog) {
                          Click(dialog, win::IDCANCEL);
                        }}});
  Import("CSV", {csv}, {{"Text Import", [&](HWND dialog) { Click(dialog, win::IDCANCEL); }}});
  EXPECT_TRUE(TemporaryTables().empty());
  EXPECT_EQ(book().RecordCount(), 2u);

  // A line break inside quotes becomes a blank in a character field, and the closing message
  // counts it.
  std::ofstream(Path("broken.csv"), std::ios::binary) << "\"a\r\nb\"\r\n";
  Import("CSV", {Path("broken.csv"), "IDOK"},
         {kTextImportOk,
          {"Import Match Fields", [&](HWND dialog) { JoinAndImport(dialog, {{0, 1}}); }}});
  EXPECT_NE(Log().find("1 value's line breaks became blanks"), std::string::npos) << Log();
  EXPECT_TRUE(TemporaryTables().empty());
  EXPECT_EQ(book().RecordCount(), 3u);
  EXPECT_EQ(Text("FIRST"), "a b");
}

// A file from a spreadsheet: UTF-8 with a byte-order mark, semicolons, a heading row. The Text
// Import dialog shows what was found; the fields get the headings' names.
TEST_F(TransferCommandTest, TheTextImportDialogShowsTheSetAndSeparatorFound) {
  const std::string csv = Path("excel.csv");
  std::ofstream(csv, std::ios::binary)
      << "\xEF\xBB\xBF" "First name;Last name;Town\r\nJos\xC3\xA9;M\xC3\xBCller;K\xC3\xB6ln\r\n";
  std::string charset, separator;
  std::vector<std::string> preview, names;
  bool headings = false;
  Import("CSV", {csv},
         {{"Text Import",
           [&](HWND dialog) {
             charset = ComboText(dialog, xfer::kCharsetCombo);
             separator = ComboText(dialog, xfer::kSeparatorCombo);
             headings = win::IsDlgButtonChecked(dialog, xfer::kHeadingsCheck) == win::BST_CHECKED;
             preview = Lines(dialog, xfer::kPreviewList);
             Click(dialog, win::IDOK);
           }},
          {"Import Match Fields", [&](HWND dialog) {
             names = Lines(dialog, xfer::kSourceList);
             JoinAndImport(dialog, {{0, 1}, {1, 3}, {2, 10}});
           }}});
  EXPECT_EQ(charset, "Unicode (UTF-8)");
  EXPECT_EQ(separator, "Semicolon");
  EXPECT_TRUE(headings);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[1], "Jos\xC3\xA9;M\xC3\xBCller;K\xC3\xB6ln");
  EXPECT_EQ(names, (std::vector<std::string>{"FIRST_NAME", "LAST_NAME", "TOWN"}));
  ASSERT_EQ(book().RecordCount(), 1u);
  EXPECT_EQ(Text("FIRST"), "Jos\x82");
  EXPECT_EQ(Text("LAST"), "M\x81ller");
  EXPECT_EQ(Text("TOWN"), "K\x94ln");
}

// A spreadsheet's "Unicode text" (UTF-16 with a mark, tabs): found, previewed and imported.
TEST_F(TransferCommandTest, Utf16TextIsShownAndImported) {
  const std::string csv = Path("unicode.csv");
  std::string bytes = "\xFF\xFE";
  for (char16_t c : std::u16string(u"Jos\u00E9\tLee\r\n")) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  std::ofstream(csv, std::ios::binary) << bytes;
  std::string charset, separator;
  std::vector<std::string> preview;
  Import("CSV", {csv},
         {{"Text Import",
           [&](HWND dialog) {
             charset = ComboText(dialog, xfer::kCharsetCombo);
             separator = ComboText(dialog, xfer::kSeparatorCombo);
             preview = Lines(dialog, xfer::kPreviewList);
             Click(dialog, win::IDOK);
           }},
          {"Import Match Fields", [&](HWND dialog) { JoinAndImport(dialog, {{0, 1}, {1, 3}}); }}});
  EXPECT_EQ(charset, "Unicode (UTF-16 little-endian)");
  EXPECT_EQ(separator, "Tab");
  EXPECT_EQ(preview, std::vector<std::string>{"Jos\xC3\xA9\tLee"});
  ASSERT_EQ(book().RecordCount(), 1u);
  EXPECT_EQ(Text("FIRST"), "Jos\x82");
  EXPECT_EQ(Text("LAST"), "Lee");
}

// Characters the table cannot hold: the user is asked once; Skip leaves those records out,
// Cancel appends nothing, Nearest Letters keeps them all.
TEST_F(TransferCommandTest, CharactersTheTableLacksAreTheUsersChoice) {
  const std::string csv = Path("nordic.csv");
  std::ofstream(csv, std::ios::binary) << "Ann,Lee\nBj\xC3\xB8rn,Dahl\nZo\xC3\xAB,M\xC3\xBCller\n";
  struct Case {
    int button;
    uint32_t added;
    const char* last_first;
  } cases[] = {{win::IDCANCEL, 0, ""}, {xfer::kSkipRecords, 2, "Zo\x89"},
               {xfer::kNearestLetters, 3, "Zo\x89"}};
  uint32_t before = 0;
  for (const Case& c : cases) {
    std::string asked;
    std::vector<Step> steps = {kTextImportOk, {"Characters the Table Cannot Hold", [&](HWND dialog) {
                                 asked = win::GetWindowTextString(
                                     win::GetDlgItem(dialog, xfer::kLackingText));
                                 Click(dialog, c.button);
                               }}};
    if (c.button != win::IDCANCEL) {
      steps.push_back({"Import Match Fields", [&](HWND dialog) { JoinAndImport(dialog, {{0, 1}}); }});
    }
    Import("CSV", {csv, "IDOK"}, steps);
    EXPECT_NE(asked.find("1 value holds"), std::string::npos) << asked;
    EXPECT_NE(asked.find("\"\xC3\xB8\" in column 1 on line 2"), std::string::npos) << asked;
    if (c.button == xfer::kSkipRecords) {
      // The log writes the line break as a backslash and an n.
      EXPECT_NE(Log().find("2 records imported.\\nLeft out: line 2"), std::string::npos) << Log();
    }
    EXPECT_EQ(book().RecordCount(), before + c.added) << c.button;
    before = book().RecordCount();
    if (c.added > 0) {
      EXPECT_EQ(Text("FIRST"), c.last_first);
    }
    EXPECT_TRUE(TemporaryTables().empty());
  }
  book().GoTo(4);
  EXPECT_EQ(Text("FIRST"), "Bjorn") << "nearest letters";
}

TEST_F(TransferCommandTest, FixedLengthFieldsAreMarkedOnTheSampleLines) {
  const std::string sdf = Path("people.sdf");
  std::ofstream(sdf, std::ios::binary) << "Smith     John  Leeds \r\nLee       Ann   York  \r\n";
  std::vector<std::string> after_first;
  Import("SDF", {sdf},
         {kTextImportOk,
          {"SDF Import Structure",
           [&](HWND dialog) {
             win::SendDlgItemMessage(dialog, xfer::kSampleEdit, win::EM_SETSEL, 0,
                                     win::MAKELONG(0, 10));
             Click(dialog, xfer::kSelectField);
             after_first = Lines(dialog, xfer::kSampleList);
             win::SendDlgItemMessage(dialog, xfer::kSampleEdit, win::EM_SETSEL, 0,
                                     win::MAKELONG(6, 6));  // a click at column 6
             Click(dialog, xfer::kSelectField);
             Click(dialog, win::IDOK);
           }},
          {"Import Match Fields", [&](HWND dialog) { JoinAndImport(dialog, {{0, 3}, {1, 1}}); }}});
  EXPECT_EQ(after_first, (std::vector<std::string>{"John  Leeds ", "Ann   York  "}));
  ASSERT_EQ(book().RecordCount(), 2u);
  EXPECT_EQ(Text("LAST"), "Lee");
  EXPECT_EQ(Text("FIRST"), "Ann");
  EXPECT_TRUE(TemporaryTables().empty());
}

TEST_F(TransferCommandTest, CardfileCardsBecomeRecords) {
  const std::string crd = Path("cards.crd");
  std::ofstream(crd, std::ios::binary) << cardfile_test::MakeCardfile(
      {{"Smith", std::string(29, 'a') + " " + std::string(20, 'b'), 0, false}}, false);
  // KEY -> LAST, LINE02 -> COMPANY.
  Import("WCRD", {crd}, {{"Import Match Fields",
                          [&](HWND dialog) { JoinAndImport(dialog, {{1, 3}, {3, 7}}); }}});
  ASSERT_EQ(book().RecordCount(), 1u);
  EXPECT_EQ(Text("LAST"), "Smith");
  EXPECT_EQ(Text("COMPANY"), std::string(20, 'b'));
  EXPECT_TRUE(TemporaryTables().empty());
}

// Cards are Windows text; the table gets them in code page 437.
TEST_F(TransferCommandTest, CardfileTextReachesTheTableInTheTablesCodePage) {
  const std::string crd = Path("accents.crd");
  std::ofstream(crd, std::ios::binary) << cardfile_test::MakeCardfile(
      {{"M\xFCller", "Caf\xE9", 0, false}}, false);
  // KEY -> LAST, LINE01 -> COMPANY.
  Import("WCRD", {crd}, {{"Import Match Fields",
                          [&](HWND dialog) { JoinAndImport(dialog, {{1, 3}, {2, 7}}); }}});
  ASSERT_EQ(book().RecordCount(), 1u);
  EXPECT_EQ(Text("LAST"), "M\x81ller");
  EXPECT_EQ(Text("COMPANY"), "Caf\x82");
  EXPECT_TRUE(TemporaryTables().empty());
}

TEST_F(TransferCommandTest, ExportWritesTheShownRecordsAndRefusesTheOpenTable) {
  for (int i = 1; i <= 100; ++i) {
    Table::RecordEdit edit(book(), Table::RecordEdit::Kind::kNewRecord);
    edit.PutText(book().FieldPosition("LAST"), "Name" + std::to_string(i));
    ASSERT_TRUE(edit.Commit());
  }
  book().SetFilter([&](std::string_view record) {
    const std::string_view last = book().format().Bytes(record, book().FieldPosition("LAST"));
    return last.substr(0, 7) == "Name10 " || last.substr(0, 7) == "Name20 " ||
           last.substr(0, 7) == "Name99 ";
  });
  book().GoTo(5);
  std::string upper = table_;  // a link to the open table
  upper.replace(upper.size() - 8, 8, "BOOK.DBF");
  std::filesystem::create_symlink(table_, upper);
  Run({upper, "IDOK", Path("out.csv")}, {}, [] { DOEXPABX("CSV"); });
  EXPECT_NE(Log().find("You can't export to the file you are currently working on!"),
            std::string::npos);
  const std::string csv = testing::ReadFile(Path("out.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_LT(csv.find("Name10"), csv.find("Name20"));
  EXPECT_EQ(book().RecordNumber(), 5u) << "back on the record that was current";

  // Over an existing table: its index files go.
  const std::string target = Path("copy.dbf");
  ASSERT_TRUE(Table::Create(target, AddressBookLayout()));
  std::ofstream(Path("copy.x01")) << "old index";
  Run({target}, {}, [] { DOEXPABX("ABXGEN"); });
  EXPECT_FALSE(std::filesystem::exists(Path("copy.x01")));
  Table copy;
  ASSERT_TRUE(copy.Open(target, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(copy.RecordCount(), 3u);
  book().SetFilter(nullptr);
}

}  // namespace
}  // namespace rostelle
