// Inserting and erasing entries against a std::set model, across reopen, and cursors that keep
// their place while the index changes under them.
#include <gtest/gtest.h>

#include "tables/index/index_test_util.h"

namespace rostelle {
namespace {

using index_test::EntrySource;
using index_test::ErrorCatcher;
using index_test::ExpectSameEntries;
using index_test::Model;
using index_test::TempDir;

// Random inserts and erases with many repeated keys, checked every few steps; the file is
// reopened now and then so the check also reads what is on disk.
TEST(IndexUpdateTest, RandomChangesMatchTheModel) {
  struct Case {
    int key_length;
    int initial;
    int steps;
    int distinct;
  } cases[] = {{67, 0, 3000, 40}, {8, 2000, 3000, 5}, {25, 500, 2000, 400}, {255, 100, 800, 20}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("m.x01");
    std::string label = "L=" + std::to_string(c.key_length);
    EntrySource source(c.key_length, uint32_t(c.key_length * 31 + c.steps), c.distinct);
    std::vector<IndexEntry> entries;
    for (int i = 0; i < c.initial; ++i) entries.push_back(source.Entry());
    Model model(entries.begin(), entries.end());
    ASSERT_TRUE(BuildIndex(path, c.key_length, "K", std::move(entries))) << label;
    auto index = std::make_unique<IndexFile>();
    ASSERT_TRUE(index->Open(path)) << label;
    for (int step = 1; step <= c.steps; ++step) {
      // Erase more often once the index is large, so it both grows and shrinks.
      bool erase = !model.empty() && source.Below(100) < (model.size() > 600 ? 60u : 35u);
      if (erase) {
        auto it = model.begin();
        std::advance(it, source.Below(uint32_t(model.size())));
        ASSERT_TRUE(index->Erase(it->key, it->recno)) << label << " step " << step;
        model.erase(it);
      } else {
        IndexEntry e = source.Entry();
        ASSERT_TRUE(index->Insert(e.key, e.recno)) << label << " step " << step;
        model.insert(e);
      }
      if (step % 250 == 0) {
        ASSERT_TRUE(index->Verify()) << label << " step " << step;
        ExpectSameEntries(index.get(), model, label + " step " + std::to_string(step));
      }
      if (step % 700 == 0) {
        index = std::make_unique<IndexFile>();
        ASSERT_TRUE(index->Open(path)) << label;
      }
    }
    index = std::make_unique<IndexFile>();
    ASSERT_TRUE(index->Open(path)) << label;
    ASSERT_TRUE(index->Verify()) << label;
    ExpectSameEntries(index.get(), model, label + " reopened");
  }
}

// Batches of entries in one commit each: small and large batches (one that splits pages it
// wrote itself, and the root more than once), duplicates of present entries, into an empty file
// and a built one; the stamp comes with the entries.
TEST(IndexUpdateTest, InsertManyAddsEachBatchInOneCommit) {
  struct Case {
    int key_length;
    int initial;
    std::vector<int> batches;
  } cases[] = {{10, 0, {1, 5, 3000}}, {40, 2500, {700, 1, 0, 4000}}, {120, 300, {50, 900}}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("b.x01");
    const std::string label = "L=" + std::to_string(c.key_length);
    EntrySource source(c.key_length, uint32_t(c.key_length + c.initial), 1000);
    std::vector<IndexEntry> entries;
    for (int i = 0; i < c.initial; ++i) entries.push_back(source.Entry());
    Model model(entries.begin(), entries.end());
    ASSERT_TRUE(BuildIndex(path, c.key_length, "K", std::move(entries))) << label;
    IndexFile index;
    ASSERT_TRUE(index.Open(path)) << label;
    uint32_t round = 0;
    for (int size : c.batches) {
      FlatEntries batch(c.key_length);
      for (int i = 0; i < size; ++i) {
        // Now and then an entry the file has already.
        IndexEntry e = !model.empty() && i % 17 == 3 ? *model.begin() : source.Entry();
        batch.Add(e.key, e.recno);
        model.insert(e);
      }
      batch.Sort();
      const TableStamp stamp{++round, round * 100u, int64_t(round) * 7};
      ASSERT_TRUE(index.InsertMany(batch, stamp)) << label;
      EXPECT_EQ(index.covered(), stamp) << label;
      ASSERT_TRUE(index.Verify()) << label << " batch of " << size;
      ExpectSameEntries(&index, model, label + " batch of " + std::to_string(size));
    }
    IndexFile reopened;
    ASSERT_TRUE(reopened.Open(path)) << label;
    ASSERT_TRUE(reopened.Verify()) << label;
    ExpectSameEntries(&reopened, model, label + " reopened");
  }
}

TEST(IndexUpdateTest, InsertingAPresentEntryOrErasingAMissingOneChangesNothing) {
  TempDir dir;
  const std::string path = dir.File("i.x02");
  ASSERT_TRUE(IndexFile::Create(path, 3, "K", {{"AAA", 1}, {"BBB", 2}}));
  IndexFile index;
  ASSERT_TRUE(index.Open(path));
  EXPECT_TRUE(index.Insert("AAA", 1));
  EXPECT_TRUE(index.Erase("AAA", 2));
  EXPECT_TRUE(index.Erase("CCC", 1));
  ExpectSameEntries(&index, Model{{"AAA", 1}, {"BBB", 2}}, "unchanged");
}

TEST(IndexUpdateTest, EraseEverythingThenGrowAgain) {
  TempDir dir;
  const std::string path = dir.File("e.x03");
  EntrySource source(20, 5, 30);
  std::vector<IndexEntry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back(source.Entry());
  Model model(entries.begin(), entries.end());
  ASSERT_TRUE(BuildIndex(path, 20, "K", std::move(entries)));
  IndexFile index;
  ASSERT_TRUE(index.Open(path));
  for (const IndexEntry& e : model) ASSERT_TRUE(index.Erase(e.key, e.recno));
  EXPECT_EQ(index.size(), 0u);
  EXPECT_TRUE(index.Verify());
  IndexCursor cursor(&index);
  EXPECT_FALSE(cursor.First());
  model.clear();
  for (int i = 0; i < 1500; ++i) {
    IndexEntry e = source.Entry();
    ASSERT_TRUE(index.Insert(e.key, e.recno));
    model.insert(e);
  }
  EXPECT_TRUE(index.Verify());
  ExpectSameEntries(&index, model, "regrown");
  // Freed pages are reused: regrowing to half the size must not grow the file.
  EXPECT_LE(std::filesystem::file_size(path), 4096u * 200);
}

TEST(IndexUpdateTest, ReplaceMovesARecordToItsNewKey) {
  TempDir dir;
  const std::string path = dir.File("k.x02");
  ASSERT_TRUE(IndexFile::Create(path, 5, "LAST", {{"ADAMS", 1}, {"BAKER", 2}, {"CLARK", 3}}));
  IndexFile index;
  ASSERT_TRUE(index.Open(path));
  ASSERT_TRUE(index.Replace("ADAMS", "DAVIS", 1));
  ASSERT_TRUE(index.Replace("BAKER", "BAKER", 2));
  ExpectSameEntries(&index, Model{{"BAKER", 2}, {"CLARK", 3}, {"DAVIS", 1}}, "replaced");
  EXPECT_EQ(index.OrdinalOf("DAVIS", 1), 3u);
}

TEST(IndexUpdateTest, CursorKeepsItsEntryWhileOthersAreInsertedAndErased) {
  TempDir dir;
  const std::string path = dir.File("c.x01");
  std::vector<IndexEntry> entries;
  for (uint32_t r = 1; r <= 2000; ++r) entries.push_back({r % 2 ? "ODD " : "EVEN", r});
  ASSERT_TRUE(BuildIndex(path, 4, "K", std::move(entries)));
  IndexFile index;
  ASSERT_TRUE(index.Open(path));
  IndexCursor cursor(&index);
  ASSERT_TRUE(cursor.Seek("ODD ", 1001));
  uint64_t before = cursor.Ordinal();
  for (uint32_t r = 3001; r <= 3500; ++r) ASSERT_TRUE(index.Insert("AAAA", r));  // all before
  ASSERT_TRUE(index.Erase("ODD ", 999));
  EXPECT_EQ(cursor.Ordinal(), before + 500 - 1);
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.recno(), 1003u);
  // The cursor's own entry erased: Next lands on the entry that followed it.
  ASSERT_TRUE(index.Erase("ODD ", 1003));
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.recno(), 1005u);
  // ... and Prev on the entry before it.
  ASSERT_TRUE(index.Erase("ODD ", 1005));
  ASSERT_TRUE(cursor.Prev());
  EXPECT_EQ(cursor.recno(), 1001u);
}

TEST(IndexUpdateTest, ChangesAreRefusedWhereTheyCannotBeMade) {
  TempDir dir;
  const std::string path = dir.File("o.x05");
  ASSERT_TRUE(IndexFile::Create(path, 4, "K", {{"AAAA", 1}}));
  IndexFile read_only;
  ASSERT_TRUE(read_only.Open(path, IndexOpenMode::kReadOnly));
  IndexFile writer;
  ASSERT_TRUE(writer.Open(path));
  IndexFile closed;
  struct Case {
    const char* name;
    std::function<bool()> change;
    int gen_code;
  } cases[] = {
      {"read-only handle", [&] { return read_only.Insert("BBBB", 2); }, kEgReadOnly},
      {"wrong key length", [&] { return writer.Insert("BBB", 2); }, kEgDataWidth},
      {"closed handle", [&] { return closed.Insert("BBBB", 2); }, kEgNoOrder},
      {"inside a read scope",
       [&] {
         IndexFile::ReadScope scope(&writer);
         return writer.Erase("AAAA", 1);
       },
       kEgShared},
  };
  for (const Case& c : cases) {
    ErrorCatcher errors;
    EXPECT_FALSE(c.change()) << c.name;
    ASSERT_EQ(errors.records().size(), 1u) << c.name;
    EXPECT_EQ(errors.records()[0].gen_code, c.gen_code) << c.name;
  }
  ExpectSameEntries(&writer, Model{{"AAAA", 1}}, "unchanged");
}

}  // namespace
}  // namespace rostelle
