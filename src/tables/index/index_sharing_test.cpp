// Several handles and processes on one index file: changes become visible through the change
// counter, the lock keeps writers out of a read scope, and a writer that is killed or whose
// writes fail leaves a whole tree.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tables/index/index_test_util.h"

namespace rostelle {
namespace {

using index_test::EntrySource;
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

// A read scope holds the shared lock: a writer in another process waits until it ends.
TEST_F(IndexSharingTest, WriterWaitsForAReadScope) {
  IndexFile index;
  ASSERT_TRUE(index.Open(path_, IndexOpenMode::kReadOnly));
  pid_t child;
  {
    IndexFile::ReadScope scope(&index);
    child = Spawn([&] { return InsertFrom(21, 1, nullptr); });
    ::usleep(200 * 1000);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the writer did not wait";
    EXPECT_EQ(index.size(), model_.size());
  }
  ASSERT_EQ(WaitFor(child), 0);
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

}  // namespace
}  // namespace rostelle
