// Conditions as table filters: walks over a real table with memo text, several memo operands in
// one condition, and damaged memo references reported to the error handler.
#include "expr/table_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tables/testing/temp_dir.h"

namespace rostelle::expr {
namespace {

const FieldList kFields = {{"NAME", FieldType::kCharacter, 10, 0},
                           {"NOTE", FieldType::kMemo, 10, 0},
                           {"LIST1", FieldType::kLogical, 1, 0}};
enum { kName = 1, kNote, kList };
constexpr size_t kHeaderSize = 32 + 32 * 3 + 1;
constexpr size_t kRecordLength = 1 + 10 + 10 + 1;
constexpr size_t kNoteOffset = 11;

class TableFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("notes.dbf");
    ASSERT_TRUE(Table::Create(path_, kFields));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
    struct Row {
      const char* name;
      const char* note;
      bool list;
    } rows[] = {{"Ann", "Met at the fair", true},
                {"Bob", "", false},
                {"Cy", "fair weather friend", true},
                {"Dee", "   ", false}};
    for (const Row& row : rows) {
      ASSERT_TRUE(table_.AppendBlank());
      ASSERT_TRUE(table_.PutText(kName, row.name));
      ASSERT_TRUE(table_.PutMemo(kNote, row.note));
      ASSERT_TRUE(table_.PutLogical(kList, row.list));
    }
    ASSERT_TRUE(table_.Commit());
  }

  // The names of the visible records under `text`, as "Ann Cy".
  std::string Walk(const char* text) {
    CompileResult result = Compile(text, table_.format(), DateFormat::kAmerican);
    if (!result.ok()) return "error: " + result.error.message;
    table_.SetFilter(MakeRecordFilter(*result.filter, table_.file()));
    std::string names;
    for (table_.GoTop(); !table_.eof(); table_.Skip()) {
      if (!names.empty()) names += ' ';
      std::string_view name = table_.FieldText(kName);
      names += name.substr(0, name.find(' '));
    }
    table_.SetFilter(nullptr);
    return names;
  }

  // Replaces the memo reference of record `recno` in the file.
  void SetNoteReference(uint32_t recno, const std::string& ten_bytes) {
    table_.Close();
    for (size_t i = 0; i < 10; ++i) {
      testing::SetByte(path_, kHeaderSize + (recno - 1) * kRecordLength + kNoteOffset + i,
                       ten_bytes[i]);
    }
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  }

  testing::TempDir dir_;
  std::string path_;
  Table table_;
};

TEST_F(TableFilterTest, WalksSeeTheMemoText) {
  const struct {
    const char* text;
    const char* names;
  } cases[] = {
      {"\"fair\"$NOTE", "Ann Cy"},
      {"upper(\"FAIR\")$upper(note)", "Ann Cy"},
      {"empty(NOTE)", "Bob Dee"},
      {"NOTE=NOTE", "Ann Bob Cy Dee"},  // both operands are views of the same memo at once
      {"NOTE=\"Met\".OR.\"weather\"$NOTE", "Ann Cy"},
      {"\"fair\"$NOTE.AND.LIST1=.T..AND.!empty(NOTE)", "Ann Cy"},
      {"LIST1=.F.", "Bob Dee"},
      {"\"Ann\"$NAME.OR.\"Cy\"$NAME", "Ann Cy"},
  };
  for (const auto& c : cases) EXPECT_EQ(Walk(c.text), c.names) << c.text;
}

TEST_F(TableFilterTest, DamagedMemoReferencesAreReportedAndReadAsEmpty) {
  SetNoteReference(1, "      abc ");   // not a number
  SetNoteReference(3, "     99999");  // beyond the end of the memo file
  std::vector<int> codes;
  ScopedErrorHandler handler([&](const ErrorRecord& record) {
    codes.push_back(record.gen_code);
    return ErrorAction::kDefault;
  });
  EXPECT_EQ(Walk("empty(NOTE)"), "Ann Bob Cy Dee");
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], kEgCorruption);
  codes.clear();
  EXPECT_EQ(Walk("\"fair\"$NOTE"), "");
  EXPECT_FALSE(codes.empty());
}

// Whole-table walks in record order test many records per call; they must see what
// record-by-record positioning sees, over several read-ahead windows, with deleted records
// hidden or not, and records another program appends while the walk goes on.
TEST(TableFilterWalkTest, WalksReadingAheadSeeWhatSingleStepsSee) {
  testing::TempDir dir;
  const std::string path = dir.File("many.dbf");
  ASSERT_TRUE(Table::Create(path, kFields));
  Table table;
  ASSERT_TRUE(table.Open(path, OpenMode::kShared, Access::kReadWrite));
  const char* const names[] = {"Smith", "smithy", "Jones", "GOLDSMITH", "Smi", "Brown"};
  constexpr uint32_t kCount = 14000;  // over two windows of records read ahead
  for (uint32_t i = 0; i < kCount; ++i) {
    std::string record(kRecordLength, ' ');
    record[0] = i % 11 == 3 ? '*' : ' ';
    const std::string name = names[(i * 7 + i / 13) % 6];
    record.replace(1, name.size(), name);
    record[kRecordLength - 1] = i % 2 ? 'T' : 'F';
    ASSERT_TRUE(table.AppendRecord(record));
  }
  auto walk = [&](const char* text, bool ahead) {
    CompileResult result = Compile(text, table.format(), DateFormat::kAmerican);
    EXPECT_TRUE(result.ok()) << text;
    table.SetFilter(MakeRecordFilter(*result.filter, table.file()));
    std::vector<uint32_t> seen;
    {
      std::optional<Table::SequentialScope> scope;
      if (ahead) scope.emplace(table);
      for (table.GoTop(); !table.eof(); table.Skip()) seen.push_back(table.RecordNumber());
      // Skips of more than one record and from the last record on.
      if (!seen.empty()) {
        table.GoTop();
        table.Skip(3);
        seen.push_back(table.eof() ? 0 : table.RecordNumber());
      }
    }
    table.SetFilter(nullptr);
    return seen;
  };
  for (bool hide : {false, true}) {
    SetHidingDeleted(hide);
    for (const char* text : {"upper(\"smith\")$upper(NAME)", "NAME = \"Smi\"",
                             "\"mi\"$NAME .AND. LIST1", "LIST1 .OR. deleted()",
                             "\"Z\"$NAME", "empty(NOTE) .AND. \"Jo\"$NAME"}) {
      SCOPED_TRACE(text);
      const std::vector<uint32_t> stepped = walk(text, false);
      EXPECT_FALSE(stepped.empty() && std::string(text) != "\"Z\"$NAME");
      EXPECT_EQ(walk(text, true), stepped) << "hiding deleted: " << hide;
    }
  }
  SetHidingDeleted(false);

  // Another program appends a matching record while the walk is on its way.
  CompileResult result = Compile("\"Brown\"$NAME", table.format(), DateFormat::kAmerican);
  ASSERT_TRUE(result.ok());
  table.SetFilter(MakeRecordFilter(*result.filter, table.file()));
  Table other;
  ASSERT_TRUE(other.Open(path, OpenMode::kShared, Access::kReadWrite));
  std::string record(kRecordLength, ' ');
  record.replace(1, 5, "Brown");
  uint32_t last = 0;
  {
    Table::SequentialScope scope(table);
    table.GoTop();
    ASSERT_FALSE(table.eof());
    ASSERT_TRUE(other.AppendRecord(record));
    for (; !table.eof(); table.Skip()) last = table.RecordNumber();
  }
  EXPECT_EQ(last, kCount + 1);
}

}  // namespace
}  // namespace rostelle::expr
