// Writing the label data table (DOMAKEPRO) for 10,000 and 100,000 Address Book records with the
// default layout, 6 lines and omission on: the baseline the report engine's PDF time is compared
// against. The source tables are built once in a temporary directory removed at exit.
#include <benchmark/benchmark.h>
#include <map>
#include <string>

#include "bench_support.h"
#include "print/label_data.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {
namespace {

BenchDir& Dir() {
  static BenchDir dir("labels-bench");
  return dir;
}

// An Address Book table of `count` records of address-like text (some lines empty), made once.
const std::string& SourceTable(int count) {
  static std::map<int, std::string> made;
  auto [it, fresh] = made.emplace(count, Dir().File("book" + std::to_string(count) + ".dbf"));
  if (!fresh) return it->second;
  Table::Create(it->second, AddressBookLayout());
  Table t;
  t.Open(it->second, OpenMode::kExclusive, Access::kReadWrite);
  const RecordFormat& format = t.format();
  std::string record = BlankRecord(format);
  auto put = [&](int position, const std::string& text) {
    PutField(format, position, text, &record);
  };
  for (int n = 0; n < count; ++n) {
    std::string id = std::to_string(n);
    put(6, "Mr John Smith " + id);
    put(7, n % 3 == 0 ? "Director" : "");
    put(8, "Acme Widgets Ltd");
    put(9, id + " High Street");
    put(10, n % 2 == 0 ? "Flat " + id : "");
    put(11, "Leeds");
    put(12, n % 4 == 0 ? "West Yorkshire" : "");
    put(13, "LS1 4AB");
    t.AppendRecord(record);
  }
  t.Commit();
  return it->second;
}

void BM_LabelDataTable(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  const std::string& path = SourceTable(count);
  Table table;
  table.Open(path, OpenMode::kShared, Access::kReadOnly);
  PrintLayout layout = DefaultLayout(kAddressBook);
  LabelTexts texts;
  LabelOptions options;
  options.lines = 6;
  LabelSource source{table, kAddressBook, layout, texts};
  std::string out = Dir().File("P$000000.pro");
  for (auto _ : state) {
    if (!DOMAKEPRO(source, options, out)) state.SkipWithError("DOMAKEPRO failed");
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["records"] = count;
}
BENCHMARK(BM_LabelDataTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rostelle
