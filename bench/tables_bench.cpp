// Table layer speed on a million Address Book records: appending them, reading every field of
// every record in record order (with and without the read-ahead window), a million random
// go-to-and-read, against a plain sequential read of the same file. The table lives in a
// temporary directory that is removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {
namespace {

constexpr uint32_t kRecords = 1000000;

class BenchTable {
 public:
  BenchTable() {
    char pattern[] = "/tmp/rostelle-bench-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
    path_ = dir_ + "/contacts.dbf";
  }
  ~BenchTable() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

BenchTable& Bench() {
  static BenchTable table;
  return table;
}

// Reads every field of the current record through the typed accessors.
size_t ReadFields(Table& table) {
  size_t sum = 0;
  for (int i = 1; i <= table.FieldCount(); ++i) {
    switch (table.format().field(i).desc.type) {
      case FieldType::kCharacter: sum += table.FieldText(i).size(); break;
      case FieldType::kLogical: sum += table.FieldLogical(i); break;
      case FieldType::kDate: sum += table.FieldDate(i).day; break;
      case FieldType::kMemo: sum += table.FieldMemo(i).size(); break;
      default: sum += static_cast<size_t>(table.FieldNumber(i)); break;
    }
  }
  return sum;
}

void BM_AppendAddressBook(benchmark::State& state) {
  for (auto _ : state) {
    Table::Create(Bench().path(), AddressBookLayout());
    Table table;
    table.Open(Bench().path(), OpenMode::kShared, Access::kReadWrite);
    for (uint32_t i = 0; i < kRecords; ++i) {
      table.AppendBlank();
      std::string n = std::to_string(i);
      table.PutText(2, "First" + n);
      table.PutText(4, "Last" + n);
      table.PutText(8, "Company " + n);
      table.PutText(11, "Town");
      table.PutText(13, n);
      table.PutLogical(22, i % 2 == 0);
      table.PutDate(26, Date{1990 + static_cast<int>(i % 30), 1 + static_cast<int>(i % 12), 1});
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendAddressBook)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BaselineSequentialRead(benchmark::State& state) {
  std::vector<char> buffer(128 * 1024);
  int64_t bytes = 0;
  for (auto _ : state) {
    int fd = ::open(Bench().path().c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) bytes += n;
    ::close(fd);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BaselineSequentialRead)->Iterations(5)->Unit(benchmark::kMillisecond);

void ReadAll(benchmark::State& state, bool window) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  size_t sum = 0;
  for (auto _ : state) {
    std::optional<Table::SequentialScope> scope;
    if (window) scope.emplace(table);
    for (table.GoTop(); !table.eof(); table.Skip()) sum += ReadFields(table);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadAllInRecordOrder(benchmark::State& state) { ReadAll(state, true); }
BENCHMARK(BM_ReadAllInRecordOrder)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ReadAllInRecordOrderFreshReads(benchmark::State& state) { ReadAll(state, false); }
BENCHMARK(BM_ReadAllInRecordOrderFreshReads)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RandomGoToAndRead(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  std::mt19937 random(42);
  std::uniform_int_distribution<uint32_t> pick(1, kRecords);
  size_t sum = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kRecords; ++i) {
      table.GoTo(pick(random));
      sum += ReadFields(table);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RandomGoToAndRead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rostelle
