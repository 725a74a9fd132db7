// The two slots on one table, and two processes on one table: record locks, exclusive and
// shared opens, fresh reads of the other's changes, and a writer killed while appending.
#include "tables/table_layer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

// Puts two Tables on one small table file, through the slots of a TableLayer or from a forked
// child, and checks how their locks, opens and appends affect each other. The fixture leaves a
// file of three named records on disk, and each test opens it in the modes it needs. Tests with a
// second process start it with Spawn and collect it with Wait, keeping the two in step by pipes or
// by polling the record count. Calls by field number use 1 for NAME and 2 for the memo NOTE.
const FieldList kFields = {{"NAME", FieldType::kCharacter, 12, 0},
                           {"NOTE", FieldType::kMemo, 10, 0}};

class TableLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("shared.dbf");
    ASSERT_TRUE(Table::Create(path_, kFields));
    // This Table is local so that it is gone before the test body starts and its open cannot stand
    // in the way of an exclusive one.
    Table t;
    ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadWrite));
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(t.AppendBlank());
      ASSERT_TRUE(t.PutText(1, "N" + std::to_string(i)));
    }
  }
  void TearDown() override { layer_.CloseAll(); }
  // The slot stays selected afterwards, so a layer_.Open that follows opens this slot. The
  // reference points into the layer's own array and stays good while the other slot is selected,
  // opened or closed.
  Table& Slot(const char* name) {
    layer_.Select(name);
    return layer_.table();
  }

  testing::TempDir dir_;
  std::string path_;
  TableLayer layer_;
};

TEST_F(TableLayerTest, SlotsAreSelectedByName) {
  EXPECT_EQ(layer_.selected(), 1);
  EXPECT_TRUE(layer_.Select("2"));
  EXPECT_EQ(layer_.selected(), 2);
  // With no error handler installed the error arrives as a TableError, so Select does not get as
  // far as returning false.
  try {
    layer_.Select("3");
    ADD_FAILURE() << "slot 3 selected";
  } catch (const TableError& e) {
    EXPECT_EQ(e.record().gen_code, kEgBadAlias);
  }
  EXPECT_EQ(layer_.selected(), 2);
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_TRUE(layer_.slot(2).is_open());
  EXPECT_FALSE(layer_.slot(1).is_open());
  layer_.CloseAll();
  EXPECT_EQ(layer_.selected(), 1);
  EXPECT_FALSE(layer_.slot(2).is_open());
}

TEST_F(TableLayerTest, RecordLocksConflictBetweenSlots) {
  Table& one = Slot("1");
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  Table& two = Slot("2");
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  one.GoTo(1);
  two.GoTo(1);
  EXPECT_TRUE(one.LockRecord());
  EXPECT_FALSE(two.LockRecord()) << "record 1 is held by slot 1";
  // A refused lock is a plain false, but a write to a record that another Table has locked throws.
  EXPECT_THROW(two.PutText(1, "stolen"), TableError);
  two.GoTo(2);
  EXPECT_TRUE(two.LockRecord());
  one.GoTo(2);
  EXPECT_FALSE(one.LockRecord());
  two.GoTo(3);
  // Slot 1 still stands on record 2, which it was refused above. Locking record 3 makes slot 2
  // give up record 2, so slot 1's second try succeeds.
  EXPECT_TRUE(two.LockRecord()) << "a new lock releases record 2";
  EXPECT_TRUE(one.LockRecord());
  ASSERT_TRUE(one.PutText(1, "changed"));
  two.GoTo(2);
  EXPECT_EQ(two.FieldText(1).substr(0, 7), "changed") << "the other slot reads fresh bytes";
}

TEST_F(TableLayerTest, AppendsOfOneSlotAreSeenByTheOther) {
  Table& one = Slot("1");
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  Table& two = Slot("2");
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  // Slot 2 stands on record 3, the last one, before the append, so the Skip below has to notice a
  // record that was not there when it was positioned.
  two.GoBottom();
  EXPECT_EQ(two.RecordNumber(), 3u);
  ASSERT_TRUE(one.AppendBlank());
  ASSERT_TRUE(one.PutText(1, "N4"));
  ASSERT_TRUE(one.PutMemo(2, "fresh memo"));
  EXPECT_EQ(two.RecordCount(), 4u);
  two.Skip();
  EXPECT_EQ(two.RecordNumber(), 4u) << "a skip past the known end sees the append";
  EXPECT_EQ(two.FieldText(1).substr(0, 2), "N4");
  EXPECT_EQ(two.FieldMemo(2), "fresh memo");
  EXPECT_TRUE(layer_.CommitAll());
}

TEST_F(TableLayerTest, ExclusiveAndSharedOpensExcludeEachOther) {
  std::vector<ErrorRecord> errors;
  // Answering kDefault makes a refused open return false instead of throwing, so the test can look
  // at both the record and the sharing flag.
  ScopedErrorHandler handler([&](const ErrorRecord& e) {
    errors.push_back(e);
    return ErrorAction::kDefault;
  });
  Slot("1");
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  Slot("2");
  EXPECT_FALSE(layer_.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
  EXPECT_TRUE(layer_.open_failed_for_sharing());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].gen_code, kEgOpen);
  EXPECT_EQ(errors[0].os_code, kOsSharingViolation);
  EXPECT_TRUE(errors[0].can_default);
  // Slot 2 is still selected after the refusal, and a successful open there must clear the flag
  // the failed one set.
  EXPECT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_FALSE(layer_.open_failed_for_sharing());
  layer_.CloseAll();
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
  // CloseAll went back to slot 1, so that is the slot holding the exclusive open.
  Slot("2");
  EXPECT_FALSE(layer_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_TRUE(layer_.open_failed_for_sharing());
}

// A child process that runs `body` and then exits; its exit status tells what it saw.
pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // 99 is what remains if body throws, apart from the small codes the bodies return. The child
    // leaves by _exit, so it runs no exit handlers and does not flush output buffers inherited
    // from the parent.
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  return pid;
}

// Returns -1 for a child ended by a signal, which no exit status (0 to 255) can equal.
int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TableLayerTest, LocksHoldBetweenProcesses) {
  // A byte on ready tells the parent that the child holds record 2; a byte on done lets the child
  // exit, so the lock is held through the checks in between. The child's codes 1 to 4 name the
  // step that failed.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = Spawn([&] {
    Table t;
    if (!t.Open(path_, OpenMode::kShared, Access::kReadWrite)) return 1;
    t.GoTo(2);
    if (!t.LockRecord()) return 2;
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) return 3;
    if (::read(done[0], &c, 1) != 1) return 4;
    return 0;
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  Table& mine = Slot("1");
  ASSERT_TRUE(layer_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  mine.GoTo(2);
  EXPECT_FALSE(mine.LockRecord()) << "the other process holds record 2";
  mine.GoTo(1);
  EXPECT_TRUE(mine.LockRecord());
  Slot("2");
  {
    ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
    EXPECT_FALSE(layer_.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
  }
  EXPECT_TRUE(layer_.open_failed_for_sharing());
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  // The child has to be gone before record 2 is tried again, since its lock ends with it.
  EXPECT_EQ(Wait(child), 0);
  mine.GoTo(2);
  EXPECT_TRUE(mine.LockRecord()) << "the lock went with the process";
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST_F(TableLayerTest, WriterKilledWhileAppendingLeavesWholeRecords) {
  pid_t child = Spawn([&] {
    Table t;
    if (!t.Open(path_, OpenMode::kShared, Access::kReadWrite)) return 1;
    // The loop has no end, so the kill can fall between any two of these calls: after the append,
    // the name or the memo.
    for (int i = 0;; ++i) {
      t.AppendBlank();
      std::string n = std::to_string(t.RecordNumber());
      t.PutText(1, "N" + n);
      t.PutMemo(2, "memo " + n);
    }
  });
  Table watch;
  ASSERT_TRUE(watch.Open(path_, OpenMode::kShared, Access::kReadOnly));
  int status = 0;
  // Polls at intervals of at least 1 ms, up to 30000 times, until 200 records show that the writer
  // is well under way.
  for (int waited = 0; watch.RecordCount() < 200 && waited < 30000; ++waited) {
    // With WNOHANG, 0 means the child is still running.
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the writer stopped on its own";
    ::usleep(1000);
  }
  ::kill(child, SIGKILL);
  // Reaping the child makes sure it has stopped writing before the file is opened again.
  Wait(child);
  watch.Close();

  Table t;
  ASSERT_TRUE(t.Open(path_, OpenMode::kShared, Access::kReadWrite));
  uint32_t count = t.RecordCount();
  EXPECT_GE(count, 200u);
  // The header takes 32 bytes, 32 for each of the two fields and 1 terminator, 97 in all. A record
  // takes 1 + 12 + 10 = 23, so 200 records need at least 4697 bytes.
  EXPECT_GE(std::filesystem::file_size(path_), 32u * 3 + 1 + count * 23u);
  for (t.GoTop(); !t.eof(); t.Skip()) {
    std::string n = std::to_string(t.RecordNumber());
    std::string name(t.FieldText(1));
    std::string memo = t.FieldMemo(2);
    bool last = t.RecordNumber() == count;
    // Records 1 to 3 come from SetUp and have no memo.
    if (t.RecordNumber() <= 3) continue;
    // The blank after the number keeps "N20" from matching "N200". Only the last record may be
    // unnamed, because the writer names each record before it appends the next.
    EXPECT_TRUE(name.rfind("N" + n + " ", 0) == 0 || (last && name == std::string(12, ' ')))
        << "record " << n << " name " << name;
    EXPECT_TRUE(memo == "memo " + n || (last && memo.empty())) << "record " << n;
  }
  ASSERT_TRUE(t.AppendBlank()) << "the table takes appends again";
  EXPECT_EQ(t.RecordNumber(), count + 1);
}

}  // namespace
}  // namespace rostelle
