// FlatEntries::Sort against a plain sort of the same (key, record number) pairs, over key sets
// that take each path of the sort: many equal keys, all equal, keys differing only past the
// first 8 bytes, short keys, dates, repeats and entries in any record order, on one thread or
// several.
#include "tables/index/flat_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace rostelle {
namespace {

using Pair = std::pair<std::string, uint32_t>;

// Feeds the same generated entries to FlatEntries and to a plain vector of pairs, sorts both and
// compares them one by one; a small second test checks the bytes of a row. Each case seeds its
// random source anew, so a failure repeats. A generator has to return exactly key_length bytes,
// because Add copies that many from the key without looking at its size.
struct Case {
  const char* name;
  int key_length;
  int count;
  // The key of entry i (the generator may use the random source).
  std::string (*key)(int i, std::mt19937& random, int key_length);
  bool recno_ascending;  // record numbers i + 1 in order, else random with repeats
  int threads = 1;
};

std::string Padded(std::string text, int key_length) {
  text.resize(size_t(key_length), ' ');
  return text;
}

// The byte 0xC4 is above 'Z', so that name must come last; compared as signed characters it would
// come first. The empty name becomes all blanks and sorts before the letters.
std::string FewNames(int, std::mt19937& random, int key_length) {
  static const char* const kNames[] = {"SMITH JOHN", "SMITH ANNA", "JONES", "", "SMITHSON",
                                       "SMITH", "\xC4LBERT", "ZED"};
  return Padded(kNames[random() % 8], key_length);
}
std::string AllEqual(int, std::mt19937&, int key_length) { return Padded("SAME", key_length); }
// With the 40-byte key of its case, byte 20 takes three values and byte 39 five, so the first two
// 8-byte chunks are equal throughout and at most 15 keys occur.
std::string LateDifference(int, std::mt19937& random, int key_length) {
  std::string key = Padded("COMMONPREFIX", key_length);
  key[size_t(key_length) - 1] = char('A' + random() % 5);
  key[size_t(key_length) / 2] = char('0' + random() % 3);
  return key;
}
std::string RandomBytes(int, std::mt19937& random, int key_length) {
  std::string key(size_t(key_length), ' ');
  for (char& c : key) c = char(random() % 4 == 0 ? random() % 256 : 'A' + random() % 3);
  return key;
}
// The key length is ignored, so a case using this has to ask for 8. Blank dates sort first, since
// a blank is below the digits.
std::string Dates(int, std::mt19937& random, int) {
  if (random() % 5 == 0) return std::string(8, ' ');
  char date[16];
  std::snprintf(date, sizeof date, "%04u%02u%02u", 1990 + unsigned(random() % 30),
                1 + unsigned(random() % 12), 1 + unsigned(random() % 28));
  return date;
}
// Entry 0 gives "K1000000" and entry 1 "K999993", and as text the first is the lower. Only from
// entry 1 on do the keys descend, all with six digits for the counts used here.
std::string Distinct(int i, std::mt19937&, int key_length) {
  return Padded("K" + std::to_string(1000000 - i * 7), key_length);
}

TEST(FlatEntriesTest, SortsLikeAPlainSortAndDropsDuplicates) {
  // Unsorted entries in ascending record order take the radix sort from 4096 on, and the partition
  // by first byte from 65536 on when several threads are asked for. The distinct keys all begin
  // with 'K' and so land in one part. Without ascending record numbers the sort stays on one
  // thread.
  const Case cases[] = {
      {"many equal keys", 67, 20000, FewNames, true},
      {"many equal keys, any record order", 67, 20000, FewNames, false},
      {"all equal", 30, 5000, AllEqual, true},
      {"all equal, repeats", 30, 5000, AllEqual, false},
      {"empty", 20, 0, AllEqual, true},
      {"one entry", 20, 1, AllEqual, true},
      {"differing only past byte 8", 40, 10000, LateDifference, false},
      {"short key, high bytes", 5, 10000, RandomBytes, false},
      {"key of 8 bytes", 8, 10000, RandomBytes, true},
      {"key of 9 bytes", 9, 10000, RandomBytes, false},
      {"date key", 8, 20000, Dates, true},
      {"distinct keys, descending", 12, 10000, Distinct, true},
      {"longest key", 255, 3000, FewNames, false},
      {"many equal keys, four threads", 67, 100000, FewNames, true, 4},
      {"distinct keys, three threads", 12, 70000, Distinct, true, 3},
      {"high bytes, two threads", 9, 70000, RandomBytes, true, 2},
      {"any record order, threads asked", 20, 70000, RandomBytes, false, 4},
  };
  for (const Case& c : cases) {
    std::mt19937 random(17);
    FlatEntries flat(c.key_length);
    std::vector<Pair> plain;
    for (int i = 0; i < c.count; ++i) {
      std::string key = c.key(i, random, c.key_length);
      // In the case of 5000 equal keys, 3000 possible record numbers leave at least 2000 exact
      // repeats to drop.
      uint32_t recno = c.recno_ascending ? uint32_t(i + 1) : 1 + random() % 3000;
      flat.Add(key, recno);
      plain.emplace_back(key, recno);
    }
    EXPECT_EQ(flat.sorted(), c.count == 0) << c.name;
    flat.Sort(c.threads);
    EXPECT_TRUE(flat.sorted()) << c.name;
    // Bytes compared unsigned, then the record number.
    std::sort(plain.begin(), plain.end(), [](const Pair& a, const Pair& b) {
      int k = std::memcmp(a.first.data(), b.first.data(), a.first.size());
      return k != 0 ? k < 0 : a.second < b.second;
    });
    plain.erase(std::unique(plain.begin(), plain.end()), plain.end());
    ASSERT_EQ(flat.size(), plain.size()) << c.name;
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(flat.key(i), plain[i].first) << c.name << " at " << i;
      ASSERT_EQ(flat.recno(i), plain[i].second) << c.name << " at " << i;
    }
    EXPECT_TRUE(flat.StrictlyAscending()) << c.name;
  }
}

TEST(FlatEntriesTest, RowsAreLeafItems) {
  FlatEntries flat(3);
  flat.Add("ABC", 0x01020304);
  ASSERT_EQ(flat.row_size(), 7u);
  const uint8_t expected[] = {'A', 'B', 'C', 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(flat.row(0), expected, sizeof expected), 0);
  flat.Add("ABB", 9);
  EXPECT_FALSE(flat.StrictlyAscending());
  flat.Add("ABB", 9);
  // Of the three rows the repeated ("ABB", 9) is dropped, so the record of "ABC" moves from row 0
  // to row 1.
  flat.Sort();
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat.key(0), "ABB");
  EXPECT_EQ(flat.recno(1), 0x01020304u);
}

}  // namespace
}  // namespace rostelle
