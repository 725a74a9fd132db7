// Building index files from unsorted entries, and reading them back: order, ordinals, seeks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tables/index/index_test_util.h"

namespace rostelle {
namespace {

using index_test::EntrySource;
using index_test::ErrorCatcher;
using index_test::ExpectSameEntries;
using index_test::Model;
using index_test::TempDir;

// The model holds the same entries in memory, so the walk through the file is checked against an
// independently ordered list. Record numbers run from 1 to 10000, which keeps entries distinct
// even where two random keys are equal.
TEST(IndexBuildTest, TenThousandRandomEntriesWalkInSortedOrder) {
  TempDir dir;
  EntrySource source(67, 7);
  std::vector<IndexEntry> entries;
  for (int i = 0; i < 10000; ++i) entries.push_back({source.Key(), uint32_t(i + 1)});
  // Copied before std::move hands the vector to BuildIndex; afterwards the contents of entries can
  // no longer be relied on.
  Model model(entries.begin(), entries.end());
  // The index stores this expression as plain text. The keys come from EntrySource, not from
  // evaluating it, so the test asks only that the text comes back unchanged.
  const std::string key_text = "substr(alltrim(upper(FIRST+LAST+COMPANY))+space(67), 1, 67)";
  ASSERT_TRUE(BuildIndex(dir.File("a.x01"), 67, key_text, std::move(entries)));

  IndexFile index;
  ASSERT_TRUE(index.Open(dir.File("a.x01")));
  EXPECT_EQ(index.key_length(), 67);
  EXPECT_EQ(index.key_text(), key_text);
  // BuildIndex was given no key type above, so this also pins the default.
  EXPECT_EQ(index.key_type(), KeyType::kText);
  EXPECT_TRUE(index.Verify());
  ExpectSameEntries(&index, model, "built");
}

// Key lengths from one byte to the largest, with sizes around page and level boundaries.
TEST(IndexBuildTest, KeyLengthsAndSizesRoundTrip) {
  struct Case {
    int key_length;
    int count;
  } cases[] = {{1, 0}, {1, 1}, {8, 340}, {8, 341}, {25, 5000}, {67, 57}, {67, 3000},
               {255, 16}, {255, 600}};
  // Each case gets its own directory and file. A failed ASSERT ends the whole test, so the label
  // has to name the length and count that stopped it.
  for (const Case& c : cases) {
    TempDir dir;
    EntrySource source(c.key_length, uint32_t(c.count));
    std::vector<IndexEntry> entries;
    for (int i = 0; i < c.count; ++i) entries.push_back(source.Entry());
    Model model(entries.begin(), entries.end());
    std::string label = "L=" + std::to_string(c.key_length) + " n=" + std::to_string(c.count);
    ASSERT_TRUE(BuildIndex(dir.File("t.x02"), c.key_length, "upper(X)", std::move(entries)))
        << label;
    IndexFile index;
    // Opening read-only shows that neither Verify nor a full walk needs write access.
    ASSERT_TRUE(index.Open(dir.File("t.x02"), IndexOpenMode::kReadOnly)) << label;
    EXPECT_TRUE(index.Verify()) << label;
    ExpectSameEntries(&index, model, label);
  }
}

// A freshly built file fits the free-space estimate made before building it, give or take the
// header page and two partly filled pages.
TEST(IndexBuildTest, BuiltFilesFitThePerRecordEstimate) {
  // The limit grows by bytes_per_record for each entry, on top of a fixed allowance. For 67-byte
  // keys and 60000 records that is 75 * 60000 = 4,500,000 bytes plus the allowance; for a single
  // record the allowance is nearly all of it.
  struct Case {
    int key_length;
    uint64_t bytes_per_record;
  } cases[] = {{67, 75}, {25, 30}, {8, 25}, {36, 55}};
  for (const Case& c : cases) {
    for (int count : {1, 100, 20000, 60000}) {
      TempDir dir;
      EntrySource source(c.key_length, 3, 1000);
      std::vector<IndexEntry> entries;
      for (int i = 0; i < count; ++i) entries.push_back({source.Key(), uint32_t(i + 1)});
      ASSERT_TRUE(BuildIndex(dir.File("s.x01"), c.key_length, "K", std::move(entries)));
      // An upper limit only: a smaller file passes, while looser page filling or larger per-entry
      // overhead would show up at the high counts.
      EXPECT_LE(std::filesystem::file_size(dir.File("s.x01")),
                c.bytes_per_record * uint64_t(count) + 2048 + 3 * kPageSize)
          << "L=" << c.key_length << " n=" << count;
    }
  }
}

// Record number is the second part of the sort order. The four SMITH entries go in as 9, 3, 7, 1
// and must come out as 1, 3, 7, 9, after ADAMS with record 8. A stable sort on the key alone would
// give 8, 9, 3, 7, 1.
TEST(IndexBuildTest, EqualKeysFollowRecordNumberOrder) {
  TempDir dir;
  std::vector<IndexEntry> entries;
  // Keys are blank-padded to the full key length of 8, because an entry whose key has another
  // width is refused.
  for (uint32_t recno : {9u, 3u, 7u, 1u}) entries.push_back({"SMITH   ", recno});
  entries.push_back({"ADAMS   ", 8});
  ASSERT_TRUE(BuildIndex(dir.File("e.x02"), 8, "LAST", std::move(entries)));
  IndexFile index;
  ASSERT_TRUE(index.Open(dir.File("e.x02")));
  IndexCursor cursor(&index);
  std::vector<uint32_t> order;
  // First returns false on an empty index and Next returns false past the last entry, so one flag
  // covers both ways the loop can end.
  for (bool ok = cursor.First(); ok; ok = cursor.Next()) order.push_back(cursor.recno());
  EXPECT_EQ(order, (std::vector<uint32_t>{8, 1, 3, 7, 9}));
}

// Date keys are the stored bytes: the empty date (blanks) first, then chronological.
TEST(IndexBuildTest, DateKeysSortEmptyFirstThenByDate) {
  TempDir dir;
  std::vector<IndexEntry> entries = {
      {"19991231", 1}, {"        ", 2}, {"20000101", 3}, {"19000615", 4}, {"        ", 5}};
  // The type has to be passed explicitly, since a build without it yields a text index.
  ASSERT_TRUE(BuildIndex(dir.File("d.x06"), 8, "DATE", std::move(entries), KeyType::kDate));
  IndexFile index;
  ASSERT_TRUE(index.Open(dir.File("d.x06")));
  EXPECT_EQ(index.key_type(), KeyType::kDate);
  IndexCursor cursor(&index);
  std::vector<uint32_t> order;
  for (bool ok = cursor.First(); ok; ok = cursor.Next()) order.push_back(cursor.recno());
  // A blank (0x20) is below the digit 0 (0x30), so the two empty dates lead, ordered by record
  // numbers 2 and 5. Year-first digits then sort by date as plain bytes: 19000615, 19991231,
  // 20000101, which are records 4, 1, 3.
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 5, 4, 1, 3}));
}

// Bytes compare unsigned: blank < digits < letters < OEM letters above 127.
TEST(IndexBuildTest, KeysCompareAsUnsignedBytes) {
  TempDir dir;
  // The literal is split because A is itself a hex digit: written as one string, the escape would
  // swallow it and no longer mean the single byte 0x8e.
  std::vector<IndexEntry> entries = {{"\x8e" "A", 1}, {"ZZ", 2}, {"  ", 3}, {"9Z", 4},
                                     {"A ", 5}};
  ASSERT_TRUE(BuildIndex(dir.File("u.x01"), 2, "K", std::move(entries)));
  IndexFile index;
  ASSERT_TRUE(index.Open(dir.File("u.x01")));
  IndexCursor cursor(&index);
  std::vector<uint32_t> order;
  for (bool ok = cursor.First(); ok; ok = cursor.Next()) order.push_back(cursor.recno());
  // The first bytes are 0x20, 0x39, 0x41, 0x5a and 0x8e in this order. Compared as signed char,
  // 0x8e would be negative and record 1 would come first instead of last.
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 4, 5, 2, 1}));
}

// Gives the reading tests one index of random entries together with two in-memory views of the
// same data. GoogleTest creates a new fixture object per test, so SetUp builds the file afresh
// each time and a test cannot disturb the next one.
class IndexReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EntrySource source(12, 99, 300);
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 4000; ++i) entries.push_back(source.Entry());
    model_ = Model(entries.begin(), entries.end());
    // Filled from the model rather than from entries, so both views have the same order and the
    // same number of entries.
    sorted_.assign(model_.begin(), model_.end());
    // A fatal failure in SetUp keeps the test body from running, so the bodies may take index_ to
    // be open.
    ASSERT_TRUE(BuildIndex(dir_.File("r.x03"), 12, "COMPANY", std::move(entries)));
    ASSERT_TRUE(index_.Open(dir_.File("r.x03")));
  }
  // Declared before index_, so it is destroyed after it: the index object goes away while the
  // directory object still exists.
  TempDir dir_;
  Model model_;
  // Offers access by position, which the ordinal tests need; model_ offers lower_bound, which the
  // seek test needs.
  std::vector<IndexEntry> sorted_;
  IndexFile index_;
};

// Ordinals count from 1, so ordinal k belongs to sorted_[k - 1]. Three routes must agree: moving
// the cursor to k, asking the cursor where it stands, and asking the index for the position of
// that entry without a cursor.
TEST_F(IndexReadTest, GoToOrdinalAndOrdinalOfAgreeWithTheSortedList) {
  IndexCursor cursor(&index_);
  // A step of 37 samples positions 1, 38, 75 and so on, spreading the checks over the whole index
  // without visiting each entry.
  for (size_t k = 1; k <= sorted_.size(); k += 37) {
    ASSERT_TRUE(cursor.GoToOrdinal(k)) << k;
    EXPECT_EQ(cursor.key(), sorted_[k - 1].key) << k;
    EXPECT_EQ(cursor.recno(), sorted_[k - 1].recno) << k;
    EXPECT_EQ(cursor.Ordinal(), k) << k;
    EXPECT_EQ(index_.OrdinalOf(sorted_[k - 1].key, sorted_[k - 1].recno), k) << k;
  }
  // The valid range is 1 to size() inclusive; the pairs test both sides of each end.
  struct Case {
    uint64_t ordinal;
    bool valid;
  } ends[] = {{0, false}, {1, true}, {sorted_.size(), true}, {sorted_.size() + 1, false}};
  for (const Case& c : ends) EXPECT_EQ(cursor.GoToOrdinal(c.ordinal), c.valid) << c.ordinal;
}

// Seek orders by key and then record number, as the model does, so the model's lower_bound
// supplies the expected landing place. True means that some entry lies at or after the target, not
// that the target itself exists.
TEST_F(IndexReadTest, SeekFindsTheFirstEntryAtOrAfterTheTarget) {
  IndexCursor cursor(&index_);
  const IndexEntry& middle = sorted_[sorted_.size() / 2];
  // Record number zero with an existing key lands on the first entry of that key. Twelve zero
  // bytes sort no later than any 12-byte key, so that target gives ordinal 1.
  struct Case {
    const char* name;
    IndexEntry target;
  } cases[] = {
      {"exact", middle},
      {"between record numbers", {middle.key, middle.recno + 1}},
      {"record number zero", {middle.key, 0}},
      {"before everything", {std::string(12, '\0'), 0}},
      {"after everything", {std::string(12, '\xff'), 0}},
  };
  for (const Case& c : cases) {
    auto it = model_.lower_bound(c.target);
    bool found = cursor.Seek(c.target.key, c.target.recno);
    ASSERT_EQ(found, it != model_.end()) << c.name;
    // OrdinalOf also answers for absent entries, with the position the target would take. Past the
    // last entry the distance is size(), so the expected value is size() + 1 even though Seek
    // returns false.
    uint64_t expected_ordinal = uint64_t(std::distance(model_.begin(), it)) + 1;
    EXPECT_EQ(index_.OrdinalOf(c.target.key, c.target.recno), expected_ordinal) << c.name;
    // Here the iterator is the model's end and must not be dereferenced by the checks below.
    if (!found) continue;
    EXPECT_EQ(cursor.key(), it->key) << c.name;
    EXPECT_EQ(cursor.recno(), it->recno) << c.name;
    EXPECT_EQ(cursor.Ordinal(), expected_ordinal) << c.name;
  }
}

TEST_F(IndexReadTest, SeekKeyMatchesByPrefix) {
  IndexCursor cursor(&index_);
  std::string prefix = sorted_[1000].key.substr(0, 4);
  ASSERT_TRUE(cursor.SeekKey(prefix));
  // The entry the prefix was taken from need not be the first one with that prefix, so the
  // expected landing place is searched for. The search cannot come up empty, because that entry
  // itself matches.
  auto first = std::find_if(sorted_.begin(), sorted_.end(),
                            [&](const IndexEntry& e) { return e.key.starts_with(prefix); });
  EXPECT_EQ(cursor.key(), first->key);
  EXPECT_EQ(cursor.recno(), first->recno);
  EXPECT_FALSE(cursor.SeekKey("~~~~"));  // after every name, nothing starts with it
  // A false result from SeekKey does not say where the cursor is; Valid does. Here the seek ran
  // off the end, while the next one stops on a neighbour that fails the prefix test and stays
  // readable.
  EXPECT_FALSE(cursor.Valid());
  EXPECT_FALSE(cursor.SeekKey("AAA"));   // stands on ABBOTT.., which does not start with AAA
  EXPECT_TRUE(cursor.Valid());
}

// A step past the end does not leave the cursor on the last entry: it loses its position, and a
// caller has to place it again, as First does here.
TEST_F(IndexReadTest, StepsOffEitherEndLeaveTheCursorInvalid) {
  IndexCursor cursor(&index_);
  ASSERT_TRUE(cursor.Last());
  EXPECT_FALSE(cursor.Next());
  EXPECT_FALSE(cursor.Valid());
  // Real ordinals start at 1, so 0 cannot be confused with a position.
  EXPECT_EQ(cursor.Ordinal(), 0u);
  ASSERT_TRUE(cursor.First());
  EXPECT_FALSE(cursor.Prev());
  EXPECT_FALSE(cursor.Valid());
}

TEST(IndexBuildTest, EmptyIndexHasNoEntries) {
  TempDir dir;
  ASSERT_TRUE(IndexFile::Create(dir.File("z.g01"), 36, "upper(LINE1)", {}));
  IndexFile index;
  ASSERT_TRUE(index.Open(dir.File("z.g01")));
  IndexCursor cursor(&index);
  EXPECT_EQ(index.size(), 0u);
  EXPECT_FALSE(cursor.First());
  EXPECT_FALSE(cursor.Last());
  EXPECT_FALSE(cursor.GoToOrdinal(1));
  // The same rule as for absent entries in a filled index: the first entry added would take
  // position 1.
  EXPECT_EQ(index.OrdinalOf(std::string(36, ' '), 1), 1u);
  EXPECT_TRUE(index.Verify());
}

// Unlike BuildIndex, Create does not sort: its entries must already ascend strictly by key and
// record number. Each bad case must fail with exactly one error naming the file, and the index
// already at the path must survive all of them.
TEST(IndexBuildTest, CreateRejectsBadInputAndKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("b.x04");
  ASSERT_TRUE(IndexFile::Create(path, 4, "K", {{"AAAA", 1}}));
  // Equal keys alone are legal; the duplicate case fails because the record number is repeated
  // too. The two bad key lengths come with no entries, so the length is the sole reason for
  // refusal.
  struct Case {
    const char* name;
    int key_length;
    std::vector<IndexEntry> entries;
    int gen_code;
  } cases[] = {
      {"unsorted", 4, {{"BBBB", 1}, {"AAAA", 2}}, kEgArg},
      {"duplicate", 4, {{"AAAA", 1}, {"AAAA", 1}}, kEgArg},
      {"record numbers unsorted", 4, {{"AAAA", 2}, {"AAAA", 1}}, kEgArg},
      {"short key", 4, {{"AAA", 1}}, kEgDataWidth},
      {"zero key length", 0, {}, kEgArg},
      {"key length too large", kMaxKeyLength + 1, {}, kEgArg},
  };
  for (const Case& c : cases) {
    ErrorCatcher errors;
    EXPECT_FALSE(IndexFile::Create(path, c.key_length, "K", c.entries)) << c.name;
    // Fatal rather than EXPECT, because the next lines read records()[0].
    ASSERT_EQ(errors.records().size(), 1u) << c.name;
    EXPECT_EQ(errors.records()[0].gen_code, c.gen_code) << c.name;
    EXPECT_EQ(errors.records()[0].sub_system, "DBFNTX") << c.name;
    EXPECT_EQ(errors.records()[0].filename, path) << c.name;
  }
  IndexFile index;
  ASSERT_TRUE(index.Open(path));
  EXPECT_EQ(index.size(), 1u);
  // A default-constructed directory_iterator is the end iterator, so the distance is the number of
  // directory entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("")),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}

// Flat entries that were not sorted must ascend strictly, and their key length must be the
// index's: otherwise neither a new file nor a rebuild writes anything.
TEST(IndexBuildTest, FlatEntriesOutOfOrderAreRefused) {
  TempDir dir;
  const std::string path = dir.File("f.x04");
  ASSERT_TRUE(IndexFile::Create(path, 4, "K", {{"AAAA", 1}}));
  struct Case {
    const char* name;
    int key_length;
    std::vector<IndexEntry> entries;
    int gen_code;
  } cases[] = {
      {"unsorted", 4, {{"BBBB", 1}, {"AAAA", 2}}, kEgArg},
      {"duplicate", 4, {{"AAAA", 1}, {"AAAA", 1}}, kEgArg},
      {"other key length", 3, {{"AAA", 1}}, kEgDataWidth},
  };
  for (const Case& c : cases) {
    // The flat list carries its own key length. In the last case the 3-byte key fits its list, and
    // the mismatch appears only against the index's length of 4.
    FlatEntries flat(c.key_length);
    for (const IndexEntry& e : c.entries) flat.Add(e.key, e.recno);
    {
      // The two blocks have separate catchers, so each call must produce its own single error.
      ErrorCatcher errors;
      // Starts as the opposite of the expected value, so the check below proves that Create writes
      // the flag even when it fails for another reason.
      bool exists = true;
      EXPECT_FALSE(IndexFile::Create(dir.File("new.x04"), 4, "K", flat, KeyType::kText,
                                     TableStamp(), "", &exists))
          << c.name;
      EXPECT_FALSE(exists) << c.name;
      ASSERT_EQ(errors.records().size(), 1u) << c.name;
      EXPECT_EQ(errors.records()[0].gen_code, c.gen_code) << c.name;
    }
    {
      IndexFile index;
      ASSERT_TRUE(index.Open(path));
      ErrorCatcher errors;
      EXPECT_FALSE(index.Rebuild(4, "K", KeyType::kText, flat, TableStamp())) << c.name;
      ASSERT_EQ(errors.records().size(), 1u) << c.name;
      EXPECT_EQ(errors.records()[0].gen_code, c.gen_code) << c.name;
      // Asked of the same object that refused the rebuild: it must still describe the old
      // contents.
      EXPECT_EQ(index.size(), 1u) << c.name;
    }
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("")),
                          std::filesystem::directory_iterator()),
            1);  // nothing new, no temporary file
}

TEST(IndexBuildTest, RebuildReplacesTheFile) {
  TempDir dir;
  const std::string path = dir.File("r.x01");
  ASSERT_TRUE(IndexFile::Create(path, 2, "A", {{"AA", 1}, {"BB", 2}}));
  // Key length, key text and entry count all differ from the first file, so a leftover of any of
  // them would show below.
  ASSERT_TRUE(BuildIndex(path, 3, "B", {{"CCC", 5}}));
  IndexFile index;
  ASSERT_TRUE(index.Open(path));
  EXPECT_EQ(index.key_length(), 3);
  EXPECT_EQ(index.key_text(), "B");
  EXPECT_EQ(index.size(), 1u);
}


// A new file is linked only where no file is: an index, a plain file, a link to elsewhere and a
// dangling link at the name all stay as they were, and no temporary file is left behind.
TEST(IndexCreateTest, CreateNeverReplacesOrFollowsWhatIsAtTheName) {
  struct Case {
    const char* name;
    // Puts something at the path before Create runs. The directory is passed too, so that a link
    // can point at a neighbouring file. An ASSERT inside one of these lambdas returns from the
    // lambda, not from the test.
    std::function<void(const TempDir&, const std::string&)> plant;
  } cases[] = {
      {"an index", [](const TempDir&, const std::string& path) {
         ASSERT_TRUE(IndexFile::Create(path, 4, "K", {{"AAAA", 1}}));
       }},
      {"a plain file", [](const TempDir&, const std::string& path) {
         std::ofstream(path) << "data";
       }},
      {"a link to a file", [](const TempDir& dir, const std::string& path) {
         std::ofstream(dir.File("victim")) << "data";
         ASSERT_EQ(::symlink(dir.File("victim").c_str(), path.c_str()), 0);
       }},
      {"a dangling link", [](const TempDir& dir, const std::string& path) {
         ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), path.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("n.x01");
    c.plant(dir, path);
    auto listing = [&] {
      // Directory iteration has no defined order; the set makes the two listings comparable.
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(dir.File(""))) {
        names.insert(e.path().filename().string());
      }
      return names;
    };
    std::set<std::string> before = listing();
    ErrorCatcher errors;
    bool exists = false;
    EXPECT_FALSE(IndexFile::Create(path, 2, "K", {{"BB", 2}}, KeyType::kText, TableStamp(), "",
                                   &exists))
        << c.name;
    // An occupied name is not treated as an error: Create returns false, sets the flag and reports
    // nothing, leaving the decision to the caller.
    EXPECT_TRUE(exists) << c.name;
    EXPECT_TRUE(errors.empty()) << c.name;
    EXPECT_EQ(listing(), before) << c.name;
    // Creating a file through the dangling link would have made this target appear.
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere"))) << c.name;
    if (std::filesystem::exists(dir.File("victim"))) {
      std::ifstream in(dir.File("victim"));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data") << c.name;
    }
  }
}

// Links planted at the temporary names are passed over, never written through.
TEST(IndexCreateTest, CreatePassesOverLinksAtTemporaryNames) {
  TempDir dir;
  const std::string path = dir.File("t.x01");
  std::ofstream(dir.File("victim")) << "data";
  // Attempts 0 to 2 lead to an existing file and attempt 3 to nothing, so Create has to move on to
  // attempt 4.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_EQ(::symlink(dir.File("victim").c_str(), TemporaryIndexName(path, attempt).c_str()),
              0);
  }
  // exists() follows links and calls a dangling one absent, so a plain existence check would take
  // this name for a free one.
  ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), TemporaryIndexName(path, 3).c_str()), 0);
  bool exists = true;
  ASSERT_TRUE(IndexFile::Create(path, 2, "K", {{"AA", 1}}, KeyType::kText, TableStamp(), "",
                                &exists));
  EXPECT_FALSE(exists);
  std::ifstream in(dir.File("victim"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data");
  EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
  for (int attempt = 0; attempt < 4; ++attempt) {
    // is_symlink looks at the link itself, so this holds for the dangling one as well and shows
    // that none was replaced or removed.
    EXPECT_TRUE(std::filesystem::is_symlink(TemporaryIndexName(path, attempt))) << attempt;
  }
  EXPECT_FALSE(std::filesystem::exists(TemporaryIndexName(path, 4)));  // its own, removed
  IndexFile index;
  ASSERT_TRUE(index.Open(path));
  EXPECT_EQ(index.size(), 1u);
}

TEST(IndexCreateTest, CreatedFileTakesTheTablesPermissions) {
  for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
    TempDir dir;
    const std::string table = dir.File("t.dbf");
    std::ofstream(table) << "table";
    // Set explicitly because the mode of a file made by ofstream depends on the umask: 022 would
    // turn 0664 into 0644.
    ASSERT_EQ(::chmod(table.c_str(), mode), 0);
    const std::string path = dir.File("t.x01");
    bool exists = false;
    // Three different values, so that fields swapped on the way to the file and back would not
    // compare equal.
    const TableStamp stamp{3, 5, 7};
    ASSERT_TRUE(IndexFile::Create(path, 2, "K", {{"AA", 1}}, KeyType::kText, stamp, table,
                                  &exists));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
    struct stat table_st;
    ASSERT_EQ(::stat(table.c_str(), &table_st), 0);
    EXPECT_EQ(st.st_gid, table_st.st_gid);
    IndexFile index;
    ASSERT_TRUE(index.Open(path));
    EXPECT_EQ(index.covered(), stamp);
  }
}

TEST(IndexCreateTest, CreateReportsAMissingTableToCopyFrom) {
  TempDir dir;
  ErrorCatcher errors;
  bool exists = false;
  EXPECT_FALSE(IndexFile::Create(dir.File("m.x01"), 2, "K", {}, KeyType::kText, TableStamp(),
                                 dir.File("no.dbf"), &exists));
  // The flag separates this failure from an occupied name: here an error is reported and the flag
  // stays false.
  EXPECT_FALSE(exists);
  ASSERT_EQ(errors.records().size(), 1u);
  EXPECT_EQ(errors.records()[0].gen_code, kEgCreate);
  EXPECT_FALSE(std::filesystem::exists(dir.File("m.x01")));
}

// TryOpen tells a missing file and a file that is no index of this format apart from other
// failures, without reporting them.
TEST(IndexCreateTest, TryOpenSortsOutMissingAndUnusableFiles) {
  TempDir dir;
  const std::string path = dir.File("o.x01");
  ASSERT_TRUE(IndexFile::Create(path, 4, "K", {{"AAAA", 1}, {"BBBB", 2}}));
  std::string valid;
  {
    std::ifstream in(path, std::ios::binary);
    valid.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The same file as the previous format version wrote it: version 1 in the slot.
  std::string version1 = valid;
  auto* slot = reinterpret_cast<uint8_t*>(version1.data());
  Put16(slot + 8, 1);
  // Computed after the version is changed, over the bytes before the checksum field. With a stale
  // checksum this case would merely repeat the bad checksum one.
  Put32(slot + kHeaderChecksumOffset, Checksum(slot, kHeaderChecksumOffset));
  std::string bad_magic = valid;
  bad_magic[1] = 'X';
  std::string bad_checksum = valid;
  // Flipping a bit with XOR changes the byte whatever value it had.
  bad_checksum[20] ^= 1;
  struct Case {
    const char* name;
    std::string bytes;  // empty with missing: no file at all
    bool missing;
    IndexFile::OpenResult result;
  } cases[] = {
      {"valid", valid, false, IndexFile::OpenResult::kOpened},
      {"missing", "", true, IndexFile::OpenResult::kMissing},
      {"version 1", version1, false, IndexFile::OpenResult::kUnusable},
      {"bad magic", bad_magic, false, IndexFile::OpenResult::kUnusable},
      {"bad checksum", bad_checksum, false, IndexFile::OpenResult::kUnusable},
      {"empty file", "", false, IndexFile::OpenResult::kUnusable},
      {"shorter than a header", valid.substr(0, 700), false, IndexFile::OpenResult::kUnusable},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before TryOpen reads it.
    if (!c.missing) std::ofstream(path, std::ios::binary) << c.bytes;
    ErrorCatcher errors;
    IndexFile index;
    EXPECT_EQ(index.TryOpen(path, IndexOpenMode::kReadWrite), c.result) << c.name;
    EXPECT_TRUE(errors.empty()) << c.name;
    EXPECT_EQ(index.is_open(), c.result == IndexFile::OpenResult::kOpened) << c.name;
  }
  // A valid header over a file cut short is damage, and reported as such.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << valid.substr(0, kPageSize + 10);
  ErrorCatcher errors;
  IndexFile index;
  EXPECT_EQ(index.TryOpen(path, IndexOpenMode::kReadOnly), IndexFile::OpenResult::kFailed);
  ASSERT_EQ(errors.records().size(), 1u);
  EXPECT_EQ(errors.records()[0].gen_code, kEgCorruption);
}

// Unusable files of every kind are rebuilt through OpenForRebuild, with the new key.
TEST(IndexCreateTest, OpenForRebuildRepairsWhatTryOpenRejects) {
  TempDir dir;
  const std::string path = dir.File("f.x01");
  ASSERT_TRUE(IndexFile::Create(path, 4, "K", {{"AAAA", 1}, {"BBBB", 2}}));
  std::string valid;
  {
    std::ifstream in(path, std::ios::binary);
    valid.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string version1 = valid;
  // Both header slots get the old version with a matching checksum, so neither is left in the
  // current format.
  for (int s = 0; s < 2; ++s) {
    auto* slot = reinterpret_cast<uint8_t*>(version1.data()) + s * kHeaderSlotSize;
    Put16(slot + 8, 1);
    Put32(slot + kHeaderChecksumOffset, Checksum(slot, kHeaderChecksumOffset));
  }
  std::string cut = valid.substr(0, kPageSize + 10);
  std::string garbage(5000, '\x5a');
  for (const std::string& bytes : {version1, cut, garbage, std::string()}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ErrorCatcher errors;
    IndexFile index;
    ASSERT_TRUE(index.OpenForRebuild(path)) << bytes.size();
    // Deliberately unsorted and with a repeated entry: Rebuild from a vector sorts and drops the
    // repeat, whereas Rebuild from FlatEntries refuses such input.
    std::vector<IndexEntry> entries = {{"ZZZZZZ", 9}, {"AAAAAA", 3}, {"ZZZZZZ", 9}};
    ASSERT_TRUE(index.Rebuild(6, "upper(NAME)", KeyType::kText, std::move(entries), {2, 3, 4}))
        << bytes.size();
    EXPECT_TRUE(errors.empty()) << bytes.size();
    EXPECT_EQ(index.key_length(), 6);
    // A second object reads the result back from the file, independently of what the rebuilding
    // object holds in memory.
    IndexFile reader;
    ASSERT_EQ(reader.TryOpen(path, IndexOpenMode::kReadOnly), IndexFile::OpenResult::kOpened);
    EXPECT_TRUE(reader.Verify());
    EXPECT_EQ(reader.key_text(), "upper(NAME)");
    EXPECT_EQ(reader.covered(), (TableStamp{2, 3, 4}));
    ExpectSameEntries(&reader, Model{{"AAAAAA", 3}, {"ZZZZZZ", 9}}, "rebuilt");
    // Two pages are enough for these two entries, and the exact size shows that nothing of a
    // longer old file remains behind them.
    EXPECT_EQ(std::filesystem::file_size(path), 2u * kPageSize);
  }
}

}  // namespace
}  // namespace rostelle
