// The table layer on one table: positioning over visible records with its flags, values round
// trips, what appends write to the file, and the write rules (locks, read-only).
#include "tables/table.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <vector>

#include "tables/dbf_header.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

using testing::ReadFile;

const FieldList kFields = {{"NAME", FieldType::kCharacter, 10, 0},
                           {"AMOUNT", FieldType::kNumeric, 7, 2},
                           {"OK", FieldType::kLogical, 1, 0},
                           {"WHEN", FieldType::kDate, 8, 0},
                           {"NOTE", FieldType::kMemo, 10, 0}};
enum { kName = 1, kAmount, kOk, kWhen, kNote };

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("people.dbf");
    ASSERT_TRUE(Table::Create(path_, kFields));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  }
  void TearDown() override {
    SetHidingDeleted(false);
  }
  // Appends records named "R1".."Rn"; those whose number is in `deleted` get the flag.
  void Fill(int n, std::initializer_list<int> deleted = {}) {
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(table_.AppendBlank());
      ASSERT_TRUE(table_.PutText(kName, "R" + std::to_string(i)));
      for (int d : deleted) {
        if (d == i) {
          ASSERT_TRUE(table_.Delete());
        }
      }
    }
  }
  std::string Name() { return std::string(table_.FieldText(kName).substr(0, 3)); }
  // The record numbers a walk from the top visits.
  std::vector<uint32_t> Walk() {
    std::vector<uint32_t> seen;
    for (table_.GoTop(); !table_.eof(); table_.Skip()) seen.push_back(table_.RecordNumber());
    return seen;
  }

  testing::TempDir dir_;
  std::string path_;
  Table table_;
};

TEST_F(TableTest, EmptyTableIsAtTheEndWithBothFlags) {
  struct Step {
    const char* name;
    std::function<void(Table&)> move;
  } steps[] = {{"go top", [](Table& t) { t.GoTop(); }},
               {"go bottom", [](Table& t) { t.GoBottom(); }}};
  for (const Step& s : steps) {
    s.move(table_);
    EXPECT_TRUE(table_.bof()) << s.name;
    EXPECT_TRUE(table_.eof()) << s.name;
    EXPECT_EQ(table_.RecordNumber(), 1u) << s.name;
  }
  EXPECT_EQ(table_.RecordCount(), 0u);
}

TEST_F(TableTest, SkipSetsTheFlagsAtBothEnds) {
  Fill(3);
  table_.GoTop();
  table_.Skip(-1);
  EXPECT_TRUE(table_.bof());
  EXPECT_FALSE(table_.eof());
  EXPECT_EQ(table_.RecordNumber(), 1u) << "before the first: first record";
  table_.Skip(5);
  EXPECT_TRUE(table_.eof());
  EXPECT_EQ(table_.RecordNumber(), 4u) << "past the last: record count + 1";
  table_.Skip(-1);
  EXPECT_FALSE(table_.eof());
  EXPECT_EQ(table_.RecordNumber(), 3u) << "back from the end reaches the last record";
  table_.GoTo(2);
  table_.Skip(0);
  EXPECT_EQ(table_.RecordNumber(), 2u);
  EXPECT_FALSE(table_.bof() || table_.eof());
  table_.GoTo(9);
  EXPECT_TRUE(table_.eof());
  EXPECT_EQ(table_.RecordNumber(), 4u);
  EXPECT_EQ(table_.FieldText(kName), std::string(10, ' ')) << "the end position reads blank";
}

TEST_F(TableTest, HiddenDeletedRecordsAreSkippedButCounted) {
  Fill(10, {1, 5, 10});
  SetHidingDeleted(true);
  EXPECT_EQ(table_.RecordCount(), 10u);
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{2, 3, 4, 6, 7, 8, 9}));
  table_.GoBottom();
  EXPECT_EQ(table_.RecordNumber(), 9u);
  table_.GoTo(5);
  EXPECT_EQ(table_.RecordNumber(), 5u) << "going to a number ignores visibility";
  EXPECT_TRUE(table_.Deleted());
  table_.Skip();
  EXPECT_EQ(table_.RecordNumber(), 6u) << "the next skip leaves the hidden record";
  table_.GoTo(5);
  table_.Skip(-1);
  EXPECT_EQ(table_.RecordNumber(), 4u);
  table_.GoTo(2);
  table_.Skip(-1);
  EXPECT_TRUE(table_.bof());
  EXPECT_EQ(table_.RecordNumber(), 2u) << "first visible record";
  table_.Close();
  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(table_.RecordNumber(), 2u) << "opening goes to the first visible record";
  SetHidingDeleted(false);
  EXPECT_EQ(Walk().size(), 10u);
}

TEST_F(TableTest, FilterThatNoRecordSatisfiesGivesTheEnd) {
  Fill(4);
  table_.SetFilter([](std::string_view) { return false; });
  table_.GoTop();
  EXPECT_TRUE(table_.bof() && table_.eof());
  EXPECT_EQ(table_.RecordNumber(), 5u);
  table_.SetFilter([](std::string_view record) { return record.substr(1, 2) == "R2" ||
                                                        record.substr(1, 2) == "R4"; });
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{2, 4}));
  table_.GoTop();
  table_.Skip(2);
  EXPECT_TRUE(table_.eof());
  table_.GoBottom();
  table_.Skip(-2);
  EXPECT_TRUE(table_.bof());
  EXPECT_EQ(table_.RecordNumber(), 2u);
}

// An order that visits records backwards, as an index cursor would plug in.
class ReverseOrder : public RecordOrder {
 public:
  explicit ReverseOrder(Table* t) : t_(t) {}
  uint32_t First() override { return t_->RecordCount(); }
  uint32_t Last() override { return t_->RecordCount() > 0 ? 1 : 0; }
  uint32_t Next(uint32_t r, std::string_view) override { return r - 1; }
  uint32_t Prev(uint32_t r, std::string_view) override { return r < t_->RecordCount() ? r + 1 : 0; }

 private:
  Table* t_;
};

TEST_F(TableTest, PositioningFollowsAnActiveOrder) {
  Fill(5, {4});
  ReverseOrder order(&table_);
  table_.SetOrder(&order);
  SetHidingDeleted(true);
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{5, 3, 2, 1}));
  table_.GoBottom();
  EXPECT_EQ(table_.RecordNumber(), 1u);
  table_.Skip(-2);
  EXPECT_EQ(table_.RecordNumber(), 3u);
  table_.SetOrder(nullptr);
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{1, 2, 3, 5}));
}

TEST_F(TableTest, ValuesRoundTripThroughReopening) {
  ASSERT_TRUE(table_.AppendBlank());
  EXPECT_EQ(table_.FieldNumber(kAmount), 0);
  EXPECT_FALSE(table_.FieldLogical(kOk));
  EXPECT_TRUE(table_.FieldDate(kWhen).empty());
  EXPECT_EQ(table_.FieldMemo(kNote), "");
  ASSERT_TRUE(table_.PutText(kName, "Anne-Marie Longer"));
  ASSERT_TRUE(table_.PutNumber(kAmount, -12.5));
  ASSERT_TRUE(table_.PutLogical(kOk, true));
  ASSERT_TRUE(table_.PutDate(kWhen, Date{1993, 2, 28}));
  std::string note = "first line\r\nsecond line " + std::string(800, 'n');
  ASSERT_TRUE(table_.PutMemo(kNote, note));
  ASSERT_TRUE(table_.AppendBlank());
  ASSERT_TRUE(table_.PutField(kName, FieldValue(std::string("Bo"))));
  ASSERT_TRUE(table_.PutField(kNote, FieldValue(std::string("short"))));
  table_.Close();

  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(table_.RecordNumber(), 1u);
  EXPECT_EQ(table_.FieldText(kName), "Anne-Marie");
  EXPECT_EQ(table_.FieldBytes(kAmount), " -12.50");
  EXPECT_DOUBLE_EQ(table_.FieldNumber(kAmount), -12.5);
  EXPECT_TRUE(table_.FieldLogical(kOk));
  EXPECT_EQ(table_.FieldDate(kWhen), (Date{1993, 2, 28}));
  EXPECT_EQ(table_.FieldMemo(kNote), note);
  table_.Skip();
  EXPECT_EQ(std::get<std::string>(table_.GetField(kName)), "Bo        ");
  EXPECT_EQ(std::get<std::string>(table_.GetField(kNote)), "short");
  EXPECT_EQ(std::get<bool>(table_.GetField(kOk)), false);
  EXPECT_EQ(table_.alias(), "PEOPLE");
  EXPECT_EQ(table_.Structure(), kFields);
  EXPECT_EQ(table_.FieldPosition("when"), kWhen);
  EXPECT_EQ(table_.FieldPosition("MISSING"), 0);
  EXPECT_EQ(table_.FieldName(kAmount), "AMOUNT");
}

TEST_F(TableTest, AppendsKeepTheFileExact) {
  Fill(3);
  std::string bytes = ReadFile(path_);
  const size_t header = 32 + 32 * kFields.size() + 1;
  const size_t length = table_.format().record_length();
  ASSERT_EQ(bytes.size(), header + 3 * length + 1);
  EXPECT_EQ(ReadLe32(bytes.data() + 4), 3u);
  EXPECT_EQ(bytes.back(), '\x1A');
  std::time_t now = std::time(nullptr);
  std::tm today;
  localtime_r(&now, &today);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), today.tm_year) << "year - 1900";
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), today.tm_mon + 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), today.tm_mday);
  std::string blank = bytes.substr(header + 2 * length, length);
  EXPECT_EQ(blank.substr(0, 3), " R3");
  EXPECT_EQ(blank.substr(11, 7), "   0.00") << "number zero";
  EXPECT_EQ(blank.substr(18, 1), "F") << "logical false";
  EXPECT_EQ(blank.substr(19, 8), "        ") << "empty date";
  EXPECT_EQ(blank.substr(27, 10), "          ") << "no memo";
}

TEST_F(TableTest, AppendRecordWritesTheGivenBytes) {
  Fill(1);
  std::string record = " Given        4.25T19991231          ";
  ASSERT_EQ(record.size(), static_cast<size_t>(table_.format().record_length()));
  ASSERT_TRUE(table_.AppendRecord(record));
  EXPECT_EQ(table_.RecordNumber(), 2u);
  EXPECT_TRUE(table_.record_locked());
  ASSERT_TRUE(table_.PutMemo(kNote, "added later"));
  table_.GoTop();
  table_.Skip();
  EXPECT_EQ(table_.FieldText(kName), "Given     ");
  EXPECT_DOUBLE_EQ(table_.FieldNumber(kAmount), 4.25);
  EXPECT_EQ(table_.FieldDate(kWhen), (Date{1999, 12, 31}));
  EXPECT_EQ(table_.FieldMemo(kNote), "added later");
  EXPECT_THROW(table_.AppendRecord("short"), TableError);
  EXPECT_EQ(table_.RecordCount(), 2u);
}

TEST_F(TableTest, WritesFollowTheLockAndAccessRules) {
  Fill(2);
  table_.GoTo(1);
  EXPECT_FALSE(table_.record_locked());
  struct Case {
    const char* name;
    std::function<bool(Table&)> write;
  } writes[] = {
      {"put text", [](Table& t) { return t.PutText(kName, "x"); }},
      {"put memo", [](Table& t) { return t.PutMemo(kNote, "x"); }},
      {"delete", [](Table& t) { return t.Delete(); }},
      {"recall", [](Table& t) { return t.Recall(); }},
  };
  for (const Case& c : writes) {
    try {
      c.write(table_);
      ADD_FAILURE() << c.name << " wrote an unlocked record";
    } catch (const TableError& e) {
      EXPECT_EQ(e.record().gen_code, kEgUnlocked) << c.name;
    }
  }
  ASSERT_TRUE(table_.LockRecord());
  for (const Case& c : writes) EXPECT_TRUE(c.write(table_)) << c.name;
  table_.Skip();
  EXPECT_FALSE(table_.record_locked()) << "the lock stays with its record";
  table_.Close();

  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_FALSE(table_.LockRecord());
  EXPECT_THROW(table_.AppendBlank(), TableError);
  table_.Close();
  ASSERT_TRUE(table_.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
  EXPECT_TRUE(table_.PutText(kName, "excl")) << "exclusive use needs no record lock";
}

TEST_F(TableTest, TypeAndPositionErrorsAreRaised) {
  Fill(1);
  struct Case {
    const char* name;
    std::function<void(Table&)> call;
    int gen_code;
  } cases[] = {
      {"position 0", [](Table& t) { t.FieldBytes(0); }, kEgArg},
      {"position past the fields", [](Table& t) { t.PutText(6, "x"); }, kEgArg},
      {"text into a logical", [](Table& t) { t.PutText(kOk, "x"); }, kEgDataType},
      {"number too wide", [](Table& t) { t.PutNumber(kAmount, 123456.0); }, kEgDataWidth},
      {"memo of a text field", [](Table& t) { t.FieldMemo(kName); }, kEgDataType},
      {"date as a number", [](Table& t) { t.PutField(kWhen, FieldValue(1.0)); }, kEgDataType},
  };
  for (const Case& c : cases) {
    try {
      c.call(table_);
      ADD_FAILURE() << c.name << " raised nothing";
    } catch (const TableError& e) {
      EXPECT_EQ(e.record().gen_code, c.gen_code) << c.name;
      EXPECT_EQ(e.record().sub_system, "DBFNTX") << c.name;
    }
  }
  Table closed;
  EXPECT_THROW(closed.GoTop(), TableError);
}

TEST_F(TableTest, SequentialScopeSeesTheSameRecords) {
  Fill(300, {7, 150});
  SetHidingDeleted(true);
  std::vector<uint32_t> plain = Walk();
  {
    Table::SequentialScope scope(table_);
    EXPECT_EQ(Walk(), plain);
  }
  EXPECT_EQ(plain.size(), 298u);
}

}  // namespace
}  // namespace rostelle
