// Find and selection speed on a million Address Book records, beside a plain sequential read of
// the same file in the same run: the walk under the selection upper("smith")$upper(LAST) to its
// end, Count under it, a Find in LAST that matches only the last record, and a Find in all
// fields that matches nothing. The table lives in a temporary directory removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "expr/filter.h"
#include "expr/table_filter.h"
#include "select/condition_text.h"
#include "select/find_scan.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {
namespace {

constexpr uint32_t kRecords = 1000000;

class BenchTable {
 public:
  BenchTable() { Build(); }
  const std::string& path() const { return path_; }

 private:
  // One record in a thousand has a last name holding "Smith"; only the last is "Zyx-Last".
  void Build() {
    Table::Create(path_, AddressBookLayout());
    Table table;
    table.Open(path_, OpenMode::kShared, Access::kReadWrite);
    const RecordFormat& format = table.format();
    const std::string blank = BlankRecord(format);
    std::string record;
    auto put = [&](int position, const std::string& text) {
      PutField(format, position, text, &record);
    };
    for (uint32_t i = 0; i < kRecords; ++i) {
      record = blank;
      std::string n = std::to_string(i);
      put(1, "Mr.");
      put(2, "First" + n);
      put(4, i + 1 == kRecords ? "Zyx-Last" : i % 1000 == 7 ? "Goldsmith" + n : "Last" + n);
      put(8, "Company " + n);
      put(9, n + " High Street");
      put(11, "Town");
      put(13, n);
      put(15, "0113 496 " + n);
      put(26, DateToStored(Date{1990 + static_cast<int>(i % 30), 1 + static_cast<int>(i % 12), 1}));
      table.AppendRecord(record);
    }
    table.Commit();
  }

  BenchDir dir_{"select-bench"};
  std::string path_ = dir_.File("contacts.dbf");
};

BenchTable& Bench() {
  static BenchTable table;
  return table;
}

void Open(Table& table) { table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly); }

expr::Filter CompileFor(const Table& table, const std::string& text) {
  return *expr::Compile(text, table.format(), DateFormat::kAmerican).filter;
}

void BM_BaselineSequentialRead(benchmark::State& state) {
  std::vector<char> buffer(128 * 1024);
  int64_t bytes = 0;
  for (auto _ : state) {
    int fd = ::open(Bench().path().c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) bytes += n;
    ::close(fd);
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BaselineSequentialRead)->Iterations(5)->Unit(benchmark::kMillisecond);

// The walk the record view and the table view make under the selection.
void BM_SelectionWalk(benchmark::State& state) {
  Table table;
  Open(table);
  table.SetFilter(expr::MakeRecordFilter(
      CompileFor(table, "upper(\"smith\")$upper(LAST)"), table.file()));
  uint64_t seen = 0;
  for (auto _ : state) {
    Table::SequentialScope walk(table);
    for (table.GoTop(); !table.eof(); table.Skip()) ++seen;
  }
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SelectionWalk)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CountUnderSelection(benchmark::State& state) {
  Table table;
  Open(table);
  table.SetFilter(expr::MakeRecordFilter(
      CompileFor(table, "upper(\"smith\")$upper(LAST)"), table.file()));
  uint64_t counted = 0;
  for (auto _ : state) counted = select::CountVisibleRecords(table);
  if (counted != kRecords / 1000) state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CountUnderSelection)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FindInLastMatchingOnlyTheLast(benchmark::State& state) {
  Table table;
  Open(table);
  const std::string condition = select::FindCondition(
      "LAST", FieldType::kCharacter, "zyx-last", select::MatchCase::kIgnore,
      select::FindPlace::kAnywhere);
  expr::Filter filter = CompileFor(table, condition);
  for (auto _ : state) {
    table.GoTop();
    if (!select::ScanCondition(table, filter) || table.RecordNumber() != kRecords) {
      state.SkipWithError("not found");
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FindInLastMatchingOnlyTheLast)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FindInAllFieldsMatchingNothing(benchmark::State& state) {
  Table table;
  Open(table);
  for (auto _ : state) {
    table.GoTop();
    if (select::ScanRecordTexts(table, kAddressBook, "nowhere at all", select::MatchCase::kIgnore,
                                DateFormat::kAmerican)) {
      state.SkipWithError("found");
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FindInAllFieldsMatchingNothing)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rostelle
