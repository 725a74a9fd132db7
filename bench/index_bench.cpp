// Index file speed on a million synthetic contacts: building (against plain std::sort of the
// same keys), walking in key order, ordinal lookups at random positions, random changes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tables/index/index_cursor.h"
#include "tables/index/index_file.h"

namespace {

using namespace rostelle;

// Times building, walking, searching and changing index files over one generated set of contacts.
// Contacts() makes the set, EntriesOf turns it into (key, record number) pairs for a sort order,
// and NameEntries and BuiltIndex keep the first order's pairs and finished file for reuse.
// Benchmarks that only read open that shared file read-only, while those that change an index work
// on a copy, so it stays as built whatever order they run in. The sort-only benchmarks give the
// floor to set the builds against.
constexpr size_t kRecords = 1000000;

// Each field is held at its full column width, padded with blanks: 13, 18, 36, 10, 15, 36 and 8
// characters in the order declared. KeyOf joins them as they are, so the key lengths rest on these
// widths.
struct Contact {
  std::string first, last, company, postcode, county, user1, date;
};

// Text longer than `width` is cut, shorter text gets blanks at the end; the result is exactly
// `width` long either way.
std::string Pad(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string Upper(std::string text) {
  // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
  // be.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// substr(alltrim(upper(A+B+C))+space(67), 1, 67)
std::string TrimmedNameKey(const std::string& a, const std::string& b, const std::string& c) {
  // Only the outer blanks go. "JAMES5" keeps its 7 blanks of padding before the last name, but a
  // contact with no first name has its key start at the last name instead of 13 blanks.
  std::string joined = Upper(a + b + c);
  size_t begin = joined.find_first_not_of(' ');
  // An all-blank name has no first character to start from, and substr would throw on npos.
  if (begin == std::string::npos) return std::string(67, ' ');
  size_t end = joined.find_last_not_of(' ');
  return Pad(joined.substr(begin, end - begin + 1), 67);
}

const std::vector<Contact>& Contacts() {
  static const std::vector<Contact> contacts = [] {
    static const char* const kFirst[] = {"James", "Mary", "John", "Patricia", "Robert", "Linda",
                                         "Michael", "Barbara", "William", "Elizabeth", "David",
                                         "Susan", "Richard", "Jessica", "Joseph", "Sarah"};
    static const char* const kLast[] = {"Smith", "Johnson", "Williams", "Brown", "Jones",
                                        "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
                                        "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson"};
    static const char* const kCompany[] = {"Acme", "Globex", "Initech", "Umbrella", "Hooli",
                                           "Vandelay", "Stark", "Wayne", "Wonka", "Tyrell"};
    static const char* const kSuffix[] = {" Ltd", " Inc", " Corporation", " & Sons", " Group"};
    static const char* const kCounty[] = {"Kent", "Essex", "Devon", "Surrey", "Norfolk"};
    // The generator is one sequence for all contacts, so adding or dropping a draw in the loop
    // changes every later contact.
    std::mt19937 random(12345);
    std::vector<Contact> out;
    out.reserve(kRecords);
    for (size_t i = 0; i < kRecords; ++i) {
      Contact c;
      // Shifted slices of this one draw make most of the choices; further draws supply the
      // numbers.
      uint32_t r = random();
      // One contact in ten skips this and keeps an empty first name, which the later Pad turns
      // into 13 blanks.
      if (r % 10 != 0) c.first = Pad(kFirst[r % 16] + std::to_string(random() % 100), 13);
      c.last = Pad(std::string(kLast[(r >> 4) % 15]) + std::to_string(random() % 1000), 18);
      if ((r >> 8) % 3 != 0) {
        c.company = Pad(std::string(kCompany[(r >> 10) % 10]) + kSuffix[(r >> 14) % 5] + " " +
                            std::to_string(random() % 500),
                        36);
      }
      c.first = Pad(c.first, 13);
      c.company = Pad(c.company, 36);
      c.postcode = Pad(std::to_string(10000 + random() % 90000), 10);
      c.county = Pad(kCounty[(r >> 17) % 5], 15);
      // Three contacts in four have this blank, so in order 5 large groups share their first 36
      // characters.
      c.user1 = Pad((r >> 20) % 4 ? "" : "Customer " + std::to_string(random() % 50), 36);
      // Four in five get a date from 1950 to 2019 with a day of 1 to 28, written year first so
      // that text order is date order. The rest get 8 blanks, which sort before any digit.
      c.date = (r >> 22) % 5 ? std::to_string(19500101 + (random() % 70) * 10000 +
                                              (random() % 12) * 100 + random() % 28)
                             : std::string(8, ' ');
      out.push_back(std::move(c));
    }
    return out;
  }();
  return contacts;
}

// The key of record `c` in sort order 1..6.
std::string KeyOf(int order, const Contact& c) {
  switch (order) {
    case 1: return TrimmedNameKey(c.first, c.last, c.company);
    case 2: return TrimmedNameKey(c.last, c.first, c.company);
    case 3: return TrimmedNameKey(c.company, c.last, c.first);
    case 4: return Upper(c.postcode + c.county);
    // Orders 4 and 5 are not trimmed: a blank user1 puts 36 blanks at the front of the key.
    case 5: return Upper(c.user1 + c.last + c.first);
    default: return c.date;
  }
}

// Indexed by sort order, with slot 0 unused. The lengths must match what KeyOf returns: 13 + 18 +
// 36 = 67 for the names, 10 + 15 = 25 for order 4, 36 + 18 + 13 = 67 for order 5.
const int kKeyLengths[] = {0, 67, 67, 67, 25, 67, 8};

// One sequential pass over the records: the (key, record number) pairs of an order.
std::vector<IndexEntry> EntriesOf(int order) {
  const std::vector<Contact>& contacts = Contacts();
  std::vector<IndexEntry> entries;
  entries.reserve(contacts.size());
  for (size_t i = 0; i < contacts.size(); ++i) {
    // Record numbers start at 1, so contacts[0] is record 1. The pairs come out in record order,
    // not key order; sorting is left to whoever takes them.
    entries.push_back({KeyOf(order, contacts[i]), uint32_t(i + 1)});
  }
  return entries;
}

BenchDir& Dir() {
  // All benchmarks here share this directory until exit, so each needs file names of its own.
  static BenchDir dir("index-bench");
  return dir;
}

const std::vector<IndexEntry>& NameEntries() {
  static const std::vector<IndexEntry> entries = EntriesOf(1);
  return entries;
}

// The first-name index over all records, built once for the read benchmarks.
const std::string& BuiltIndex() {
  static const std::string path = [] {
    std::string p = Dir().File("bench.x01");
    // BuildIndex is given the vector to consume, so it gets a copy and the cached pairs stay whole
    // for the other benchmarks.
    std::vector<IndexEntry> copy = NameEntries();
    BuildIndex(p, 67, "substr(alltrim(upper(FIRST+LAST+COMPANY))+space(67), 1, 67)",
               std::move(copy));
    return p;
  }();
  return path;
}

void BM_SortNameKeysOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh unsorted copy for each pass, made with the clock stopped; sorting the same vector
    // twice would time already sorted input.
    std::vector<IndexEntry> copy = NameEntries();
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_SortNameKeysOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildOneNameIndex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<IndexEntry> copy = NameEntries();
    std::filesystem::remove(Dir().File("one.x01"));  // a new file each time, not a rebuild
    state.ResumeTiming();
    // The keys arrive ready made from KeyOf, so the expression text passed here has no part in
    // computing them.
    BuildIndex(Dir().File("one.x01"), 67, "FIRST", std::move(copy));
  }
}
BENCHMARK(BM_BuildOneNameIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// Rebuilding the open name index in place (the new tree is written twice, with syncs).
void BM_RebuildOneNameIndexInPlace(benchmark::State& state) {
  const std::string path = Dir().File("rebuild.x01");
  // The copy keeps the shared index unchanged. Overwriting is allowed because the library may call
  // this function more than once, and copy_file fails on an existing target by default.
  std::filesystem::copy_file(BuiltIndex(), path, std::filesystem::copy_options::overwrite_existing);
  IndexFile index;
  index.Open(path);
  // Each pass rebuilds the file the pass before left behind, under the same open IndexFile.
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<IndexEntry> copy = NameEntries();
    state.ResumeTiming();
    index.Rebuild(67, "FIRST", KeyType::kText, std::move(copy), TableStamp());
  }
}
BENCHMARK(BM_RebuildOneNameIndexInPlace)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SixOrdersPassAndSortOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (int order = 1; order <= 6; ++order) {
      // Making the keys is timed along with the sort, as it is in BM_SixOrdersBuild, so the
      // difference between the two is the cost of writing the indexes.
      std::vector<IndexEntry> entries = EntriesOf(order);
      std::sort(entries.begin(), entries.end());
      benchmark::DoNotOptimize(entries.data());
    }
  }
}
BENCHMARK(BM_SixOrdersPassAndSortOnly)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SixOrdersBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    for (int order = 1; order <= 6; ++order) {
      // Deleting the last pass's files off the clock makes each build start from no file.
      std::filesystem::remove(Dir().File("six.x0" + std::to_string(order)));
    }
    state.ResumeTiming();
    for (int order = 1; order <= 6; ++order) {
      BuildIndex(Dir().File("six.x0" + std::to_string(order)), kKeyLengths[order], "K",
                 EntriesOf(order), order == 6 ? KeyType::kDate : KeyType::kText);
    }
  }
}
BENCHMARK(BM_SixOrdersBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

// A walk in key order holding one read scope (as a table walk does).
void BM_FullWalkInReadScope(benchmark::State& state) {
  IndexFile index;
  index.Open(BuiltIndex(), IndexOpenMode::kReadOnly);
  for (auto _ : state) {
    // Declared before the cursor, so it is destroyed after it and covers the whole walk.
    IndexFile::ReadScope scope(&index);
    IndexCursor cursor(&index);
    // Adding up the record numbers uses every step's result. Over a million entries the sum is
    // 500,000,500,000, too large for 32 bits.
    uint64_t sum = 0;
    for (bool ok = cursor.First(); ok; ok = cursor.Next()) sum += cursor.recno();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kRecords));
}
BENCHMARK(BM_FullWalkInReadScope)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same walk locking and checking the header at every step.
void BM_FullWalkLockingEachStep(benchmark::State& state) {
  IndexFile index;
  index.Open(BuiltIndex(), IndexOpenMode::kReadOnly);
  for (auto _ : state) {
    // Without a ReadScope but otherwise the same loop, so the gap to the walk above is the price
    // of locking at each step.
    IndexCursor cursor(&index);
    uint64_t sum = 0;
    for (bool ok = cursor.First(); ok; ok = cursor.Next()) sum += cursor.recno();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kRecords));
}
BENCHMARK(BM_FullWalkLockingEachStep)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GoToOrdinalRandom(benchmark::State& state) {
  IndexFile index;
  index.Open(BuiltIndex(), IndexOpenMode::kReadOnly);
  IndexCursor cursor(&index);
  std::mt19937 random(7);
  for (auto _ : state) {
    // Ordinals run from 1 to kRecords, hence the added 1; the draw gives 0 to 999,999.
    benchmark::DoNotOptimize(cursor.GoToOrdinal(1 + random() % kRecords));
  }
}
BENCHMARK(BM_GoToOrdinalRandom)->Unit(benchmark::kMicrosecond);

// The ordinal of a record at a random place (the table view's scroll position).
void BM_OrdinalOfRandom(benchmark::State& state) {
  IndexFile index;
  index.Open(BuiltIndex(), IndexOpenMode::kReadOnly);
  const std::vector<IndexEntry>& entries = NameEntries();
  std::mt19937 random(9);
  for (auto _ : state) {
    // The shared index was built from these same pairs, so the entry looked up is always in it.
    // The record number goes along with the key because two contacts may have equal keys.
    const IndexEntry& e = entries[random() % entries.size()];
    benchmark::DoNotOptimize(index.OrdinalOf(e.key, e.recno));
  }
}
BENCHMARK(BM_OrdinalOfRandom)->Unit(benchmark::kMicrosecond);

// Cursor::Ordinal() after a seek to a random record.
void BM_SeekThenOrdinalRandom(benchmark::State& state) {
  IndexFile index;
  index.Open(BuiltIndex(), IndexOpenMode::kReadOnly);
  IndexCursor cursor(&index);
  const std::vector<IndexEntry>& entries = NameEntries();
  std::mt19937 random(11);
  for (auto _ : state) {
    const IndexEntry& e = entries[random() % entries.size()];
    // Both the seek and the ordinal that follows are timed.
    cursor.Seek(e.key, e.recno);
    benchmark::DoNotOptimize(cursor.Ordinal());
  }
}
BENCHMARK(BM_SeekThenOrdinalRandom)->Unit(benchmark::kMicrosecond);

// 10,000 random inserts then the 10,000 erases of the same entries, on the million entries.
void BM_TenThousandInsertsAndErases(benchmark::State& state) {
  const std::vector<Contact>& contacts = Contacts();
  std::mt19937 random(13);
  std::vector<IndexEntry> changes;
  for (uint32_t i = 0; i < 10000; ++i) {
    const Contact& c = contacts[random() % contacts.size()];
    // Keys are borrowed from existing contacts, so inserts are spread over the whole tree, while
    // record numbers 1,000,001 to 1,010,000 lie above those in use. The erases therefore match
    // only the entries inserted here.
    changes.push_back({KeyOf(1, c), uint32_t(kRecords + 1 + i)});
  }
  const std::string path = Dir().File("changes.x01");
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass starts from the same million-entry tree. The IndexFile is declared inside the
    // loop, so it is gone before the next pass copies over its file.
    std::filesystem::copy_file(BuiltIndex(), path,
                               std::filesystem::copy_options::overwrite_existing);
    IndexFile index;
    index.Open(path);
    state.ResumeTiming();
    for (const IndexEntry& e : changes) index.Insert(e.key, e.recno);
    for (const IndexEntry& e : changes) index.Erase(e.key, e.recno);
  }
  // 10,000 inserts and 10,000 erases make up one pass.
  state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}
BENCHMARK(BM_TenThousandInsertsAndErases)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
