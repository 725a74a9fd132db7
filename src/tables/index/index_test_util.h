// Helpers shared by the index tests: a temporary directory per test, an error-record catcher,
// random entries with many repeated keys, and a check of a whole file against a plain model.
#ifndef ROSTELLE_TABLES_INDEX_INDEX_TEST_UTIL_H_
#define ROSTELLE_TABLES_INDEX_INDEX_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tables/error.h"
#include "tables/index/index_cursor.h"
#include "tables/index/index_file.h"

namespace rostelle::index_test {

// A fresh directory under the system temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rostelle_index_XXXXXX");
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Collects the error records raised while it lives; every failure answers kDefault.
class ErrorCatcher {
 public:
  ErrorCatcher()
      : scope_([this](const ErrorRecord& record) {
          records_.push_back(record);
          return ErrorAction::kDefault;
        }) {}
  const std::vector<ErrorRecord>& records() const { return records_; }
  bool empty() const { return records_.empty(); }
  void Clear() { records_.clear(); }

 private:
  std::vector<ErrorRecord> records_;
  ScopedErrorHandler scope_;
};

// Keys from a small set of names (so most keys repeat), padded with blanks to `length`.
class EntrySource {
 public:
  EntrySource(int length, uint32_t seed, int distinct_keys = 40)
      : length_(length), distinct_(distinct_keys), random_(seed) {}
  std::string Key() {
    static const char* const kNames[] = {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS",
                                         "AC MOTORS", "ABBOTT", "ADLER", "ZED", ""};
    int k = int(random_() % uint32_t(distinct_));
    std::string key = std::string(kNames[k % 10]) + std::to_string(k / 10);
    if (k == 0) key = "";  // an all-blank key sorts first among text keys
    key.resize(size_t(length_), ' ');
    return key;
  }
  uint32_t Recno() { return 1 + random_() % 50000; }
  IndexEntry Entry() { return IndexEntry{Key(), Recno()}; }
  uint32_t Below(uint32_t n) { return random_() % n; }

 private:
  int length_;
  int distinct_;
  std::mt19937 random_;
};

using Model = std::set<IndexEntry>;

// Walks the file forward and backward and checks entries, ordinals and size against `model`.
inline void ExpectSameEntries(IndexFile* index, const Model& model, const std::string& label) {
  std::vector<IndexEntry> expected(model.begin(), model.end());
  ASSERT_EQ(index->size(), expected.size()) << label;
  IndexCursor cursor(index);
  size_t i = 0;
  for (bool ok = cursor.First(); ok; ok = cursor.Next(), ++i) {
    ASSERT_LT(i, expected.size()) << label;
    ASSERT_EQ(cursor.key(), expected[i].key) << label << " forward at " << i;
    ASSERT_EQ(cursor.recno(), expected[i].recno) << label << " forward at " << i;
    ASSERT_EQ(cursor.Ordinal(), i + 1) << label << " forward at " << i;
  }
  ASSERT_EQ(i, expected.size()) << label;
  for (bool ok = cursor.Last(); ok; ok = cursor.Prev()) {
    ASSERT_GT(i, 0u) << label;
    --i;
    ASSERT_EQ(cursor.recno(), expected[i].recno) << label << " backward at " << i;
    ASSERT_EQ(cursor.key(), expected[i].key) << label << " backward at " << i;
    ASSERT_EQ(cursor.Ordinal(), i + 1) << label << " backward at " << i;
  }
  ASSERT_EQ(i, 0u) << label;
}

}  // namespace rostelle::index_test

#endif  // ROSTELLE_TABLES_INDEX_INDEX_TEST_UTIL_H_
