// Reading the table of another xBase program: a million Visual FoxPro records (text, integer,
// currency, date-time, double) walked with every field read, each record translated on the way,
// against a dBASE III table of the same values, read as it is. Both live in a temporary directory
// that is removed at exit.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tables/table.h"
#include "tables/testing/xbase_tables.h"

namespace rostelle {
namespace {

constexpr uint32_t kRecords = 1000000;

class BenchTables {
 public:
  BenchTables() {
    using testing::Le;
    std::vector<std::string> fox, native;
    fox.reserve(kRecords);
    native.reserve(kRecords);
    for (uint32_t i = 0; i < kRecords; ++i) {
      const std::string name = testing::Padded("Name " + std::to_string(i), 20);
      fox.push_back(name + Le(i, 4) + Le(uint64_t{i} * 125, 8) + Le(2459278 + i % 3000, 4) +
                    Le(0, 4) + Le(testing::BitsOf(i / 8.0), 8));
      native.push_back(name + Right(std::to_string(i), 11) + Right("12.3400", 21) + "20210304" +
                       Right(std::to_string(i / 8.0), 24));
    }
    Write(fox_,
          testing::TableBytes(
              0x30, {{"NAME", 'C', 20}, {"N", 'I', 4}, {"Y", 'Y', 8}, {"T", 'T', 8}, {"B", 'B', 8}},
              fox));
    Write(native_,
          testing::TableBytes(
              0x03,
              {{"NAME", 'C', 20}, {"N", 'N', 11}, {"Y", 'N', 21, 4}, {"T", 'D', 8}, {"B", 'N', 24}},
              native));
  }
  const std::string& fox() const { return fox_; }
  const std::string& native() const { return native_; }

 private:
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Right(const std::string& text, size_t width) {
    return std::string(width - text.size(), ' ') + text;
  }
  BenchDir dir_{"xbase"};
  std::string fox_ = dir_.File("fox.dbf");
  std::string native_ = dir_.File("native.dbf");
};

const BenchTables& Tables() {
  static const BenchTables tables;
  return tables;
}

void ReadAll(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Table table;
    table.Open(path, OpenMode::kShared, Access::kReadOnly);
    Table::SequentialScope scope(table);
    double sum = 0;
    for (table.GoTop(); !table.eof(); table.Skip()) {
      sum += table.FieldText(1).size() + table.FieldNumber(2) + table.FieldNumber(3) +
             table.FieldDate(4).day + table.FieldNumber(5);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadVisualFoxPro(benchmark::State& state) { ReadAll(state, Tables().fox()); }
BENCHMARK(BM_ReadVisualFoxPro)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReadDbase3OfTheSameValues(benchmark::State& state) { ReadAll(state, Tables().native()); }
BENCHMARK(BM_ReadDbase3OfTheSameValues)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rostelle
