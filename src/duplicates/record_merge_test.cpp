// Merging duplicates and undoing the merge: the proposal, the records byte for byte after Undo
// Merge, the refusals (a record another program holds, a record changed since), the journal's
// safety, and a kill at every write of a merge and of its undo.
#include "duplicates/record_merge.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "duplicates/duplicates_test_table.h"
#include "orders/table_pack.h"
#include "tables/file_io.h"

namespace rostelle {
namespace {

using testing::ContactRow;
using testing::MakeContactTable;
using testing::RecordBytes;
using testing::TempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


class RecordMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + "/contacts.dbf";
    journal_ = MergeJournalPath(path_);
    ContactRow robert = {{"FIRST", "Robert"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High St"},
                         {"POSTCODE", "LS1 4AB"}, {"MEMO", "Met at the fair."}};
    ContactRow bob = {{"FIRST", "Bob"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High Street"},
                      {"POSTCODE", "LS1 4AB"}, {"PHONE_HOME", "0113 475 1230"},
                      {"COMPANY", "Acme Ltd"}, {"LIST2", "T"}, {"MEMO", "Prefers email."}};
    ContactRow other = {{"FIRST", "Mary"}, {"LAST", "Jones"}, {"ADDRESS1", "3 Mill Rd"}};
    MakeContactTable(path_, {other, robert, bob});
    original_ = RecordBytes(path_);
  }

  void Open(Table& table) { ASSERT_TRUE(table.Open(path_, OpenMode::kShared, Access::kReadWrite)); }

  std::string Field(Table& table, uint32_t recno, const char* name) {
    table.GoTo(recno);
    int p = table.FieldPosition(name);
    if (table.format().field(p).desc.type == FieldType::kMemo) return table.FieldMemo(p);
    std::string text(table.FieldText(p));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TempDir dir_;
  std::string path_;
  std::string journal_;
  std::string original_;
};

TEST_F(RecordMergeTest, ProposesTheFullerValuesAndJoinsTheMemos) {
  Table table;
  Open(table);
  MergePlan plan = ProposeMerge(table, {2, 3});
  EXPECT_EQ(plan.kept, 1u);  // Bob's record has more filled in
  std::string planned = PlannedRecord(table.format(), plan);
  auto field = [&](const char* name) {
    std::string text(table.format().Bytes(planned, table.FieldPosition(name)));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(field("FIRST"), "Robert");
  EXPECT_EQ(field("ADDRESS1"), "12 High Street");
  EXPECT_EQ(field("PHONE_HOME"), "0113 475 1230");
  EXPECT_EQ(field("LIST2"), "T");
  EXPECT_EQ(plan.memo, "Prefers email.\r\n\r\nMet at the fair.");
}

TEST_F(RecordMergeTest, MergeThenUndoPutsEveryRecordBackByteForByte) {
  Table table;
  Open(table);
  MergePlan plan = ProposeMerge(table, {2, 3});
  plan.choice[table.FieldPosition("ADDRESS1") - 1] = 0;  // the user clicks Robert's address
  MergeResult merged = MergeRecords(table, journal_, plan);
  ASSERT_EQ(merged.outcome, MergeOutcome::kDone);
  EXPECT_EQ(merged.recno, 3u);
  EXPECT_EQ(Field(table, 3, "FIRST"), "Robert");
  EXPECT_EQ(Field(table, 3, "ADDRESS1"), "12 High St");
  EXPECT_EQ(Field(table, 3, "MEMO"), "Prefers email.\r\n\r\nMet at the fair.");
  table.GoTo(2);
  EXPECT_TRUE(table.Deleted());
  table.GoTo(1);
  EXPECT_FALSE(table.Deleted());
  EXPECT_EQ(table.RecordCount(), 3u);  // nothing removed
  EXPECT_NE(RecordBytes(path_), original_);

  MergeResult undone = UndoMerge(table, journal_, 0);
  ASSERT_EQ(undone.outcome, MergeOutcome::kDone);
  EXPECT_EQ(undone.id, merged.id);
  EXPECT_EQ(RecordBytes(path_), original_);
  EXPECT_EQ(Field(table, 3, "MEMO"), "Prefers email.");
  EXPECT_EQ(UndoMerge(table, journal_, 0).outcome, MergeOutcome::kNotFound);

  JournalContents contents;
  ErrorRecord error;
  ASSERT_TRUE(ReadMergeJournal(journal_, &contents, &error));
  ASSERT_EQ(contents.merges.size(), 1u);
  EXPECT_TRUE(contents.merges[0].undone);
  EXPECT_FALSE(contents.merges[0].written.empty());
  EXPECT_EQ(ReadFile(journal_).rfind("# Rostelle merge journal", 0), 0u);
}

TEST_F(RecordMergeTest, ARecordAnotherProgramHoldsRefusesBeforeAnythingIsWritten) {
  Table table;
  Open(table);
  MergePlan plan = ProposeMerge(table, {2, 3});
  Table other;  // its own open file description: another program's lock
  Open(other);
  other.GoTo(3);
  ASSERT_TRUE(other.LockRecord());
  MergeResult result = MergeRecords(table, journal_, plan);
  EXPECT_EQ(result.outcome, MergeOutcome::kLocked);
  EXPECT_EQ(result.recno, 3u);
  EXPECT_EQ(RecordBytes(path_), original_);
  EXPECT_FALSE(std::filesystem::exists(journal_));

  other.UnlockRecord();
  ASSERT_EQ(MergeRecords(table, journal_, plan).outcome, MergeOutcome::kDone);
  other.GoTo(2);
  ASSERT_TRUE(other.LockRecord());
  EXPECT_EQ(UndoMerge(table, journal_, 0).outcome, MergeOutcome::kLocked);
  other.UnlockRecord();
  EXPECT_EQ(UndoMerge(table, journal_, 0).outcome, MergeOutcome::kDone);
  EXPECT_EQ(RecordBytes(path_), original_);
}

TEST_F(RecordMergeTest, ARecordChangedSinceIsNeitherMergedNorUndone) {
  Table table;
  Open(table);
  MergePlan plan = ProposeMerge(table, {2, 3});
  table.GoTo(2);
  ASSERT_TRUE(table.LockRecord());
  ASSERT_TRUE(table.PutText(table.FieldPosition("TOWN"), "Leeds"));
  EXPECT_EQ(MergeRecords(table, journal_, plan).outcome, MergeOutcome::kChanged);

  plan = ProposeMerge(table, {2, 3});
  ASSERT_EQ(MergeRecords(table, journal_, plan).outcome, MergeOutcome::kDone);
  table.GoTo(3);
  ASSERT_TRUE(table.LockRecord());
  ASSERT_TRUE(table.PutText(table.FieldPosition("TOWN"), "York"));
  MergeResult undo = UndoMerge(table, journal_, 0);
  EXPECT_EQ(undo.outcome, MergeOutcome::kChanged);
  EXPECT_EQ(undo.recno, 3u);
}

// Saving the kept record in the form gives its empty date the day's date: Undo Merge still
// puts every record back as it was, the empty dates included.
TEST_F(RecordMergeTest, ADateGivenToTheKeptRecordSinceStillLetsTheMergeBeUndone) {
  Table table;
  Open(table);
  ASSERT_EQ(MergeRecords(table, journal_, ProposeMerge(table, {2, 3})).outcome,
            MergeOutcome::kDone);
  table.GoTo(3);
  ASSERT_TRUE(table.LockRecord());
  ASSERT_TRUE(table.PutDate(table.FieldPosition("DATE"), Date{2027, 1, 5}));
  table.UnlockRecord();
  ASSERT_EQ(UndoMerge(table, journal_, 0).outcome, MergeOutcome::kDone);
  EXPECT_EQ(RecordBytes(path_), original_);

  // A date the merge did write is the user's, like any other field.
  table.GoTo(3);
  ASSERT_TRUE(table.LockRecord());
  ASSERT_TRUE(table.PutDate(table.FieldPosition("DATE"), Date{2027, 1, 4}));
  table.UnlockRecord();
  ASSERT_EQ(MergeRecords(table, journal_, ProposeMerge(table, {2, 3})).outcome,
            MergeOutcome::kDone);
  table.GoTo(3);
  ASSERT_TRUE(table.LockRecord());
  ASSERT_TRUE(table.PutDate(table.FieldPosition("DATE"), Date{2027, 1, 5}));
  table.UnlockRecord();
  EXPECT_EQ(UndoMerge(table, journal_, 0).outcome, MergeOutcome::kChanged);
}

TEST_F(RecordMergeTest, APackedTableCannotBeUndoneAndIsLeftAsItIs) {
  {
    Table table;
    Open(table);
    ASSERT_EQ(MergeRecords(table, journal_, ProposeMerge(table, {2, 3})).outcome,
              MergeOutcome::kDone);
  }
  Table table;
  ASSERT_TRUE(table.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
  ASSERT_TRUE(RemoveDeleted(table));
  ASSERT_EQ(table.RecordCount(), 2u);
  std::string packed = RecordBytes(path_);
  MergeResult undo = UndoMerge(table, journal_, 0);
  EXPECT_EQ(undo.outcome, MergeOutcome::kChanged);
  EXPECT_EQ(RecordBytes(path_), packed);
}

TEST_F(RecordMergeTest, NotDuplicatesAreRememberedInTheJournal) {
  Table table;
  Open(table);
  MergePlan plan = ProposeMerge(table, {2, 3});
  ErrorRecord error;
  ASSERT_TRUE(RememberNotDuplicates(table.format(), plan.stored, journal_, &error));
  JournalContents contents;
  ASSERT_TRUE(ReadMergeJournal(journal_, &contents, &error));
  EXPECT_EQ(contents.not_duplicates.size(), 1u);
  EXPECT_TRUE(FindDuplicates(table, kDefaultDuplicateThreshold, contents.not_duplicates, nullptr)
                  .empty());
  EXPECT_FALSE(FindDuplicates(table, kDefaultDuplicateThreshold, {}, nullptr).empty());
}

TEST_F(RecordMergeTest, TheJournalSkipsACutLineAndFollowsNoLink) {
  ErrorRecord error;
  ASSERT_TRUE(AppendMergeJournal(journal_, [](const JournalContents&) {
    return NotDuplicatesEntry(1, 2);
  }, &error));
  {
    std::ofstream cut(journal_, std::ios::app | std::ios::binary);
    cut << "N 00000000000000";  // a write a kill cut short
  }
  ASSERT_TRUE(AppendMergeJournal(journal_, [](const JournalContents&) {
    return NotDuplicatesEntry(3, 4);
  }, &error));
  JournalContents contents;
  ASSERT_TRUE(ReadMergeJournal(journal_, &contents, &error));
  EXPECT_EQ(contents.not_duplicates.size(), 2u);
  {
    std::ofstream flipped(journal_, std::ios::app | std::ios::binary);
    flipped << "N 0000000000000005 0000000000000006 00000000\n";  // wrong CRC
  }
  ASSERT_TRUE(ReadMergeJournal(journal_, &contents, &error));
  EXPECT_EQ(contents.not_duplicates.size(), 2u);

  std::string target = dir_.path() + "/elsewhere";
  std::string link = dir_.path() + "/linked.mrj";
  std::ofstream(target).put('x');
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(AppendMergeJournal(link, [](const JournalContents&) {
    return NotDuplicatesEntry(1, 2);
  }, &error));
  EXPECT_FALSE(ReadMergeJournal(link, &contents, &error));
  EXPECT_EQ(ReadFile(target), "x");
}

// Runs `step` in a child that kills itself at its k-th write; true when it ran to its end.
bool RunKilledAt(int64_t k, const std::function<void()>& step) {
  pid_t pid = ::fork();
  if (pid == 0) {
    SetKillAtWrite(k);
    step();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(RecordMergeTest, AKillAtAnyWriteOfAMergeOrAnUndoLosesNothing) {
  std::string table_bytes = ReadFile(path_);
  std::string memo_path = FindCompanion(path_, ".dbt");
  std::string memo_bytes = ReadFile(memo_path);
  auto reset = [&] {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << table_bytes;
    std::ofstream(memo_path, std::ios::binary | std::ios::trunc) << memo_bytes;
    std::filesystem::remove(journal_);
  };
  auto merge = [&] {
    Table table;
    if (!table.Open(path_, OpenMode::kShared, Access::kReadWrite)) ::_exit(3);
    if (MergeRecords(table, journal_, ProposeMerge(table, {2, 3})).outcome != MergeOutcome::kDone) ::_exit(4);
  };
  auto undo = [&] {
    Table table;
    if (!table.Open(path_, OpenMode::kShared, Access::kReadWrite)) ::_exit(3);
    if (UndoMerge(table, journal_, 0).outcome != MergeOutcome::kDone) ::_exit(4);
  };
  merge();
  std::string merged = RecordBytes(path_);
  reset();
  std::string start = RecordBytes(path_);
  int kills = 0;
  for (int64_t k = 1;; ++k) {
    reset();
    bool finished = RunKilledAt(k, merge);
    std::string now = RecordBytes(path_);
    Table table;
    Open(table);  // readable whole
    ASSERT_EQ(table.RecordCount(), 3u) << "merge killed at write " << k;
    if (finished) {
      EXPECT_EQ(now, merged);
      break;
    }
    ++kills;
    // Whatever was written, Undo Merge (or nothing to undo) leaves the records as they were.
    MergeResult undone = UndoMerge(table, journal_, 0);
    ASSERT_TRUE(undone.outcome == MergeOutcome::kDone || undone.outcome == MergeOutcome::kNotFound)
        << "merge killed at write " << k;
    EXPECT_EQ(RecordBytes(path_), start) << "merge killed at write " << k;
  }
  EXPECT_GE(kills, 5);  // the begin entry, the mark, the memo, the kept record, the end entry
  // The undo of a finished merge, killed at each write, then run again.
  for (int64_t k = 1;; ++k) {
    reset();
    merge();
    bool finished = RunKilledAt(k, undo);
    if (!finished) {
      Table table;
      Open(table);
      ASSERT_EQ(UndoMerge(table, journal_, 0).outcome, MergeOutcome::kDone)
          << "undo killed at write " << k;
    }
    EXPECT_EQ(RecordBytes(path_), start) << "undo killed at write " << k;
    if (finished) break;
  }
}

}  // namespace
}  // namespace rostelle
