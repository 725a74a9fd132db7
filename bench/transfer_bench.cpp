// Imports against the table layer's bulk append of the same records in the same run: 100,000
// records from a comma-delimited file, from a dBASE table through Match All, and 10,000 cards
// of a Cardfile; 100,000 vCards of the same contacts beside the comma-delimited import, and
// the export of 1,000,000 records as vCards beside their comma-delimited export. Each run appends to a fresh Address Book table; the *SixOrders runs to one
// with its six sort orders open, as the program has it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "orders/sort_orders.h"
#include "orders/table_append.h"
#include "orders/table_text.h"
#include "orders/table_vcard.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "transfer/core/cardfile.h"
#include "transfer/core/import_sources.h"

namespace rostelle {
namespace {

constexpr int kRecords = 100000;
constexpr int kCards = 10000;
constexpr int kExported = 1000000;

const std::filesystem::path& Dir() {
  // The lambda runs once, on the first call, and empties the directory before anything is written
  // to it. Later calls return the same path, so files made by one benchmark stay there for the
  // next.
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / "rostelle_transfer_bench";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string PathOf(const char* name) { return (Dir() / name).string(); }

// A comma-delimited file of kRecords lines in the Address Book layout (as our export writes it),
// with `first`, `last` and `town` in every record.
std::string WriteCsv(const char* name, const std::string& first, const std::string& last,
                     const std::string& town) {
  const std::string p = PathOf(name);
  std::ofstream out(p, std::ios::binary);
  for (int i = 0; i < kRecords; ++i) {
    out << "\"Mr\",\"" << first << "\",\"Q\",\"" << last << i << "\",\"\",\"\",\"Sales \"\"Lead\"\"\","
        << "\"Acme Tools Ltd.\",\"12 High Street\",\"\",\"" << town << "\",\"West Yorks\","
        << "\"LS1 4AB\",\"United Kingdom\",\"0113 496 0000\",\"\",\"\",\"\",\"\",\"\",\"\",F,T,F,"
        << "19940131\r\n";
  }
  out << '\x1A';
  return p;
}

const std::string& CsvFile() {
  static const std::string path = WriteCsv("people.csv", "John", "Smith", "Leeds");
  return path;
}
// The same with national letters: as DOS text (code page 437, read byte for byte) and as a
// spreadsheet writes it (UTF-8), which is detected and converted.
const std::string& DosCsvFile() {
  static const std::string path = WriteCsv("dos.csv", "J\x81rgen", "M\x81ller", "K\x94ln");
  return path;
}
const std::string& Utf8CsvFile() {
  static const std::string path =
      WriteCsv("utf8.csv", "J\xC3\xBCrgen", "M\xC3\xBCller", "K\xC3\xB6ln");
  return path;
}

// The same contacts as vCards, as a phone writes them.
const std::string& VcardFile() {
  static const std::string path = [] {
    const std::string p = PathOf("people.vcf");
    std::ofstream out(p, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) {
      out << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith" << i << ";John;Q;Mr;\r\nFN:Mr John Q Smith"
          << i << "\r\nORG:Acme Tools Ltd.\r\nTITLE:Sales \"Lead\"\r\n"
          << "ADR;TYPE=WORK:;;12 High Street;Leeds;West Yorks;LS1 4AB;United Kingdom\r\n"
          << "TEL;TYPE=HOME:0113 496 0000\r\nCATEGORIES:Friends\r\n"
          << "X-ROSTELLE-DATE:19940131\r\nEND:VCARD\r\n";
    }
    return p;
  }();
  return path;
}

// A table of kExported records of the same contacts, for the exports.
const std::string& MillionTable() {
  static const std::string path = [] {
    const std::string csv = PathOf("million.csv");
    {
      std::ofstream out(csv, std::ios::binary);
      for (int i = 0; i < kExported; ++i) {
        out << "\"Mr\",\"John\",\"Q\",\"Smith" << i << "\",\"\",\"\",\"Sales Lead\","
            << "\"Acme Tools Ltd.\",\"12 High Street\",\"\",\"Leeds\",\"West Yorks\",\"LS1 4AB\","
            << "\"United Kingdom\",\"0113 496 0000\",\"\",\"\",\"\",\"\",\"\",\"\",F,T,F,19940131\r\n";
      }
    }
    const std::string p = PathOf("million.dbf");
    Table::Create(p, AddressBookLayout());
    Table t;
    t.Open(p, OpenMode::kExclusive, Access::kReadWrite);
    AppendFromText(t, csv, TextKind::kDelimited);
    std::filesystem::remove(csv);
    return p;
  }();
  return path;
}

// The same records as a table.
const std::string& DbfSource() {
  static const std::string path = [] {
    const std::string p = PathOf("source.dbf");
    std::filesystem::remove(p);
    std::filesystem::remove(PathOf("source.dbt"));
    Table::Create(p, AddressBookLayout());
    Table t;
    t.Open(p, OpenMode::kExclusive, Access::kReadWrite);
    // Loading the table from CsvFile() keeps the two sources identical in content, and makes that
    // file first if no benchmark has asked for it yet.
    AppendFromText(t, CsvFile(), TextKind::kDelimited);
    return p;
  }();
  return path;
}

const std::vector<Card>& Cards() {
  static const std::vector<Card> cards = [] {
    std::vector<Card> out;
    for (int i = 0; i < kCards; ++i) {
      out.push_back({0, "Smith " + std::to_string(i),
                     "John Smith\r\nAcme Tools Ltd.\r\n12 High Street\r\nLeeds LS1 4AB\r\n"
                     "phone 0113 496 0000, fax 0113 496 0001, a note long enough to wrap"});
    }
    return out;
  }();
  return cards;
}

// A Cardfile of Cards() and the equivalent temporary table, for the bulk baseline.
const std::string& CardfileFile() {
  static const std::string path = [] {
    std::string bytes = "MGC";
    // Appends the low 16 bits of v, low byte first: 10,000 is 0x2710 and goes out as 10 27.
    auto put16 = [&](uint32_t v) {
      bytes.push_back(static_cast<char>(v & 0xFF));
      bytes.push_back(static_cast<char>(v >> 8));
    };
    put16(kCards);
    const size_t index = bytes.size();
    // The whole index is reserved as zeros, 52 bytes a card, before any card text. The offsets can
    // then be filled in as the texts are appended, and the entry bytes not set below stay zero.
    bytes.append(52 * static_cast<size_t>(kCards), '\0');
    for (int i = 0; i < kCards; ++i) {
      const Card& card = Cards()[static_cast<size_t>(i)];
      // The card's data starts at the current end of the file. For the first card that is 5 header
      // bytes plus 52 * 10,000, or 520,005 (0x7EF45), stored in the entry as 45 EF 07 00.
      const uint32_t offset = static_cast<uint32_t>(bytes.size());
      // This pointer is good only until bytes grows, since appending may move the buffer. The
      // offset and title must therefore be written before the put16 calls below.
      char* entry = bytes.data() + index + 52 * static_cast<size_t>(i);
      for (int k = 0; k < 4; ++k) entry[6 + k] = static_cast<char>((offset >> (8 * k)) & 0xFF);
      // At most 40 characters are copied, from byte 11 to byte 50, so the last byte of the 52
      // stays zero and ends even the longest title.
      card.title.copy(entry + 11, 40);
      put16(0);
      put16(static_cast<uint32_t>(card.text.size()));
      bytes += card.text;
    }
    const std::string p = PathOf("cards.crd");
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }();
  return path;
}

const std::string& CardTable() {
  static const std::string path = [] {
    const std::string p = PathOf("cards.dbf");
    Table::Create(p, CardfileFields());
    Table t;
    t.Open(p, OpenMode::kExclusive, Access::kReadWrite);
    for (const Card& card : Cards()) t.AppendRecord(CardfileRecord(t.format(), card));
    return p;
  }();
  return path;
}

// A fresh, empty target table, open in `table`.
void FreshTarget(Table* table) {
  // The previous run's table is closed before its files are deleted and made again under the same
  // names.
  table->Close();
  const std::string p = PathOf("target.dbf");
  std::filesystem::remove(p);
  std::filesystem::remove(PathOf("target.dbt"));
  Table::Create(p, AddressBookLayout());
  table->Open(p, OpenMode::kShared, Access::kReadWrite);
}

ImportSettings Settings() {
  ImportSettings settings;
  settings.kind = kAddressBook;
  // A fixed date instead of the clock's gives each run the same settings on whatever day it is
  // made.
  settings.today = Date{2026, 1, 1};
  return settings;
}

ImportJoins AllJoins() {
  return MatchAllJoins(AddressBookLayout(), AddressBookLayout());
}

enum class Orders { kNone, kSix };

// Calls run once per iteration on an empty target and times nothing else: closing, creating and
// indexing the table all happen while the timer is paused.
template <typename Run>
void Measure(benchmark::State& state, Run&& run, Orders orders = Orders::kNone) {
  Table target;
  // Declared after target, so it is destroyed first and the indexes go before the table they were
  // attached to.
  TableIndexes indexes;
  for (auto _ : state) {
    state.PauseTiming();
    indexes.CloseIndexes();
    FreshTarget(&target);
    if (orders == Orders::kSix) {
      // FreshTarget() deletes only the .dbf and .dbt files, so index files from the iteration
      // before may still be there. Rebuilding all of them, not just the missing ones, makes them
      // match the empty table.
      AttachSortOrders(kAddressBook, Rebuild::kAll, target.path(), target, indexes, 0);
    }
    state.ResumeTiming();
    run(target);
    benchmark::DoNotOptimize(target.RecordCount());
  }
}

void ImportCsv(benchmark::State& state, Orders orders, const std::string& csv = CsvFile()) {
  // The file's values are the layout's fields but the memo, in order (as the export writes them).
  ImportJoins joins;
  for (const FieldDescriptor& field : AddressBookLayout()) {
    if (field.type == FieldType::kMemo) continue;
    joins.push_back({"FIELD" + std::to_string(joins.size() + 1), field.name});
  }
  Measure(
      state,
      [&](Table& target) {
        ImportOutcome outcome;
        ImportFile(ImportType::kDelimited, csv, target, joins, {}, Settings(), &outcome);
      },
      orders);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BulkAppendCsv(benchmark::State& state, Orders orders) {
  const std::string& csv = CsvFile();
  Measure(state, [&](Table& target) { AppendFromText(target, csv, TextKind::kDelimited); },
          orders);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ImportCsv(benchmark::State& state) { ImportCsv(state, Orders::kNone); }
void BM_ImportCsvDosText(benchmark::State& state) {
  ImportCsv(state, Orders::kNone, DosCsvFile());
}
void BM_ImportCsvUtf8(benchmark::State& state) { ImportCsv(state, Orders::kNone, Utf8CsvFile()); }
void BM_BulkAppendCsv(benchmark::State& state) { BulkAppendCsv(state, Orders::kNone); }
void BM_ImportCsvSixOrders(benchmark::State& state) { ImportCsv(state, Orders::kSix); }
void BM_BulkAppendCsvSixOrders(benchmark::State& state) { BulkAppendCsv(state, Orders::kSix); }

void BM_ImportDbfMatchAll(benchmark::State& state) {
  // Fetched before Measure() starts, so making the source on first use isn't timed. The other
  // benchmarks here do the same.
  const std::string& source = DbfSource();
  Measure(state, [&](Table& target) {
    ImportOutcome outcome;
    ImportMatched(source, AllJoins(), target, Settings(), &outcome);
  });
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_BulkAppendDbf(benchmark::State& state) {
  const std::string& source = DbfSource();
  Measure(state, [&](Table& target) { AppendFromTable(target, source); });
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ImportCardfile(benchmark::State& state) {
  const std::string& crd = CardfileFile();
  // Each card's text has five lines. The first four are joined to fields and the phone line is
  // left out.
  const ImportJoins joins = {{"KEY", "LAST"}, {"LINE01", "FIRST"}, {"LINE02", "COMPANY"},
                             {"LINE03", "ADDRESS1"}, {"LINE04", "TOWN"}};
  Measure(state, [&](Table& target) {
    ImportOutcome outcome;
    ImportFile(ImportType::kCardfile, crd, target, joins, {}, Settings(), &outcome);
  });
  // Items are cards here, not records of the larger sources: five iterations count 50,000.
  state.SetItemsProcessed(state.iterations() * kCards);
}

void BM_BulkAppendCards(benchmark::State& state) {
  const std::string& cards = CardTable();
  Measure(state, [&](Table& target) { AppendFromTable(target, cards); });
  state.SetItemsProcessed(state.iterations() * kCards);
}

void BM_ImportVcard(benchmark::State& state) {
  const std::string& vcf = VcardFile();
  Measure(state, [&](Table& target) {
    ImportOutcome outcome;
    ImportSettings settings = Settings();
    settings.sublists = {"Customers", "Friends", "Family"};
    ImportFile(ImportType::kVcard, vcf, target, {}, {}, settings, &outcome);
    if (outcome.appended != kRecords) state.SkipWithError(outcome.problem.c_str());
  });
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <typename Write>
void ExportMillion(benchmark::State& state, Write&& write) {
  Table source;
  source.Open(MillionTable(), OpenMode::kShared, Access::kReadOnly);
  for (auto _ : state) {
    if (!write(source)) state.SkipWithError("the export failed");
  }
  state.SetItemsProcessed(state.iterations() * kExported);
}

void BM_ExportCsvMillion(benchmark::State& state) {
  ExportMillion(state, [](Table& t) {
    return CopyToText(t, PathOf("million_out.csv"), TextKind::kDelimited);
  });
}

void BM_ExportVcardMillion(benchmark::State& state) {
  VcardExportOptions options;
  options.rev = "20260101T000000Z";
  ExportMillion(state, [&](Table& t) { return CopyToVcard(t, PathOf("million.vcf"), options); });
}

BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCsvDosText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCsvUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BulkAppendCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCsvSixOrders)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BulkAppendCsvSixOrders)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportDbfMatchAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BulkAppendDbf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCardfile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BulkAppendCards)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportVcard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCsvMillion)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportVcardMillion)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace rostelle
