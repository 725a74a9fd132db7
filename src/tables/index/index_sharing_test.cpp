// Several handles and processes on one index file: changes become visible through the change
// counter, the lock keeps writers out of a read scope (a lock in the file's lock region, and
// byte 0 on a local disk, where earlier copies lock), and a writer that is killed or whose
// writes fail leaves a whole tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tables/index/index_test_util.h"
#include "tables/lock_region.h"

namespace rostelle {
namespace {

using index_test::EntrySource;
using index_test::ErrorCatcher;
using index_test::ExpectSameEntries;
using index_test::Model;
using index_test::TempDir;

constexpr int kKeyLength = 16;

// Runs `body` in a child process with its own handles; returns the child's pid.
pid_t Spawn(const std::function<bool()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class IndexSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("s.x02");
    EntrySource source(kKeyLength, 3, 50);
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 2000; ++i) entries.push_back(source.Entry());
    model_ = Model(entries.begin(), entries.end());
    ASSERT_TRUE(BuildIndex(path_, kKeyLength, "upper(LAST)", std::move(entries)));
  }
  // Inserts `count` entries from `seed` through its own handle; adds them to *model if given.
  bool InsertFrom(uint32_t seed, int count, Model* model) {
    IndexFile index;
    if (!index.Open(path_)) return false;
    EntrySource source(kKeyLength, seed, 50);
    for (int i = 0; i < count; ++i) {
      IndexEntry e = source.Entry();
      if (!index.Insert(e.key, e.recno)) return false;
      if (model) model->insert(e);
    }
    return true;
  }

  TempDir dir_;
  std::string path_;
  Model model_;
};

TEST_F(IndexSharingTest, SecondHandleSeesInsertionsAndErasures) {
  IndexFile first, second;
  ASSERT_TRUE(first.Open(path_));
  ASSERT_TRUE(second.Open(path_));
  ExpectSameEntries(&second, model_, "before");  // fills the second handle's cache
  EntrySource source(kKeyLength, 11, 50);
  for (int i = 0; i < 300; ++i) {
    IndexEntry e = source.Entry();
    ASSERT_TRUE(first.Insert(e.key, e.recno));
    model_.insert(e);
  }
  auto victim = std::next(model_.begin(), 700);
  ASSERT_TRUE(first.Erase(victim->key, victim->recno));
  model_.erase(victim);
  ExpectSameEntries(&second, model_, "after");
  EXPECT_TRUE(second.Verify());
}

TEST_F(IndexSharingTest, CursorOfOneHandleSurvivesChangesThroughAnother) {
  IndexFile reader, writer;
  ASSERT_TRUE(reader.Open(path_, IndexOpenMode::kReadOnly));
  ASSERT_TRUE(writer.Open(path_));
  IndexCursor cursor(&reader);
  ASSERT_TRUE(cursor.GoToOrdinal(1000));
  IndexEntry here{cursor.key(), cursor.recno()};
  IndexEntry next = *std::next(model_.find(here));
  ASSERT_TRUE(writer.Insert(std::string(kKeyLength, ' '), 60001));  // sorts first
  EXPECT_EQ(cursor.Ordinal(), 1001u);
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.key(), next.key);
  EXPECT_EQ(cursor.recno(), next.recno);
}

TEST_F(IndexSharingTest, AnotherProcessesInsertionsAreSeen) {
  IndexFile index;
  ASSERT_TRUE(index.Open(path_));
  ExpectSameEntries(&index, model_, "before");
  Model expected = model_;
  EntrySource source(kKeyLength, 21, 50);
  for (int i = 0; i < 500; ++i) expected.insert(source.Entry());
  pid_t child = Spawn([&] { return InsertFrom(21, 500, nullptr); });
  ASSERT_EQ(WaitFor(child), 0);
  ExpectSameEntries(&index, expected, "after the child");
}

// A read scope takes no lock while the file is as it last saw it: a writer in another process
// goes on at once, and the reader keeps the entries it saw until its scope ends.
TEST_F(IndexSharingTest, AReadScopeNeverHoldsAWriterUp) {
  IndexFile index;
  ASSERT_TRUE(index.Open(path_, IndexOpenMode::kReadOnly));
  {
    IndexFile::ReadScope scope(&index);
    pid_t child = Spawn([&] { return InsertFrom(21, 1, nullptr); });
    ASSERT_EQ(WaitFor(child), 0) << "the writer finished while the reader's scope was open";
    EXPECT_EQ(index.size(), model_.size()) << "the reader's view stays as it was";
  }
  EXPECT_EQ(index.size(), model_.size() + 1);
}

// Whenever a writer is killed, the file holds the entries of its completed inserts.
TEST_F(IndexSharingTest, KilledWriterLeavesAWholeTree) {
  const int delays_ms[] = {1, 7, 20, 45};
  Model model = model_;
  uint32_t seed = 100;
  for (int delay : delays_ms) {
    pid_t child = Spawn([&] { return InsertFrom(seed, 1000000, nullptr); });
    ::usleep(useconds_t(delay) * 1000);
    ::kill(child, SIGKILL);
    WaitFor(child);
    IndexFile index;
    ASSERT_TRUE(index.Open(path_)) << delay;
    ASSERT_TRUE(index.Verify()) << delay;
    // Replay the child's entries until the model is as large as the file.
    EntrySource replay(kKeyLength, seed, 50);
    for (int i = 0; i < 1000000 && model.size() < index.size(); ++i) model.insert(replay.Entry());
    ExpectSameEntries(&index, model, "killed after " + std::to_string(delay) + " ms");
    ++seed;
  }
}

// The disk fills up in the middle of the changes: the failing insert is reported, every
// insert reported as done is in the file, and the file is whole.
TEST_F(IndexSharingTest, FailingWritesKeepWhatWasDone) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const rlim_t limit = rlim_t(std::filesystem::file_size(path_)) + 12 * kPageSize;
  pid_t child = Spawn([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    index_test::ErrorCatcher errors;
    IndexFile index;
    if (!index.Open(path_)) return false;
    EntrySource source(kKeyLength, 77, 50);
    uint32_t done = 0;
    for (; done < 200000; ++done) {
      IndexEntry e = source.Entry();
      if (!index.Insert(e.key, e.recno)) break;
    }
    bool reported = errors.records().size() == 1 && errors.records()[0].gen_code == kEgWrite;
    return ::write(pipe_fds[1], &done, sizeof done) == sizeof done && reported;
  });
  ::close(pipe_fds[1]);
  uint32_t done = 0;
  ASSERT_EQ(::read(pipe_fds[0], &done, sizeof done), ssize_t(sizeof done));
  ::close(pipe_fds[0]);
  ASSERT_EQ(WaitFor(child), 0) << "the failing write was not reported once";
  ASSERT_GT(done, 0u);
  ASSERT_LT(done, 200000u);
  EntrySource replay(kKeyLength, 77, 50);
  for (uint32_t i = 0; i < done; ++i) model_.insert(replay.Entry());
  IndexFile index;
  ASSERT_TRUE(index.Open(path_));
  EXPECT_TRUE(index.Verify());
  ExpectSameEntries(&index, model_, "after the disk filled up");
  // With room again the file takes changes as before.
  IndexEntry next = replay.Entry();
  ASSERT_TRUE(index.Insert(next.key, next.recno));
  model_.insert(next);
  EXPECT_TRUE(index.Verify());
  ExpectSameEntries(&index, model_, "after one more insert");
}


// Something else holds the lock on the file: a change waits only the (shortened) time, then
// fails with a retryable record; answering "retry" once the holder is gone succeeds.
TEST_F(IndexSharingTest, ALockHeldElsewhereFailsRetryablyInsteadOfHanging) {
  SetIndexLockTimeoutForTesting(std::chrono::milliseconds(100));
  struct Holder {
    const char* name;
    std::function<void()> take;
    std::function<void()> release;
  };
  IndexFile other;
  ASSERT_TRUE(other.Open(path_));
  std::unique_ptr<IndexFile::WriteScope> write_scope;
  std::unique_ptr<IndexFile::ReadScope> read_scope;
  pid_t child = -1;
  Holder holders[] = {
      {"a write scope of another handle",
       [&] { write_scope = std::make_unique<IndexFile::WriteScope>(&other); },
       [&] { write_scope.reset(); }},
      {"a read scope of another handle",
       [&] { read_scope = std::make_unique<IndexFile::ReadScope>(&other); },
       [&] { read_scope.reset(); }},
      {"another process",
       [&] {
         int ready[2];
         ASSERT_EQ(::pipe(ready), 0);
         child = ::fork();
         if (child == 0) {
           IndexFile index;
           index.Open(path_);
           IndexFile::WriteScope scope(&index);
           char c = scope.held() ? 'y' : 'n';
           if (::write(ready[1], &c, 1) != 1) ::_exit(1);
           ::pause();
           ::_exit(0);
         }
         char c = 0;
         ASSERT_EQ(::read(ready[0], &c, 1), 1);
         ASSERT_EQ(c, 'y');
         ::close(ready[0]);
         ::close(ready[1]);
       },
       [&] {
         ::kill(child, SIGKILL);
         WaitFor(child);
       }},
  };
  IndexFile index;
  ASSERT_TRUE(index.Open(path_));
  for (Holder& h : holders) {
    h.take();
    {
      ErrorCatcher errors;
      EXPECT_FALSE(index.Insert(std::string(kKeyLength, 'L'), 1)) << h.name;
      ASSERT_EQ(errors.records().size(), 1u) << h.name;
      const ErrorRecord& r = errors.records()[0];
      EXPECT_EQ(r.gen_code, kEgShared) << h.name;
      EXPECT_EQ(r.sub_code, kIdxLock) << h.name;
      EXPECT_TRUE(r.can_retry) << h.name;
      EXPECT_EQ(r.description, "Index is locked by another program") << h.name;
      IndexFile::WriteScope scope(&index);
      EXPECT_FALSE(scope.held()) << h.name;
      EXPECT_FALSE(index.MarkOutOfStep()) << h.name;
      EXPECT_EQ(errors.records().size(), 2u) << h.name << ": MarkOutOfStep reported";
    }
    int tries = 0;
    ScopedErrorHandler retry([&](const ErrorRecord& record) {
      tries = record.tries;
      h.release();
      return record.can_retry ? ErrorAction::kRetry : ErrorAction::kDefault;
    });
    EXPECT_TRUE(index.Insert(std::string(kKeyLength, 'L'), 1)) << h.name;
    EXPECT_EQ(tries, 1) << h.name;
    model_.insert({std::string(kKeyLength, 'L'), 1});
  }
  SetIndexLockTimeoutForTesting(std::chrono::milliseconds(5000));
  ExpectSameEntries(&index, model_, "after the holders let go");
}

// What another program finds locked while a write scope holds the index: the lock in the region,
// and byte 0 only on a local disk (on a share, a lock there would stop other clients' reads).
TEST_F(IndexSharingTest, AWriteScopeLocksTheRegionAndByteZeroOnlyOnALocalDisk) {
  IndexFile index;
  ASSERT_TRUE(index.Open(path_));
  const int probe = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  const bool local = !OnNetworkFileSystem(probe);
  auto held = [&](uint64_t start, uint64_t length) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(start);
    lock.l_len = static_cast<off_t>(length);
    EXPECT_EQ(::fcntl(probe, F_OFD_GETLK, &lock), 0);
    return lock.l_type;
  };
  {
    IndexFile::WriteScope write(&index);
    ASSERT_TRUE(write.held());
    EXPECT_EQ(held(kIndexLockOffset, 1), F_WRLCK);
    EXPECT_EQ(held(0, 1), local ? F_WRLCK : F_UNLCK);
    EXPECT_EQ(held(1, kIndexLockOffset - 1), F_UNLCK) << "nothing else of the file";
  }
  EXPECT_EQ(held(0, 0), F_UNLCK) << "all let go";
  ::close(probe);
}

// Changes, reads and nested scopes share one exclusive lock; another handle sees none of it
// until the scope ends, and then all of it.
TEST_F(IndexSharingTest, AWriteScopeHoldsOneLockForManyChanges) {
  SetIndexLockTimeoutForTesting(std::chrono::milliseconds(50));
  IndexFile index, other;
  ASSERT_TRUE(index.Open(path_));
  ASSERT_TRUE(other.Open(path_, IndexOpenMode::kReadOnly));
  {
    IndexFile::WriteScope scope(&index);
    ASSERT_TRUE(scope.held());
    EntrySource source(kKeyLength, 44, 50);
    for (int i = 0; i < 100; ++i) {
      IndexEntry e = source.Entry();
      ASSERT_TRUE(index.Insert(e.key, e.recno));
      model_.insert(e);
    }
    {
      IndexFile::WriteScope inner(&index);
      ASSERT_TRUE(inner.held());
      auto victim = std::next(model_.begin(), 50);
      ASSERT_TRUE(index.Replace(victim->key, std::string(kKeyLength, 'R'), victim->recno));
      model_.insert({std::string(kKeyLength, 'R'), victim->recno});
      model_.erase(victim);
      ASSERT_TRUE(index.SetCovered({5, 6, 7}));
    }
    {
      IndexFile::ReadScope reads(&index);
      EXPECT_TRUE(reads.held());
      ExpectSameEntries(&index, model_, "inside the scope");
    }
    EXPECT_TRUE(index.Verify());
    ErrorCatcher errors;
    EXPECT_EQ(other.size(), 0u) << "the other handle got past the exclusive lock";
    ASSERT_EQ(errors.records().size(), 1u);
    EXPECT_EQ(errors.records()[0].sub_code, kIdxLock);
  }
  SetIndexLockTimeoutForTesting(std::chrono::milliseconds(5000));
  ExpectSameEntries(&other, model_, "after the scope");
  EXPECT_EQ(other.covered(), (TableStamp{5, 6, 7}));
  // A write scope cannot start inside a read scope of the same handle.
  IndexFile::ReadScope reads(&index);
  ErrorCatcher errors;
  IndexFile::WriteScope scope(&index);
  EXPECT_FALSE(scope.held());
  ASSERT_EQ(errors.records().size(), 1u);
  EXPECT_EQ(errors.records()[0].gen_code, kEgShared);
}

// Inserts in a write scope, killed at each write: every insert that committed is there.
TEST_F(IndexSharingTest, AWriteScopeKilledAtAnyWriteLeavesAWholeTree) {
  IndexFile probe;
  ASSERT_TRUE(probe.Open(path_));
  ASSERT_TRUE(probe.Verify());
  probe.Close();
  const std::string original = [&] {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  bool completed = false;
  for (int k = 1; !completed && k < 400; ++k) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << original;
    pid_t child = Spawn([&] {
      IndexFile index;
      if (!index.Open(path_)) return false;
      IndexFile::WriteScope scope(&index);
      EntrySource source(kKeyLength, 55, 50);
      SetIndexKillAtWriteForTesting(k);
      for (int i = 0; i < 15; ++i) {
        IndexEntry e = source.Entry();
        if (!index.Insert(e.key, e.recno)) return false;
      }
      return index.SetCovered({15, 1, 1});
    });
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << k;
    IndexFile index;
    ASSERT_TRUE(index.Open(path_)) << k;
    ASSERT_TRUE(index.Verify()) << k;
    Model model = model_;
    EntrySource replay(kKeyLength, 55, 50);
    for (int i = 0; i < 15 && model.size() < index.size(); ++i) model.insert(replay.Entry());
    ExpectSameEntries(&index, model, "killed at write " + std::to_string(k));
    EXPECT_EQ(index.covered() == (TableStamp{15, 1, 1}), completed) << k;
  }
  EXPECT_TRUE(completed);
}

// The coverage stamp: set through one handle, seen through another and by another process;
// kept by changes; cleared by MarkOutOfStep.
TEST_F(IndexSharingTest, CoverageStampIsSharedAndCanBeCleared) {
  IndexFile first, second;
  ASSERT_TRUE(first.Open(path_));
  ASSERT_TRUE(second.Open(path_, IndexOpenMode::kReadOnly));
  EXPECT_EQ(second.covered(), TableStamp());
  ExpectSameEntries(&second, model_, "before");
  const TableStamp stamp{2000, 123456, 1766584297000000001ll};
  ASSERT_TRUE(first.SetCovered(stamp));
  EXPECT_EQ(second.covered(), stamp);
  ExpectSameEntries(&second, model_, "after the stamp");
  ASSERT_TRUE(first.Insert(std::string(kKeyLength, 'S'), 3));
  model_.insert({std::string(kKeyLength, 'S'), 3});
  EXPECT_EQ(second.covered(), stamp);
  pid_t child = Spawn([&] {
    IndexFile index;
    return index.Open(path_) && index.covered() == stamp && index.MarkOutOfStep();
  });
  ASSERT_EQ(WaitFor(child), 0);
  EXPECT_EQ(second.covered(), TableStamp());
  ASSERT_TRUE(first.SetCovered(stamp));
  ASSERT_TRUE(first.MarkOutOfStep());
  EXPECT_TRUE(first.MarkOutOfStep());  // already out of step
  EXPECT_EQ(second.covered(), TableStamp());
  ExpectSameEntries(&second, model_, "after");
  // Read-only and closed handles cannot mark, and say nothing.
  ErrorCatcher errors;
  EXPECT_FALSE(second.MarkOutOfStep());
  IndexFile closed;
  EXPECT_FALSE(closed.MarkOutOfStep());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(closed.covered(), TableStamp());
  EXPECT_EQ(errors.records().size(), 1u);
}

}  // namespace
}  // namespace rostelle
