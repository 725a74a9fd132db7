// The duplicate finder on a million Address Book records: 70,000 postcodes of about fourteen
// records each on 200 streets, five thousand last names, phones for most, and one person in a
// hundred recorded a second time (by a nickname, with another postcode, or without the phone). Reports the groups found
// and the process's peak memory; the table lives in a temporary directory removed at exit.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "duplicates/duplicate_finder.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {
namespace {

constexpr uint32_t kRecords = 1000000;

const char* const kFirst[] = {"Robert", "William", "Margaret", "Elizabeth", "James",  "Mary",
                              "John",   "Susan",   "Michael",  "Sarah",     "David",  "Helen",
                              "Thomas", "Karen",   "Richard",  "Laura",     "Andrew", "Emma",
                              "Peter",  "Anne",    "Paul",     "Claire",    "Mark",   "Ruth"};
const char* const kShort[] = {"Bob", "Bill", "Peggy", "Liz", "Jim",  "Molly", "Jack", "Sue",
                              "Mike", "Sally", "Dave", "Helen", "Tom", "Karen", "Dick", "Laura",
                              "Andy", "Emma", "Pete", "Annie", "Paul", "Claire", "Mark", "Ruth"};
const char* const kStreetNames[] = {"High",  "Church", "Mill",  "Station", "Park",  "Kings",
                                    "Manor", "Orchard", "Elm",  "Beech",   "Willow", "Chapel",
                                    "Bridge", "Market", "Castle", "Abbey",  "Meadow", "River",
                                    "Oak",   "Ash",    "Cedar", "Hill",    "Green", "North",
                                    "South"};
const char* const kStreetTypes[] = {"Street", "Lane", "Road",  "Avenue",
                                    "Close",  "Way",  "Drive", "Grove"};

std::string LastName(uint32_t n) {
  static const char* const kSyllables[] = {"ash", "bar", "cot", "dun", "el", "far", "gil",
                                           "hol", "ing", "ken", "lam", "mor", "nor", "ot",
                                           "pen", "rad", "son", "ton", "wick", "ley"};
  std::string name;
  for (int i = 0; i < 3; ++i, n /= 20) name += kSyllables[n % 20];
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

class BenchTable {
 public:
  BenchTable() { Build(); }
  const std::string& path() const { return path_; }

 private:
  void Build() {
    Table::Create(path_, AddressBookLayout());
    Table table;
    table.Open(path_, OpenMode::kExclusive, Access::kReadWrite);
    const RecordFormat& format = table.format();
    const std::string blank = BlankRecord(format);
    std::mt19937 random(11);
    std::string record;
    auto put = [&](int position, const std::string& text) {
      PutField(format, position, text, &record);
    };
    Table::AppendRun run(table);
    std::string previous;
    uint32_t first = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
      if (i % 100 == 99) {
        // The previous person again, written otherwise.
        record = previous;
        switch (random() % 3) {
          case 0:
            put(2, kShort[first]);
            break;
          case 1:
            put(13, "ls" + std::to_string(random() % 70000));
            break;
          default:
            put(15, "");
            break;
        }
      } else {
        record = blank;
        uint32_t postcode = random() % 70000;
        first = random() % 24;
        put(2, kFirst[first]);
        put(4, LastName(random() % 5000));
        put(9, std::to_string(1 + random() % 60) + " " + kStreetNames[postcode % 25] + " " +
                   kStreetTypes[postcode / 25 % 8]);
        put(11, "Leeds");
        put(13, "LS" + std::to_string(postcode / 1000) + " " + std::to_string(postcode % 1000));
        if (random() % 10 < 7) put(15, "0113 " + std::to_string(2000000 + random() % 7000000));
        previous = record;
      }
      table.AppendRecord(record);
      run.Appended();
    }
    table.Commit();
  }

  BenchDir dir_{"duplicates-bench"};
  std::string path_ = dir_.File("contacts.dbf");
};

BenchTable& Bench() {
  static BenchTable table;
  return table;
}

void BM_FindDuplicatesInAMillionRecords(benchmark::State& state) {
  Bench();
  size_t groups = 0;
  FinderStats stats;
  for (auto _ : state) {
    Table table;
    table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
    stats = FinderStats();
    groups = FindDuplicates(table, kDefaultDuplicateThreshold, {}, &stats).size();
  }
  struct rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["groups"] = static_cast<double>(groups);
  state.counters["pairs_compared"] = static_cast<double>(stats.compared);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FindDuplicatesInAMillionRecords)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rostelle
