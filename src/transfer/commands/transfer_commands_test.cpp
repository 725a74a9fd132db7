// The import and export commands driven as the user would: the file dialogs and message boxes
// answered by the scripted mode, the real modal Import Match Fields and SDF Import Structure
// dialogs clicked inside their own loops; what the open table and the files hold afterwards.
#include "transfer/commands/transfer_commands.h"

#include <QAbstractButton>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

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

constexpr win::UINT kDrive = win::WM_USER + 81;

// Steps for the dialogs to come, each run once the dialog of its caption is up.
struct Step {
  const char* caption;
  std::function<void(HWND)> run;
};
std::deque<Step> g_steps;
int g_waits = 0;

win::LRESULT DriverProc(HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (message != kDrive) return win::DefWindowProc(window, message, wParam, lParam);
  if (g_steps.empty()) return 0;
  HWND dialog = win::FindWindow(nullptr, g_steps.front().caption);
  if (dialog == nullptr || !win::IsWindowVisible(dialog)) {
    // Not up yet: try again from the next loop that runs.
    if (++g_waits < 100000) win::PostMessage(window, kDrive, 0, 0);
    return 0;
  }
  Step step = std::move(g_steps.front());
  g_steps.pop_front();
  step.run(dialog);
  win::PostMessage(window, kDrive, 0, 0);
  return 0;
}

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

class TransferCommandTest : public wt::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    static const bool registered = [] {
      win::WNDCLASS wc;
      wc.lpfnWndProc = DriverProc;
      wc.lpszClassName = "TransferDriver";
      return win::RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    form_ = win::CreateWindow("TransferDriver", "Form", win::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
    driver_ = win::CreateWindow("TransferDriver", "Driver", win::WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    RecordView = form_;
    DateFormatCode = "1";
    OpenBook(AddressBookLayout(), "book.dbf");
  }
  void TearDown() override {
    win::ScriptStop();
    g_steps.clear();
    Tables().CloseAll();
    PlatformTest::TearDown();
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
    g_steps.assign(steps.begin(), steps.end());
    g_waits = 0;
    win::PostMessage(driver_, kDrive, 0, 0);
    command();
    win::ScriptStop();
    wt::Pump();
    EXPECT_TRUE(g_steps.empty()) << "a dialog did not come up: " << g_steps.front().caption;
    g_steps.clear();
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
  HWND driver_ = nullptr;
  std::string table_;
  std::string log_;
};

const FieldList kPeople = {{"FIRST", FieldType::kCharacter, 10, 0},
                           {"LAST", FieldType::kCharacter, 10, 0},
                           {"CITY", FieldType::kCharacter, 10, 0}};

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

TEST_F(TransferCommandTest, TheOpenTableInAnotherCaseAndAMissingMemoAreRefused) {
  std::string upper = table_;
  for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  const std::string no_memo = Path("nomemo.dbf");
  ASSERT_TRUE(Table::Create(no_memo, AddressBookLayout()));
  std::filesystem::remove(Path("nomemo.dbt"));
  Import("ABXGEN", {upper, "IDOK", no_memo, "IDOK", "CANCEL"}, {});
  const std::string log = Log();
  EXPECT_NE(log.find("You can't import the file you are currently working on!"), std::string::npos)
      << log;
  std::string memo = Path("nomemo.DBT");
  for (char& c : memo) c = static_cast<char>(std::toupper(c));
  EXPECT_NE(log.find("text=Missing memo file " + memo), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << "the file dialog came back each time";
  EXPECT_EQ(book().RecordCount(), 0u);
}

TEST_F(TransferCommandTest, DelimitedTextLeavesNoTemporaryTable) {
  const std::string csv = Path("people.csv");
  std::ofstream(csv, std::ios::binary) << "\"Ann\",\"Lee\"\r\n\"Bo\",\"Smith\"\r\n\x1A";
  std::vector<std::string> names;
  Import("CSV", {csv}, {{"Import Match Fields", [&](HWND dialog) {
                           names = Lines(dialog, xfer::kSourceList);
                           EXPECT_EQ(TemporaryTables().size(), 1u) << "the table is there meanwhile";
                           JoinAndImport(dialog, {{1, 3}});
                         }}});
  EXPECT_EQ(names, (std::vector<std::string>{"FIELD1", "FIELD2"}));
  EXPECT_EQ(book().RecordCount(), 2u);
  EXPECT_EQ(Text("LAST"), "Smith");
  EXPECT_TRUE(TemporaryTables().empty());

  // Cancel and a refused file leave none either.
  Import("CSV", {csv}, {{"Import Match Fields", [&](HWND dialog) { Click(dialog, win::IDCANCEL); }}});
  std::ofstream(Path("broken.csv"), std::ios::binary) << "\"a\r\nb\"\r\n";
  Import("CSV", {Path("broken.csv"), "IDOK"}, {});
  EXPECT_NE(Log().find("line break in field FIELD1 of record 1"), std::string::npos) << Log();
  EXPECT_TRUE(TemporaryTables().empty());
  EXPECT_EQ(book().RecordCount(), 2u);
}

TEST_F(TransferCommandTest, FixedLengthFieldsAreMarkedOnTheSampleLines) {
  const std::string sdf = Path("people.sdf");
  std::ofstream(sdf, std::ios::binary) << "Smith     John  Leeds \r\nLee       Ann   York  \r\n";
  std::vector<std::string> after_first;
  Import("SDF", {sdf},
         {{"SDF Import Structure",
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
  std::string upper = table_;
  upper.replace(upper.size() - 8, 8, "BOOK.DBF");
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
