// The table layer on one table: positioning over visible records with its flags, values round
// trips, what appends write to the file, the write rules (locks, read-only), record changes
// written whole (what the observer hears, memo blocks shared by two records, a kill at every
// write of an append and of a change).
#include "tables/table.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "tables/dbf_file.h"
#include "tables/dbf_header.h"
#include "tables/file_io.h"
#include "tables/memo_file.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Exercises a Table through real files in a temporary directory, checking both what its methods
// return and the bytes they leave on disk. A shared fixture creates and opens one table, and a
// second fixture adds a locked record, a memo and an observer to test staged edits. Creation is
// tested on its own against modes, links and special files. The crash tests restore saved file
// images, let a forked child change the table until it is killed, then reopen the table in the
// parent. A write needs its record locked unless the table is open exclusively; an append leaves
// its new record locked, which many tests rely on.
const FieldList kFields = {{"NAME", FieldType::kCharacter, 10, 0},
                           {"AMOUNT", FieldType::kNumeric, 7, 2},
                           {"OK", FieldType::kLogical, 1, 0},
                           {"WHEN", FieldType::kDate, 8, 0},
                           {"NOTE", FieldType::kMemo, 10, 0}};
// Field positions count from 1 in the order of kFields, because 0 is the answer for an unknown
// name. A record starts with a one-byte deletion flag, so NAME is at offset 1, AMOUNT at 11, OK at
// 18, WHEN at 19 and NOTE at 27, which makes 37 bytes in all. Changing kFields shifts the offsets
// and lengths written out in the tests below.
enum { kName = 1, kAmount, kOk, kWhen, kNote };

// Gives each test a fresh, empty table in its own directory, opened shared and writable, so that
// the locking rules apply as they would between programs.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("people.dbf");
    ASSERT_TRUE(Table::Create(path_, kFields));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  }
  void TearDown() override {
    // The setting belongs to no table, so a test that turned it on would change what the next
    // test's table shows.
    SetHidingDeleted(false);
  }
  // Appends records named "R1".."Rn"; those whose number is in `deleted` get the flag.
  void Fill(int n, std::initializer_list<int> deleted = {}) {
    for (int i = 1; i <= n; ++i) {
      // The append leaves the new record current and locked, so the writes that follow need no
      // LockRecord. After Fill the last record is still current and locked.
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
    // The walk follows the order, the filter and the hiding of deleted records in force at the
    // time. It leaves the table at the end position.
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
    // The end position is the record count plus one, so with no records it is 1, the same number a
    // first record would have. Only the flags tell the two apart.
    EXPECT_EQ(table_.RecordNumber(), 1u) << s.name;
  }
  EXPECT_EQ(table_.RecordCount(), 0u);
}

// A run of appends holds the header lock from its start to its end (renewing it on the way),
// so nobody else appends in between, and the records and count come out as without it.
TEST_F(TableTest, AnAppendRunHoldsTheHeaderLockAndAppendsAsUsual) {
  // A second descriptor plays the other program. The table's lock has to conflict with it even
  // though both are in one process.
  UniqueFd other(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(other.valid());
  auto header_free = [&] {
    // Tries without waiting and gives the lock straight back, so that probing never keeps the
    // table itself from appending.
    if (!LockByte(other.get(), kLockBase, LockWait::kNoWait)) return false;
    UnlockByte(other.get(), kLockBase);
    return true;
  };
  {
    Table::AppendRun run(table_);
    EXPECT_FALSE(header_free()) << "held from the start";
    // Goes three appends past the renewal interval, so the run gives the lock up and takes it
    // again at least once and the later check sees a renewed lock.
    for (int i = 1; i <= Table::AppendRun::kRenewEvery + 3; ++i) {
      ASSERT_TRUE(table_.AppendBlank());
      ASSERT_TRUE(table_.PutText(kName, "R" + std::to_string(i)));
      // The run learns of an append only through this call, so it has to follow each one for the
      // renewal to come due.
      run.Appended();
    }
    EXPECT_FALSE(header_free()) << "still held after a renewal";
  }
  EXPECT_TRUE(header_free()) << "given up at its end";
  // A separate reader takes the count and the records from the file, not from what the writing
  // table remembers.
  Table reader;
  ASSERT_TRUE(reader.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(reader.RecordCount(), static_cast<uint32_t>(Table::AppendRun::kRenewEvery + 3));
  reader.GoBottom();
  // The name follows from the interval: 256 + 3 appends end with R259. A different kRenewEvery
  // changes this text.
  EXPECT_EQ(std::string(reader.FieldText(kName).substr(0, 4)), "R259");
}

// A long run of appends lets a program waiting to append in on the way: another process that
// polls for the header lock gets it while the run goes on, well before its wait gives up.
TEST_F(TableTest, ALongAppendRunLetsAWaitingProgramIn) {
  // The child reports over this pipe with one byte, 1 for having got the lock and 0 for not.
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(done[0]);
    // The child opens the file itself, so its lock requests are made apart from the descriptor the
    // table uses.
    UniqueFd fd(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
    // Starts once the run holds the lock.
    while (fd.valid() && LockByte(fd.get(), kLockBase, LockWait::kNoWait)) {
      UnlockByte(fd.get(), kLockBase);
      ::usleep(100);
    }
    // The waiting attempt begins only after a try has failed, so a success here means the lock
    // changed hands during the run and not before it.
    const char got = fd.valid() && LockByte(fd.get(), kLockBase, LockWait::kWait) ? '1' : '0';
    ::write(done[1], &got, 1);
    ::_exit(0);
  }
  ::close(done[1]);
  ::fcntl(done[0], F_SETFL, O_NONBLOCK);
  // Zero means no answer yet. Both characters the child can send are nonzero, so either one ends
  // the loop, and the check at the end tells them apart.
  char got = 0;
  {
    Table::AppendRun run(table_);
    // At most 30 seconds of appends; the child's wait ends after about 5.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The run must go on appending while the child waits, since the lock is let go only on the way
    // through these appends.
    while (got == 0 && std::chrono::steady_clock::now() < give_up) {
      ASSERT_TRUE(table_.AppendRecord(BlankRecord(table_.format())));
      run.Appended();
      // The pipe does not block, so a read with nothing in it fails at once and the appends
      // continue.
      if (::read(done[0], &got, 1) != 1) got = 0;
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(done[0]);
  EXPECT_EQ(got, '1') << "the waiting program never had the lock";
}

TEST_F(TableTest, SkipSetsTheFlagsAtBothEnds) {
  Fill(3);
  table_.GoTop();
  // Moving back from record 1 raises the flag for the beginning but stays on record 1. There is no
  // position 0 to stand on.
  table_.Skip(-1);
  EXPECT_TRUE(table_.bof());
  EXPECT_FALSE(table_.eof());
  EXPECT_EQ(table_.RecordNumber(), 1u) << "before the first: first record";
  // The move stops at the end however far it was meant to go: 1 + 5 would be 6, but the position
  // becomes 4.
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
  // A number beyond the last record lands on the same end position as a skip past it, 4 and not 9.
  table_.GoTo(9);
  EXPECT_TRUE(table_.eof());
  EXPECT_EQ(table_.RecordNumber(), 4u);
  EXPECT_EQ(table_.FieldText(kName), std::string(10, ' ')) << "the end position reads blank";
}

TEST_F(TableTest, HiddenDeletedRecordsAreSkippedButCounted) {
  Fill(10, {1, 5, 10});
  SetHidingDeleted(true);
  EXPECT_EQ(table_.RecordCount(), 10u);
  // Deleted records at the top, in the middle and at the bottom check that a walk starts,
  // continues and ends correctly around hidden ones.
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
  // Record 1 is deleted, so nothing visible lies before 2. The table stays on 2 with the beginning
  // flag set instead of moving to the hidden record.
  table_.Skip(-1);
  EXPECT_TRUE(table_.bof());
  EXPECT_EQ(table_.RecordNumber(), 2u) << "first visible record";
  table_.Close();
  // Hiding is still on here, so opening has to look past record 1 for its starting position.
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
  // With no visible record the position is still counted from all records, 4 + 1, and not from the
  // visible ones.
  EXPECT_EQ(table_.RecordNumber(), 5u);
  // The filter gets the raw record, whose first byte is the deletion flag, so the name begins at
  // offset 1.
  table_.SetFilter([](std::string_view record) { return record.substr(1, 2) == "R2" ||
                                                        record.substr(1, 2) == "R4"; });
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{2, 4}));
  table_.GoTop();
  // Skips count visible records: from 2 the first step reaches 4 and the second runs off the end.
  // Going back two from 4 reaches 2 and then the beginning in the same way.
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
  // Zero stands for no record throughout this interface. An empty table gives it here through its
  // count of 0, and Next gives it after record 1.
  uint32_t First() override { return t_->RecordCount(); }
  uint32_t Last() override { return t_->RecordCount() > 0 ? 1 : 0; }
  uint32_t Next(uint32_t r, std::string_view) override { return r - 1; }
  uint32_t Prev(uint32_t r, std::string_view) override { return r < t_->RecordCount() ? r + 1 : 0; }

 private:
  // Not owned; the table must outlive the order.
  Table* t_;
};

TEST_F(TableTest, PositioningFollowsAnActiveOrder) {
  Fill(5, {4});
  ReverseOrder order(&table_);
  table_.SetOrder(&order);
  SetHidingDeleted(true);
  // The order yields 5, 4, 3, 2, 1 and knows nothing of deletion. The table itself drops 4 from
  // what the order gives.
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{5, 3, 2, 1}));
  table_.GoBottom();
  EXPECT_EQ(table_.RecordNumber(), 1u);
  // Backwards in this order means to higher numbers: from 1 to 2 and then 3.
  table_.Skip(-2);
  EXPECT_EQ(table_.RecordNumber(), 3u);
  // Returns to record number order, and also keeps the table from holding a pointer to a local
  // object after the test ends.
  table_.SetOrder(nullptr);
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{1, 2, 3, 5}));
}

TEST_F(TableTest, ValuesRoundTripThroughReopening) {
  ASSERT_TRUE(table_.AppendBlank());
  // A blank record must read as zero, false, an empty date and an empty memo before anything is
  // put in it.
  EXPECT_EQ(table_.FieldNumber(kAmount), 0);
  EXPECT_FALSE(table_.FieldLogical(kOk));
  EXPECT_TRUE(table_.FieldDate(kWhen).empty());
  EXPECT_EQ(table_.FieldMemo(kNote), "");
  // Longer than the ten characters of NAME. Text is cut to the width without an error, so
  // Anne-Marie is what comes back, while a number that is too wide is refused.
  ASSERT_TRUE(table_.PutText(kName, "Anne-Marie Longer"));
  ASSERT_TRUE(table_.PutNumber(kAmount, -12.5));
  ASSERT_TRUE(table_.PutLogical(kOk, true));
  ASSERT_TRUE(table_.PutDate(kWhen, Date{1993, 2, 28}));
  // With 824 bytes the text is longer than a 512-byte memo block, and its line break has to
  // survive unchanged.
  std::string note = "first line\r\nsecond line " + std::string(800, 'n');
  ASSERT_TRUE(table_.PutMemo(kNote, note));
  ASSERT_TRUE(table_.AppendBlank());
  ASSERT_TRUE(table_.PutField(kName, FieldValue(std::string("Bo"))));
  ASSERT_TRUE(table_.PutField(kNote, FieldValue(std::string("short"))));
  table_.Close();

  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(table_.RecordNumber(), 1u);
  EXPECT_EQ(table_.FieldText(kName), "Anne-Marie");
  // Stored as text, right-aligned in seven characters with two decimals, hence the leading space.
  EXPECT_EQ(table_.FieldBytes(kAmount), " -12.50");
  EXPECT_DOUBLE_EQ(table_.FieldNumber(kAmount), -12.5);
  EXPECT_TRUE(table_.FieldLogical(kOk));
  EXPECT_EQ(table_.FieldDate(kWhen), (Date{1993, 2, 28}));
  EXPECT_EQ(table_.FieldMemo(kNote), note);
  table_.Skip();
  // Character fields come back padded to their full width, but memo text comes back at its own
  // length.
  EXPECT_EQ(std::get<std::string>(table_.GetField(kName)), "Bo        ");
  EXPECT_EQ(std::get<std::string>(table_.GetField(kNote)), "short");
  EXPECT_EQ(std::get<bool>(table_.GetField(kOk)), false);
  EXPECT_EQ(table_.alias(), "PEOPLE");
  EXPECT_EQ(table_.Structure(), kFields);
  // Names are found whatever their case.
  EXPECT_EQ(table_.FieldPosition("when"), kWhen);
  EXPECT_EQ(table_.FieldPosition("MISSING"), 0);
  EXPECT_EQ(table_.FieldName(kAmount), "AMOUNT");
}

TEST_F(TableTest, AppendsKeepTheFileExact) {
  Fill(3);
  // Read while the table is still open, so the appends must already have reached the file.
  std::string bytes = ReadFile(path_);
  // A fixed part of 32 bytes, 32 for each field and one terminator: 32 + 160 + 1 = 193.
  const size_t header = 32 + 32 * kFields.size() + 1;
  const size_t length = table_.format().record_length();
  // 193 + 3 * 37 + 1 = 305. The last byte is the end mark, which must follow the newest record
  // only and not be left between records.
  ASSERT_EQ(bytes.size(), header + 3 * length + 1);
  EXPECT_EQ(ReadLe32(bytes.data() + 4), 3u);
  EXPECT_EQ(bytes.back(), '\x1A');
  std::time_t now = std::time(nullptr);
  std::tm today;
  localtime_r(&now, &today);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), today.tm_year) << "year - 1900";
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), today.tm_mon + 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), today.tm_mday);
  // The third record starts at 193 + 74 = 267. Only its name was put, so the remaining fields show
  // what a blank append writes.
  std::string blank = bytes.substr(header + 2 * length, length);
  EXPECT_EQ(blank.substr(0, 3), " R3");
  EXPECT_EQ(blank.substr(11, 7), "   0.00") << "number zero";
  EXPECT_EQ(blank.substr(18, 1), "F") << "logical false";
  EXPECT_EQ(blank.substr(19, 8), "        ") << "empty date";
  EXPECT_EQ(blank.substr(27, 10), "          ") << "no memo";
}

TEST_F(TableTest, AppendRecordWritesTheGivenBytes) {
  Fill(1);
  // All 37 bytes in field order: the flag, Given padded to 10, 4.25 right-aligned in 7, T, the
  // date as year, month and day, and ten spaces for no memo.
  std::string record = " Given        4.25T19991231          ";
  ASSERT_EQ(record.size(), static_cast<size_t>(table_.format().record_length()));
  ASSERT_TRUE(table_.AppendRecord(record));
  EXPECT_EQ(table_.RecordNumber(), 2u);
  EXPECT_TRUE(table_.record_locked());
  ASSERT_TRUE(table_.PutMemo(kNote, "added later"));
  // Leaves the record and comes back, so the values are those found on a return to it and not just
  // those left from the append.
  table_.GoTop();
  table_.Skip();
  EXPECT_EQ(table_.FieldText(kName), "Given     ");
  EXPECT_DOUBLE_EQ(table_.FieldNumber(kAmount), 4.25);
  EXPECT_EQ(table_.FieldDate(kWhen), (Date{1999, 12, 31}));
  EXPECT_EQ(table_.FieldMemo(kNote), "added later");
  // A record of the wrong length is refused before anything is added; a short one would shift
  // every record after it.
  EXPECT_THROW(table_.AppendRecord("short"), TableError);
  EXPECT_EQ(table_.RecordCount(), 2u);
}

TEST_F(TableTest, WritesFollowTheLockAndAccessRules) {
  Fill(2);
  // The last record is still locked from its append, so the test moves to one that is not.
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
  // Each write must throw here and not merely return false, and the error must name the missing
  // lock.
  for (const Case& c : writes) {
    try {
      c.write(table_);
      ADD_FAILURE() << c.name << " wrote an unlocked record";
    } catch (const TableError& e) {
      EXPECT_EQ(e.record().gen_code, kEgUnlocked) << c.name;
    }
  }
  ASSERT_TRUE(table_.LockRecord());
  // The same four writes now succeed on one lock, with the recall undoing the delete.
  for (const Case& c : writes) EXPECT_TRUE(c.write(table_)) << c.name;
  table_.Skip();
  EXPECT_FALSE(table_.record_locked()) << "the lock stays with its record";
  table_.Close();

  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  // Locking on a read-only table is answered with false, while an append there throws.
  EXPECT_FALSE(table_.LockRecord());
  EXPECT_THROW(table_.AppendBlank(), TableError);
  table_.Close();
  ASSERT_TRUE(table_.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
  EXPECT_TRUE(table_.PutText(kName, "excl")) << "exclusive use needs no record lock";
}

TEST_F(TableTest, TypeAndPositionErrorsAreRaised) {
  // Leaves record 1 current and locked, so none of the errors below can come from a missing lock.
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
  // A table that was never opened has to throw as well, instead of reporting an empty one.
  Table closed;
  EXPECT_THROW(closed.GoTop(), TableError);
}

TEST_F(TableTest, SequentialScopeSeesTheSameRecords) {
  Fill(300, {7, 150});
  SetHidingDeleted(true);
  std::vector<uint32_t> plain = Walk();
  {
    // The scope may change how records are read but not which ones are visited, so the walk is
    // compared with one made outside it.
    Table::SequentialScope scope(table_);
    EXPECT_EQ(Walk(), plain);
  }
  EXPECT_EQ(plain.size(), 298u);
}

// Counts what the table tells its observer, and can refuse changes.
class CountingObserver : public RecordObserver {
 public:
  bool BeginChange() override {
    // Refused calls are counted too, and no EndChange follows them. After a refusal, begins stays
    // ahead of ends, so inside means something only when nothing was refused.
    ++begins;
    return !refuse;
  }
  void EndChange() override { ++ends; }
  void RecordAppended(uint32_t recno, std::string_view record) override {
    appended.push_back(recno);
    after.assign(record);
    // True when the notice came after BeginChange and before EndChange, which is where the table
    // has to send it.
    inside = begins > ends;
  }
  void RecordChanged(uint32_t recno, std::string_view was, std::string_view now) override {
    changed.push_back(recno);
    // Copies the bytes, since the tests look at them after the call has returned.
    before.assign(was);
    after.assign(now);
    inside = begins > ends;
  }
  bool refuse = false;
  int begins = 0, ends = 0;
  bool inside = false;
  std::vector<uint32_t> appended, changed;
  std::string before, after;
};

// Leaves record 1 current, locked and holding a memo, which is the state an edit of the current
// record needs.
class RecordEditTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    memo_path_ = dir_.File("people.dbt");
    Fill(2);
    table_.GoTo(1);
    ASSERT_TRUE(table_.LockRecord());
    ASSERT_TRUE(table_.PutMemo(kNote, "memo of one"));
    // Set last, so the appends and writes of the setup are not counted.
    table_.SetObserver(&observer_);
  }
  void TearDown() override {
    // The observer is a member of this class and is destroyed before the table in the base class,
    // so the table must let go of it first.
    table_.SetObserver(nullptr);
    TableTest::TearDown();
  }
  // Both files, to show that nothing was written.
  std::string Files() { return ReadFile(path_) + ReadFile(memo_path_); }

  std::string memo_path_;
  CountingObserver observer_;
};

TEST_F(RecordEditTest, AChangeIsStagedThenWrittenWithOneNotice) {
  // A copy, because the table's own record changes at the commit and is then compared with this.
  const std::string start(table_.Record());
  Table::RecordEdit edit(table_);
  EXPECT_FALSE(edit.changed());
  ASSERT_TRUE(edit.PutText(kName, "Changed"));
  ASSERT_TRUE(edit.PutNumber(kAmount, 7.5));
  ASSERT_TRUE(edit.PutLogical(kOk, true));
  ASSERT_TRUE(edit.PutDate(kWhen, Date{2001, 9, 8}));
  ASSERT_TRUE(edit.PutMemo(kNote, "a new memo"));
  EXPECT_TRUE(edit.changed());
  EXPECT_EQ(edit.Record().substr(1, 7), "Changed");
  EXPECT_EQ(table_.Record(), start) << "the current record waits for the commit";
  // Staging does not even ask the observer; that waits for Commit. The five puts together then
  // make one begin, one notice and one end.
  EXPECT_EQ(observer_.begins, 0);

  ASSERT_TRUE(edit.Commit());
  EXPECT_EQ(observer_.begins, 1);
  EXPECT_EQ(observer_.ends, 1);
  EXPECT_TRUE(observer_.inside);
  EXPECT_EQ(observer_.changed, std::vector<uint32_t>{1});
  // The observer gets the whole record as it was and as it is now, not one notice for each field.
  EXPECT_EQ(observer_.before, start);
  EXPECT_EQ(observer_.after, table_.Record());
  EXPECT_EQ(table_.FieldMemo(kNote), "a new memo");
  EXPECT_THROW(edit.Commit(), TableError) << "committed once only";

  table_.Close();
  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(table_.FieldText(kName), "Changed   ");
  EXPECT_DOUBLE_EQ(table_.FieldNumber(kAmount), 7.5);
  EXPECT_TRUE(table_.FieldLogical(kOk));
  EXPECT_EQ(table_.FieldDate(kWhen), (Date{2001, 9, 8}));
  EXPECT_EQ(table_.FieldMemo(kNote), "a new memo");
  table_.Skip();
  EXPECT_EQ(table_.FieldText(kName).substr(0, 3), "R2 ");
}

TEST_F(RecordEditTest, AChangeOfNothingWritesNothing) {
  const std::string files = Files();
  Table::RecordEdit edit(table_);
  // R1 padded to ten characters equals the bytes already there. An edit counts as changed only
  // when the staged content differs, not when a put was called.
  ASSERT_TRUE(edit.PutText(kName, "R1"));
  ASSERT_TRUE(edit.PutMemo(kNote, "memo of one"));
  ASSERT_TRUE(edit.PutLogical(kOk, false));
  EXPECT_FALSE(edit.changed());
  ASSERT_TRUE(edit.Commit());
  EXPECT_EQ(observer_.begins, 0);
  EXPECT_TRUE(observer_.changed.empty());
  EXPECT_EQ(Files(), files);
  // A direct PutMemo follows the same rule: storing equal text takes no new block, so neither file
  // changes.
  ASSERT_TRUE(table_.PutMemo(kNote, "memo of one"));
  EXPECT_EQ(Files(), files);
}

TEST_F(RecordEditTest, ANewRecordStartsBlankAndIsAppendedByTheCommit) {
  Table::RecordEdit edit(table_, Table::RecordEdit::Kind::kNewRecord);
  const std::string blank(edit.Record());
  EXPECT_EQ(blank.substr(0, 11), std::string(11, ' '));
  EXPECT_EQ(blank.substr(11, 7), "   0.00");
  EXPECT_EQ(blank.substr(18, 1), "F");
  // The empty date and the empty memo reference, 8 + 10 characters.
  EXPECT_EQ(blank.substr(19, 18), std::string(18, ' '));
  ASSERT_TRUE(edit.PutText(kName, "New"));
  ASSERT_TRUE(edit.PutMemo(kNote, "memo of new"));
  // Until the commit the table has neither grown nor moved from record 1.
  EXPECT_EQ(table_.RecordCount(), 2u);
  EXPECT_EQ(table_.RecordNumber(), 1u);

  ASSERT_TRUE(edit.Commit());
  EXPECT_EQ(table_.RecordCount(), 3u);
  EXPECT_EQ(table_.RecordNumber(), 3u);
  EXPECT_TRUE(table_.record_locked());
  EXPECT_EQ(observer_.appended, std::vector<uint32_t>{3});
  EXPECT_EQ(observer_.begins, 1);
  EXPECT_EQ(observer_.ends, 1);
  EXPECT_TRUE(observer_.inside);
  EXPECT_EQ(table_.FieldText(kName), "New       ");
  EXPECT_EQ(table_.FieldMemo(kNote), "memo of new");
  table_.GoTo(1);
  EXPECT_EQ(table_.FieldMemo(kNote), "memo of one");

  // An edit of a new record is appended even with nothing put in it, unlike an unchanged edit of
  // the current record.
  ASSERT_TRUE(Table::RecordEdit(table_, Table::RecordEdit::Kind::kNewRecord).Commit());
  EXPECT_EQ(table_.RecordCount(), 4u) << "an untouched new record is still appended";
}

TEST_F(RecordEditTest, RefusalsWriteNothing) {
  const std::string files = Files();
  const std::string start(table_.Record());
  observer_.refuse = true;
  for (auto kind : {Table::RecordEdit::Kind::kCurrentRecord, Table::RecordEdit::Kind::kNewRecord}) {
    Table::RecordEdit edit(table_, kind);
    ASSERT_TRUE(edit.PutText(kName, "Refused"));
    ASSERT_TRUE(edit.PutMemo(kNote, "refused memo"));
    // Both files are compared afterwards, so the observer must be asked before the memo text is
    // written, not just before the record.
    EXPECT_FALSE(edit.Commit());
  }
  EXPECT_FALSE(table_.AppendBlank());
  EXPECT_FALSE(table_.PutText(kName, "Refused"));
  EXPECT_EQ(observer_.ends, 0) << "no EndChange for a refused BeginChange";
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(table_.Record(), start);
  observer_.refuse = false;

  // Checks of a value come at the Put, the lock at the commit.
  Table::RecordEdit edit(table_);
  EXPECT_THROW(edit.PutText(kOk, "x"), TableError);
  EXPECT_THROW(edit.PutNumber(kAmount, 1e9), TableError);
  EXPECT_THROW(edit.PutField(kWhen, FieldValue(1.0)), TableError);
  // The table has five fields, so 9 is no position at all. These failed puts leave the edit usable
  // for the one below.
  EXPECT_THROW(edit.PutMemo(9, "x"), TableError);
  table_.UnlockRecord();
  // Staging needs no lock, so this put succeeds on the unlocked record and only the commit throws.
  ASSERT_TRUE(edit.PutText(kName, "Unlocked"));
  try {
    edit.Commit();
    ADD_FAILURE() << "an unlocked record was written";
  } catch (const TableError& e) {
    EXPECT_EQ(e.record().gen_code, kEgUnlocked);
  }
  EXPECT_EQ(Files(), files);
}

// Another program wrote two records whose memo references share one block.
TEST_F(RecordEditTest, RecordsSharingAMemoBlockAreChangedApart) {
  table_.SetObserver(nullptr);
  table_.Close();
  // The memo file is built by hand: block 0 is its header and block 1, at offset 512, holds the
  // text closed by two end marks. The table is closed meanwhile so that it reads the replaced
  // files afresh.
  std::string memo(512, '\0');
  memo[0] = 2;  // next free block
  memo[16] = 0x03;
  std::string text = "shared text\x1A\x1A";
  text.resize(512, '\0');
  WriteFile(memo_path_, memo + text);
  std::string dbf = ReadFile(path_);
  const size_t header = 32 + 32 * kFields.size() + 1;
  const size_t length = 37;
  // The memo field holds a block number as right-aligned text. At 193 + 27 = 220 and 220 + 37 =
  // 257 both records are made to refer to block 1.
  for (size_t r = 0; r < 2; ++r) dbf.replace(header + r * length + 27, 10, "         1");
  WriteFile(path_, dbf);

  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  table_.GoTo(2);
  ASSERT_EQ(table_.FieldMemo(kNote), "shared text");
  table_.GoTo(1);
  ASSERT_EQ(table_.FieldMemo(kNote), "shared text");
  ASSERT_TRUE(table_.LockRecord());
  ASSERT_TRUE(table_.PutMemo(kNote, "one's own"));
  // Writing the new text over block 1 would show it here too, so a changed memo must go to another
  // block.
  table_.GoTo(2);
  EXPECT_EQ(table_.FieldMemo(kNote), "shared text");
  ASSERT_TRUE(table_.LockRecord());
  Table::RecordEdit edit(table_);
  ASSERT_TRUE(edit.PutText(kName, "Two"));
  ASSERT_TRUE(edit.PutMemo(kNote, "x"));  // shorter: it would have fitted the old block
  ASSERT_TRUE(edit.Commit());
  table_.GoTo(1);
  EXPECT_EQ(table_.FieldMemo(kNote), "one's own");
  table_.GoTo(2);
  EXPECT_EQ(table_.FieldMemo(kNote), "x");
  // After both records have moved away, block 1 still holds its bytes to the last one.
  EXPECT_EQ(ReadFile(memo_path_).substr(512, 512), text) << "the shared block was not written";
}

TEST(TableCreateTest, TheMemoFileTakesTheTablesMode) {
  testing::TempDir dir;
  auto mode_of = [](const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Keeps the permission bits and drops the file type, which stat reports in the same number.
    return st.st_mode & 07777;
  };
  for (mode_t mode : {0600, 0640}) {
    const std::string path = dir.File("m" + std::to_string(mode) + ".dbf");
    // The table file exists beforehand with a set mode. Create empties it and must leave the mode
    // alone, then give the new memo file the same one, so that texts are not readable by more
    // users than the table.
    WriteFile(path, "");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(Table::Create(path, kFields));
    EXPECT_EQ(mode_of(path), mode);
    EXPECT_EQ(mode_of(MemoNameFor(path)), mode) << path;
  }
  // The mask holds for the whole process. It is put back before the assertion, which would leave
  // the test on failure. With 027, a default of 0666 becomes 0640.
  const mode_t old_mask = ::umask(027);
  const std::string fresh = dir.File("fresh.dbf");
  const bool created = Table::Create(fresh, kFields);
  ::umask(old_mask);
  ASSERT_TRUE(created);
  EXPECT_EQ(mode_of(fresh), 0640u) << "a new table follows the umask";
  EXPECT_EQ(mode_of(dir.File("fresh.dbt")), 0640u);
}

TEST(TableCreateTest, EmptiesInPlaceOnlyARegularFile) {
  testing::TempDir dir;
  const std::string kept = dir.File("kept.dbf");
  WriteFile(kept, "keep me");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"link to a file",
       [&](const std::string& p) { ASSERT_EQ(::symlink(kept.c_str(), p.c_str()), 0); }},
      {"dangling link",
       [&](const std::string& p) { ASSERT_EQ(::symlink(dir.File("none").c_str(), p.c_str()), 0); }},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.File("t" + std::to_string(++n) + ".dbf");
    c.make(path);
    ErrorRecord error;
    EXPECT_FALSE(DbfFile::Create(path, kFields, &error)) << c.name;
    EXPECT_EQ(error.gen_code, kEgCreate) << c.name;
    struct stat st;
    // Looks at the link itself; stat would follow it and see the regular file behind it.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << c.name;
    EXPECT_FALSE(S_ISREG(st.st_mode)) << c.name << ": left as it was";
  }
  EXPECT_EQ(ReadFile(kept), "keep me");
  // Creating through the dangling link would have made its target.
  EXPECT_FALSE(std::filesystem::exists(dir.File("none")));
}

TEST(TableCreateTest, LeavesAMemoFileAnotherTableShares) {
  testing::TempDir dir;
  // "clients" (no extension) owns clients.dbt; "clients.dbf" would name the same memo file,
  // whether it is made anew or an old table file there is emptied.
  const std::string owner = dir.File("clients");
  ASSERT_TRUE(Table::Create(owner, kFields));
  const std::string memo = dir.File("clients.dbt");
  WriteFile(memo, std::string(512, 'k') + "the owner's texts");
  const std::string path = dir.File("clients.dbf");
  // Neither round may touch the owner's memo file. The first must leave no new table file behind,
  // and the second must refuse before it empties the old one.
  for (bool exists : {false, true}) {
    if (exists) WriteFile(path, "an old table");
    ErrorRecord error;
    EXPECT_FALSE(DbfFile::Create(path, kFields, &error)) << exists;
    EXPECT_EQ(error.gen_code, kEgCreate) << exists;
    EXPECT_EQ(ReadFile(memo), std::string(512, 'k') + "the owner's texts") << exists;
    if (exists) {
      EXPECT_EQ(ReadFile(path), "an old table");
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

TEST(TableCreateTest, EmptiesInPlaceOnlyARegularMemoFile) {
  testing::TempDir dir;
  const std::string path = dir.File("t.dbf");
  const std::string memo = MemoNameFor(path);
  // Here the table name is free and only the memo name is taken by something that is not a regular
  // file, so the memo side must be checked too.
  ASSERT_EQ(::mkfifo(memo.c_str(), 0600), 0);
  ErrorRecord error;
  EXPECT_FALSE(DbfFile::Create(path, kFields, &error));
  EXPECT_EQ(error.gen_code, kEgCreate);
  struct stat st;
  ASSERT_EQ(::lstat(memo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "its mode was not changed";
}

// A kill at every write of a change: the child makes it and kills itself at its k-th write,
// for k = 1, 2, ... until it finishes; after each the table must hold whole records.
class KillPointTest : public ::testing::Test {
 protected:
  static constexpr int kCity = 5, kMemo = 6;
  void SetUp() override {
    path_ = dir_.File("kill.dbf");
    ASSERT_TRUE(Table::Create(path_, {{"NAME", FieldType::kCharacter, 10, 0},
                                      {"AMOUNT", FieldType::kNumeric, 7, 2},
                                      {"OK", FieldType::kLogical, 1, 0},
                                      {"WHEN", FieldType::kDate, 8, 0},
                                      {"CITY", FieldType::kCharacter, 8, 0},
                                      {"NOTE", FieldType::kMemo, 10, 0}}));
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadWrite));
    // Two finished records, so a test can tell damage to the record being changed from damage to
    // its neighbour.
    for (const char* name : {"first", "second"}) {
      Table::RecordEdit edit(t, Table::RecordEdit::Kind::kNewRecord);
      Stage(edit, name, 1);
      ASSERT_TRUE(edit.Commit());
    }
    t.Close();
    // Read after closing, these images are the common starting point for each child.
    dbf_ = ReadFile(path_);
    dbt_ = ReadFile(dir_.File("kill.dbt"));
  }
  static void Stage(Table::RecordEdit& edit, const std::string& name, int n) {
    edit.PutText(1, name);
    // Multiples of 1.25 are exact both in two decimals and in binary, so Holds can compare them
    // without a tolerance.
    edit.PutNumber(2, n * 1.25);
    edit.PutLogical(3, n % 2 == 0);
    edit.PutDate(4, Date{2000 + n, 3, 4});
    edit.PutText(kCity, "city " + std::to_string(n));
    // More than 600 bytes, so the text does not fit in one 512-byte block and a cut write would
    // show.
    edit.PutMemo(kMemo, "memo of " + name + std::string(600, 'm'));
  }
  // Whether the record is whole with the values Stage gave it for `name` and `n`.
  static ::testing::AssertionResult Holds(Table& t, const std::string& name, int n) {
    std::string city = "city " + std::to_string(n);
    // Field text comes back padded to the width of CITY, so the expected value is padded as well.
    city.resize(8, ' ');
    const std::string memo = "memo of " + name + std::string(600, 'm');
    if (TrimRight(t.FieldText(1)) != name || t.FieldNumber(2) != n * 1.25 ||
        t.FieldLogical(3) != (n % 2 == 0) || t.FieldDate(4) != (Date{2000 + n, 3, 4}) ||
        t.FieldText(kCity) != city || t.FieldMemo(kMemo) != memo) {
      return ::testing::AssertionFailure() << "record " << t.RecordNumber() << ": "
                                           << std::string(t.Record());
    }
    return ::testing::AssertionSuccess();
  }
  static std::string TrimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : text.substr(0, end + 1));
  }
  // Runs `change` in a child killed at its k-th write; returns how many writes it made when it
  // finished first, or -1 when it was killed.
  int RunKilledAt(int k, const std::function<void(Table&)>& change) {
    // Each run starts from the same files; otherwise the remains of one kill would become the
    // start of the next.
    WriteFile(path_, dbf_);
    WriteFile(dir_.File("kill.dbt"), dbt_);
    pid_t pid = ::fork();
    if (pid == 0) {
      try {
        Table t;
        t.Open(path_, OpenMode::kShared, Access::kReadWrite);
        // Set after opening, so that only writes made by the change and the final Commit are
        // counted.
        SetKillAtWrite(k);
        change(t);
        t.Commit();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only SIGKILL counts as the planned kill. Another signal, or the exit code 2 of an exception,
    // fails the check below.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "k = " << k;
    // The k-th write never came, so k - 1 were made. This is exact because callers raise k from 1
    // by one and stop at the first child that finishes: finishing at k = 5 means four writes.
    return k - 1;
  }

  testing::TempDir dir_;
  std::string path_, dbf_, dbt_;
};

TEST_F(KillPointTest, AnAppendIsWholeOrAbsentAtEveryWrite) {
  int writes = -1;
  // Ends with the first child that finishes. The bound of 50 stops a change that never does, and
  // writes then stays -1 and fails the check after the loop.
  for (int k = 1; writes < 0 && k < 50; ++k) {
    writes = RunKilledAt(k, [](Table& t) {
      Table::RecordEdit edit(t, Table::RecordEdit::Kind::kNewRecord);
      Stage(edit, "third", 3);
      edit.Commit();
    });
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadWrite)) << "k = " << k;
    const uint32_t count = t.RecordCount();
    ASSERT_TRUE(count == 2 || count == 3) << "k = " << k << " count " << count;
    EXPECT_TRUE(writes < 0 || count == 3) << "a finished append is there";
    const size_t length = t.format().record_length();
    // The count must never run ahead of the data: the file may hold bytes past the last counted
    // record, but each counted record must be there in full.
    EXPECT_GE(std::filesystem::file_size(path_), t.file().header().header_length + count * length);
    t.GoTo(1);
    EXPECT_TRUE(Holds(t, "first", 1)) << "k = " << k;
    t.GoTo(2);
    EXPECT_TRUE(Holds(t, "second", 1)) << "k = " << k;
    if (count == 3) {
      t.GoTo(3);
      EXPECT_TRUE(Holds(t, "third", 3)) << "k = " << k;
    }
    // Whatever the dead child left, whether uncounted bytes or a lock it held, must not stop the
    // next append or alter its number.
    ASSERT_TRUE(t.AppendBlank()) << "the table takes appends again, k = " << k;
    EXPECT_EQ(t.RecordNumber(), count + 1);
  }
  EXPECT_GT(writes, 0);
  EXPECT_LE(writes, 4) << "memo text, memo header, record, count";
}

TEST_F(KillPointTest, AChangeIsWholeOrAbsentAtEveryWrite) {
  int writes = -1;
  for (int k = 1; writes < 0 && k < 50; ++k) {
    writes = RunKilledAt(k, [](Table& t) {
      t.GoTo(2);
      t.LockRecord();
      Table::RecordEdit edit(t);
      // With n = 4 every field differs from those of the second record, the logical included,
      // since 4 is even and 1 is odd. A mixture of old and new therefore matches neither version.
      Stage(edit, "changed", 4);
      edit.Commit();
    });
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadOnly)) << "k = " << k;
    ASSERT_EQ(t.RecordCount(), 2u) << "k = " << k;
    EXPECT_TRUE(Holds(t, "first", 1)) << "k = " << k;
    t.GoTo(2);
    if (writes < 0) {
      // The old version must still have its old memo, so the new text may not overwrite it before
      // the record refers to the new one.
      EXPECT_TRUE(Holds(t, "second", 1) || Holds(t, "changed", 4)) << "k = " << k;
    } else {
      EXPECT_TRUE(Holds(t, "changed", 4)) << "k = " << k;
    }
  }
  EXPECT_GT(writes, 0);
  // One write fewer than an append, because the record count stays the same.
  EXPECT_LE(writes, 3) << "memo text, memo header, record";
}

}  // namespace
}  // namespace rostelle
