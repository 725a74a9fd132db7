// Table layer speed on a million Address Book records: appending them, reading every field of
// every record in record order (with and without the read-ahead window), a million random
// go-to-and-read, against a plain sequential read of the same file. The table lives in a
// temporary directory that is removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {
namespace {

constexpr uint32_t kRecords = 1000000;

class BenchTable {
 public:
  const std::string& path() const { return path_; }

 private:
  BenchDir dir_{"bench"};
  std::string path_ = dir_.File("contacts.dbf");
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

// The same records built as bytes and appended with one write each (imports, copies).
void BM_AppendRecordBytes(benchmark::State& state) {
  for (auto _ : state) {
    Table::Create(Bench().path(), AddressBookLayout());
    Table table;
    table.Open(Bench().path(), OpenMode::kShared, Access::kReadWrite);
    const RecordFormat& format = table.format();
    const std::string blank = BlankRecord(format);
    std::string record;
    auto put = [&](int position, const std::string& text) {
      PutField(format, position, text, &record);
    };
    for (uint32_t i = 0; i < kRecords; ++i) {
      record = blank;
      std::string n = std::to_string(i);
      put(2, "First" + n);
      put(4, "Last" + n);
      put(8, "Company " + n);
      put(11, "Town");
      put(13, n);
      if (i % 2 == 0) put(22, "T");
      put(26, DateToStored(Date{1990 + static_cast<int>(i % 30), 1 + static_cast<int>(i % 12), 1}));
      table.AppendRecord(record);
    }
    table.Commit();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendRecordBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    table.Commit();  // on disk, so the reads below do not compete with write-back
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendAddressBook)->Iterations(1)->Unit(benchmark::kMillisecond);

// The plain read of the same file, with cat's 128 KiB blocks and with blocks of the read-ahead
// window's size (page-aligned copies are markedly slower on some processors).
void BM_BaselineSequentialRead(benchmark::State& state) {
  std::vector<char> buffer(static_cast<size_t>(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    int fd = ::open(Bench().path().c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) bytes += n;
    ::close(fd);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BaselineSequentialRead)->Arg(128 * 1024)->Arg(221 * 591)->Iterations(5)
    ->Unit(benchmark::kMillisecond);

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
