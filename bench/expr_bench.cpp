// Speed of the condition language: evaluating Select Records conditions over a million
// in-memory Address Book records, against a baseline that only scans each record's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "expr/expr_test_records.h"
#include "expr/filter.h"

namespace {

using rostelle::DateFormat;
using rostelle::RecordFormat;
using rostelle::expr::Compile;
using rostelle::expr::Filter;
using rostelle::expr::testing::AddressBookFields;
using rostelle::expr::testing::RecordBuilder;

constexpr int kRecords = 1000000;

const char* const kFirst[] = {"John", "Mary", "Peter", "Anne", "David", "Susan", "Michael",
                              "Elizabeth", "James", "Margaret", "Robert", "Patricia", "Ian",
                              "Gwen", "Thomas", "Helen", "Andrew", "Claire"};
const char* const kLast[] = {"Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson",
                             "Johnson", "Davies", "Robinson", "Wright", "Thompson", "Evans",
                             "Walker", "White", "Roberts", "Green", "Hall", "Wood", "Jackson",
                             "Clarke", "Goldsmith", "Smithers", "SMITH", "O'Neil", "MacDonald",
                             "Hughes", "Edwards", "Hill", "Moore", "Harris"};
const char* const kCompany[] = {"", "", "Acme Ltd", "Northern Rail", "Smith & Sons",
                                "Blue Door Bakery", "City Council", "Harbour Books"};
const char* const kTown[] = {"London", "Leeds", "York", "Bristol", "Cardiff", "Glasgow",
                             "Norwich", "Bath", "Exeter", "Durham"};

struct Table {
  RecordFormat format{AddressBookFields()};
  std::string bytes;  // kRecords records back to back
  int length = format.record_length();

  Table() {
    std::mt19937 random(1993);
    auto pick = [&](const auto& list) {
      return list[random() % (sizeof(list) / sizeof(list[0]))];
    };
    bytes.reserve(static_cast<size_t>(length) * kRecords);
    for (int i = 0; i < kRecords; ++i) {
      RecordBuilder record(format);
      record.Set("MR_MS", random() % 2 ? "Mr." : "Ms.")
          .Set("FIRST", pick(kFirst))
          .Set("LAST", pick(kLast))
          .Set("COMPANY", pick(kCompany))
          .Set("ADDRESS1", std::to_string(random() % 200 + 1) + " High Street")
          .Set("TOWN", pick(kTown))
          .Set("LIST1", random() % 4 ? "F" : "T")
          .Set("DATE", "1993" + std::string(random() % 2 ? "01" : "11") + "15");
      bytes += record.bytes();
    }
  }

  std::string_view Record(int i) const {
    return std::string_view(bytes).substr(static_cast<size_t>(i) * length, length);
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

// Each benchmark makes kRecords evaluations. With range(0) == kRecords every record is visited
// once (the scan is bound by memory latency); with a smaller span the same first records are
// visited again and again, so they stay in cache as a record just read from the file does.
template <typename PerRecord>
int Scan(benchmark::State& state, PerRecord per_record) {
  const Table& table = TheTable();
  const int span = static_cast<int>(state.range(0));
  int count = 0;
  for (auto _ : state) {
    count = 0;
    for (int done = 0; done < kRecords; done += span) {
      for (int i = 0; i < span; ++i) count += per_record(table.Record(i));
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  return count;
}

void RunCondition(benchmark::State& state, const char* text) {
  const Filter filter = *Compile(text, TheTable().format, DateFormat::kAmerican).filter;
  const int matches = Scan(state, [&](std::string_view record) { return filter.Matches(record); });
  state.counters["matches"] = matches;
}

// The baseline: touch every byte of every record once, the cheapest possible full scan.
void BM_BaselineMemchr(benchmark::State& state) {
  Scan(state, [](std::string_view record) {
    return std::memchr(record.data(), '\x01', record.size()) != nullptr;
  });
}
BENCHMARK(BM_BaselineMemchr)->Arg(kRecords)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_UpperContainsLast(benchmark::State& state) {
  RunCondition(state, "upper(\"smith\")$upper(LAST)");
}
BENCHMARK(BM_UpperContainsLast)->Arg(kRecords)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_ExactPrefixLast(benchmark::State& state) { RunCondition(state, "LAST=\"Smith\""); }
BENCHMARK(BM_ExactPrefixLast)->Arg(kRecords)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_CompoundCondition(benchmark::State& state) {
  RunCondition(state,
               "upper(LAST)=upper(\"S\").AND.(LIST1=.T..OR.DATE>=ctod(\"06/01/93\"))"
               ".and.!deleted()");
}
BENCHMARK(BM_CompoundCondition)->Arg(kRecords)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
