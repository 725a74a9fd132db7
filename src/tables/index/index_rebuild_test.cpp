// Rebuilding an index file in place while other handles have it open, and a rebuild killed at
// each of its writes: the file always opens and verifies, holding the old entries or the new.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tables/index/index_test_util.h"

namespace rostelle {
namespace {

using index_test::EntrySource;
using index_test::ErrorCatcher;
using index_test::ExpectSameEntries;
using index_test::Model;
using index_test::TempDir;

std::vector<IndexEntry> RandomEntries(int key_length, uint32_t seed, int count) {
  EntrySource source(key_length, seed, 300);
  std::vector<IndexEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back(source.Entry());
  return entries;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ino_t InodeOf(const std::string& path) {
  struct stat st = {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

class IndexRebuildTest : public ::testing::Test {
 protected:
  // An index of `count` entries that has seen changes: a free list, both header slots in use.
  void MakeUsedFile(int key_length, int count) {
    path_ = dir_.File("r.x01");
    std::vector<IndexEntry> entries = RandomEntries(key_length, 1, count);
    old_ = Model(entries.begin(), entries.end());
    ASSERT_TRUE(BuildIndex(path_, key_length, "upper(OLD)", std::move(entries)));
    IndexFile index;
    ASSERT_TRUE(index.Open(path_));
    EntrySource source(key_length, 2, 300);
    for (int i = 0; i < 200; ++i) {
      IndexEntry e = source.Entry();
      ASSERT_TRUE(index.Insert(e.key, e.recno));
      old_.insert(e);
    }
    for (int i = 0; i < 100 && !old_.empty(); ++i) {
      auto it = std::next(old_.begin(), source.Below(uint32_t(old_.size())));
      ASSERT_TRUE(index.Erase(it->key, it->recno));
      old_.erase(it);
    }
  }

  TempDir dir_;
  std::string path_;
  Model old_;
};

// Other handles keep the file open across the rebuild and see the new tree and key; the file
// is the same file (not replaced) and compact afterwards.
TEST_F(IndexRebuildTest, OtherHandlesSeeTheRebuiltTree) {
  struct Case {
    const char* name;
    int key_length;
    int count;
  } cases[] = {
      {"same key, fewer entries", 16, 300},
      {"same key, many more entries", 16, 20000},
      {"longer key", 40, 3000},
      {"no entries", 16, 0},
  };
  for (const Case& c : cases) {
    MakeUsedFile(16, 3000);
    const ino_t inode = InodeOf(path_);
    IndexFile writer, reader;
    ASSERT_TRUE(writer.Open(path_));
    ASSERT_TRUE(reader.Open(path_, IndexOpenMode::kReadOnly));
    ExpectSameEntries(&reader, old_, c.name);  // fills the reader's cache

    std::vector<IndexEntry> entries = RandomEntries(c.key_length, 9, c.count);
    entries.insert(entries.end(), entries.begin(), entries.begin() + c.count / 10);  // repeats
    Model fresh(entries.begin(), entries.end());
    ErrorCatcher errors;
    const TableStamp stamp{uint32_t(c.count), 4096, 77};
    ASSERT_TRUE(writer.Rebuild(c.key_length, "upper(NEW)", KeyType::kText, std::move(entries),
                               stamp))
        << c.name;
    EXPECT_TRUE(errors.empty()) << c.name;

    ExpectSameEntries(&reader, fresh, c.name);  // its next reads see the new tree and key
    EXPECT_EQ(reader.key_length(), c.key_length) << c.name;
    EXPECT_EQ(reader.key_text(), "upper(NEW)") << c.name;
    EXPECT_EQ(reader.covered(), stamp) << c.name;
    EXPECT_TRUE(reader.Verify()) << c.name;
    EXPECT_EQ(InodeOf(path_), inode) << c.name;

    // Compact: exactly the header page and the tree's pages, none of them free.
    // The current header is the valid slot with the higher counter.
    IndexHeader header, slot[2];
    std::string bytes = Contents(path_);
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    const bool valid[2] = {DecodeHeader(raw, &slot[0]),
                           DecodeHeader(raw + kHeaderSlotSize, &slot[1])};
    ASSERT_TRUE(valid[0] || valid[1]) << c.name;
    header = !valid[0] || (valid[1] && slot[1].counter > slot[0].counter) ? slot[1] : slot[0];
    EXPECT_EQ(bytes.size(), size_t(header.page_count) * kPageSize) << c.name;
    const int per_leaf = kPageItemSpace / (c.key_length + 4);
    const size_t leaves = (fresh.size() + per_leaf - 1) / per_leaf;
    EXPECT_LE(bytes.size(), (leaves + leaves / 20 + 2) * kPageSize) << c.name;

    // Changes go on as usual.
    std::string key(size_t(c.key_length), 'Q');
    ASSERT_TRUE(reader.Open(path_));
    ASSERT_TRUE(reader.Insert(key, 1)) << c.name;
    fresh.insert({key, 1});
    ExpectSameEntries(&writer, fresh, c.name);
  }
}

// Rebuild takes the entries in any order and with repeats, and checks what it is given.
TEST_F(IndexRebuildTest, RebuildRejectsBadInputAndKeepsTheFile) {
  MakeUsedFile(8, 500);
  IndexFile index;
  ASSERT_TRUE(index.Open(path_));
  struct Case {
    const char* name;
    int key_length;
    std::vector<IndexEntry> entries;
    int gen_code;
  } cases[] = {
      {"short key", 8, {{"AAAAAAAA", 1}, {"AAA", 2}}, kEgDataWidth},
      {"zero key length", 0, {}, kEgArg},
      {"key length too large", kMaxKeyLength + 1, {}, kEgArg},
  };
  for (Case& c : cases) {
    ErrorCatcher errors;
    EXPECT_FALSE(index.Rebuild(c.key_length, "K", KeyType::kText, std::move(c.entries), {}))
        << c.name;
    ASSERT_EQ(errors.records().size(), 1u) << c.name;
    EXPECT_EQ(errors.records()[0].gen_code, c.gen_code) << c.name;
  }
  ExpectSameEntries(&index, old_, "unchanged");
  IndexFile read_only;
  ASSERT_TRUE(read_only.Open(path_, IndexOpenMode::kReadOnly));
  ErrorCatcher errors;
  EXPECT_FALSE(read_only.Rebuild(8, "K", KeyType::kText, {}, {}));
  ASSERT_EQ(errors.records().size(), 1u);
  EXPECT_EQ(errors.records()[0].gen_code, kEgReadOnly);
}

// What the file holds after a kill: the old entries or the new ones, or for a file that was
// unusable before, still unusable or the new entries.
enum class Before { kValid, kUnusable };

void ExpectOldOrNew(const std::string& path, Before before, const Model& old_entries,
                    const Model& new_entries, const std::string& label) {
  ErrorCatcher errors;
  IndexFile index;
  IndexFile::OpenResult result = index.TryOpen(path, IndexOpenMode::kReadOnly);
  if (before == Before::kUnusable && result == IndexFile::OpenResult::kUnusable) return;
  ASSERT_EQ(result, IndexFile::OpenResult::kOpened) << label;
  ASSERT_TRUE(index.Verify()) << label;
  const Model& expected = index.key_text() == "upper(NEW)" ? new_entries : old_entries;
  ExpectSameEntries(&index, expected, label);
  EXPECT_TRUE(errors.empty()) << label;
}

// The rebuild runs in a child that is killed just before its k-th write, for every k until it
// completes.
TEST_F(IndexRebuildTest, RebuildKilledAtAnyWriteLeavesTheOldOrTheNewTree) {
  struct Case {
    const char* name;
    Before before;
    int new_count;
  } cases[] = {
      {"valid file, larger tree", Before::kValid, 40000},
      {"valid file, smaller tree", Before::kValid, 2000},
      {"unusable file", Before::kUnusable, 20000},
  };
  for (const Case& c : cases) {
    MakeUsedFile(16, 15000);
    if (c.before == Before::kUnusable) {
      std::string bytes = Contents(path_);
      for (int slot = 0; slot < 2; ++slot) bytes[size_t(slot) * kHeaderSlotSize + 8] = 1;
      std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    }
    const std::string original = Contents(path_);
    std::vector<IndexEntry> entries = RandomEntries(16, 33, c.new_count);
    const Model fresh(entries.begin(), entries.end());
    bool completed = false;
    int k = 1;
    for (; !completed && k < 200; ++k) {
      std::ofstream(path_, std::ios::binary | std::ios::trunc) << original;
      pid_t child = ::fork();
      if (child == 0) {
        ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
        IndexFile index;
        bool ok = index.OpenForRebuild(path_);
        std::vector<IndexEntry> copy = entries;
        SetIndexKillAtWriteForTesting(k);
        ok = ok && index.Rebuild(16, "upper(NEW)", KeyType::kText, std::move(copy), {1, 2, 3});
        ::_exit(ok ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      std::string label = std::string(c.name) + ", killed at write " + std::to_string(k);
      if (WIFEXITED(status)) {
        ASSERT_EQ(WEXITSTATUS(status), 0) << label;
        completed = true;
        ExpectOldOrNew(path_, Before::kValid, fresh, fresh, label);
      } else {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << label;
        ExpectOldOrNew(path_, c.before, old_, fresh, label);
      }
    }
    EXPECT_TRUE(completed) << c.name;
    EXPECT_GT(k, 4) << c.name << ": too few writes to have been killed in between";
  }
}

// A rebuild over a file that holds the same tree already (rebuilt again over unchanged
// records) writes only the new header: killed at that one write the file holds the old header,
// otherwise the new one, over the same entries.
TEST_F(IndexRebuildTest, RebuildOverTheSameTreeWritesOnlyTheHeader) {
  path_ = dir_.File("same.x01");
  std::vector<IndexEntry> entries = RandomEntries(16, 41, 30000);
  const Model model(entries.begin(), entries.end());
  ASSERT_TRUE(BuildIndex(path_, 16, "upper(OLD)", std::vector<IndexEntry>(entries)));
  const std::string original = Contents(path_);
  for (int k = 1; k <= 2; ++k) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << original;
    pid_t child = ::fork();
    if (child == 0) {
      ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
      IndexFile index;
      bool ok = index.Open(path_);
      std::vector<IndexEntry> copy = entries;
      SetIndexKillAtWriteForTesting(k);
      ok = ok && index.Rebuild(16, "upper(NEW)", KeyType::kText, std::move(copy), {7, 8, 9});
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string label = "killed at write " + std::to_string(k);
    ExpectOldOrNew(path_, Before::kValid, model, model, label);
    IndexFile index;
    ASSERT_TRUE(index.Open(path_, IndexOpenMode::kReadOnly));
    if (k == 1) {
      ASSERT_TRUE(WIFSIGNALED(status)) << label;
      EXPECT_EQ(index.key_text(), "upper(OLD)") << label;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "more than one write";
      EXPECT_EQ(index.key_text(), "upper(NEW)");
      EXPECT_EQ(index.covered(), (TableStamp{7, 8, 9}));
      EXPECT_EQ(Contents(path_).substr(kPageSize), original.substr(kPageSize))
          << "the tree's pages are left as they were";
    }
  }
}

}  // namespace
}  // namespace rostelle
