// Sort orders and bulk operations on a million Address Book records with realistic names:
// building all six index files (against the bound of the hardware: one mapped read, flat entries
// sorted one thread per key, the sorted entries written), with the peak memory of each,
// a walk in Last Name order, a selection walked in record order (against a raw sequential read),
// ordinal positions through the table layer, and a comma-delimited export. The table is written
// once per run in a temporary directory that is removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "expr/table_condition.h"
#include "orders/sort_orders.h"
#include "orders/table_bulk.h"
#include "orders/table_index.h"
#include "orders/table_text.h"
#include "tables/dbf_header.h"
#include "tables/index/flat_entries.h"
#include "tables/index/index_cursor.h"
#include "tables/index/index_file.h"
#include "tables/layouts.h"
#include "tables/sort_keys.h"
#include "tables/table.h"

namespace rostelle {
namespace {

constexpr uint32_t kRecords = 1000000;
constexpr uint32_t kChunk = 4096;

const char* const kFirst[] = {
    "James",    "Mary",      "John",    "Patricia",  "Robert",   "Jennifer",  "Michael",  "Linda",
    "William",  "Elizabeth", "David",   "Barbara",   "Richard",  "Susan",     "Joseph",   "Jessica",
    "Thomas",   "Sarah",     "Charles", "Karen",     "Daniel",   "Nancy",     "Matthew",  "Lisa",
    "Anthony",  "Margaret",  "Mark",    "Betty",     "Donald",   "Sandra",    "Steven",   "Ashley",
    "Paul",     "Dorothy",   "Andrew",  "Kimberly",  "Joshua",   "Emily",     "Kenneth",  "Donna",
    "Kevin",    "Michelle",  "Brian",   "Carol",     "George",   "Amanda",    "Edward",   "Melissa",
    "Ronald",   "Deborah",   "Timothy", "Stephanie", "Jason",    "Rebecca",   "Jeffrey",  "Laura",
    "Ryan",     "Sharon",    "Jacob",   "Cynthia",   "Gary",     "Kathleen",  "Nicholas", "Amy",
    "Eric",     "Shirley",   "Stephen", "Angela",    "Jonathan", "Helen",     "Larry",    "Anna",
    "Justin",   "Brenda",    "Scott",   "Pamela",    "Brandon",  "Nicole",    "Frank",    "Ruth",
    "Benjamin", "Katherine", "Gregory", "Samantha",  "Samuel",   "Christine", "Raymond",  "Emma",
    "Patrick",  "Catherine", "",
};
const char* const kLast[] = {
    "Smith",    "Johnson",   "Williams",   "Brown",     "Jones",    "Garcia",   "Miller",
    "Davis",    "Rodriguez", "Martinez",   "Hernandez", "Lopez",    "Gonzalez", "Wilson",
    "Anderson", "Thomas",    "Taylor",     "Moore",     "Jackson",  "Martin",   "Lee",
    "Perez",    "Thompson",  "White",      "Harris",    "Sanchez",  "Clark",    "Ramirez",
    "Lewis",    "Robinson",  "Walker",     "Young",     "Allen",    "King",     "Wright",
    "Scott",    "Torres",    "Nguyen",     "Hill",      "Flores",   "Green",    "Adams",
    "Nelson",   "Baker",     "Hall",       "Rivera",    "Campbell", "Mitchell", "Carter",
    "Roberts",  "Gomez",     "Phillips",   "Evans",     "Turner",   "Diaz",     "Parker",
    "Cruz",     "Edwards",   "Collins",    "Reyes",     "Stewart",  "Morris",   "Morales",
    "Murphy",   "Cook",      "Rogers",     "Gutierrez", "Ortiz",    "Morgan",   "Cooper",
    "Peterson", "Bailey",    "Reed",       "Kelly",     "Howard",   "Ramos",    "Kim",
    "Cox",      "Ward",      "Richardson", "Watson",    "Brooks",   "Chavez",   "Wood",
    "James",    "Bennett",   "Gray",       "Mendoza",   "Ruiz",     "Hughes",   "Price",
    "Alvarez",  "Castillo",  "Sanders",    "Patel",     "Myers",    "Long",     "Ross",
    "Foster",   "Smithson",  "Goldsmith",  "",
};
const char* const kCompany[] = {
    "",
    "",
    "",
    "",
    "Acme Trading Ltd",
    "Northwind Traders",
    "Blue Harbour Shipping",
    "Greenfield Farms",
    "Oakley & Sons",
    "Riverside Dental",
    "Summit Consulting",
    "Parkway Motors",
    "Harper Legal Services",
    "Silver Birch Nursery",
    "Meridian Insurance",
};
const char* const kTown[] = {"Springfield", "Riverton", "Fairview",   "Kingston", "Ashford",
                             "Milton",      "Clayton",  "Georgetown", "Salem",    "Bristol"};
const char* const kCounty[] = {"Kent", "Essex", "Surrey", "Devon", "Norfolk", "Dorset", "Cumbria"};

template <size_t N>
const char* Pick(const char* const (&list)[N], std::mt19937& rng) {
  return list[rng() % N];
}

class OrdersBench {
 public:
  OrdersBench() { Write(); }
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_.path(); }

 private:
  // Writes the table file in one pass (the memo file comes from Table::Create).
  void Write() {
    FieldList fields = AddressBookLayout();
    Table::Create(path_, fields);
    RecordFormat format(fields);
    std::mt19937 rng(20240229);
    std::string bytes = EncodeDbfHeader(fields, kRecords);
    std::string record;
    auto put = [&](int position, const std::string& text) {
      PutField(format, position, text, &record);
    };
    bytes.reserve(bytes.size() + static_cast<size_t>(kRecords) * format.record_length() + 1);
    for (uint32_t i = 0; i < kRecords; ++i) {
      record.assign(format.record_length(), ' ');
      put(2, Pick(kFirst, rng));
      put(4, Pick(kLast, rng));
      put(8, Pick(kCompany, rng));
      put(9, std::to_string(1 + rng() % 999) + " High Street");
      put(11, Pick(kTown, rng));
      put(12, Pick(kCounty, rng));
      char postcode[16];
      std::snprintf(postcode, sizeof postcode, "%05u", static_cast<unsigned>(rng() % 100000));
      put(13, postcode);
      for (int list = 22; list <= 24; ++list) put(list, rng() % 4 == 0 ? "T" : "F");
      if (rng() % 5 != 0) {
        char date[16];
        std::snprintf(date, sizeof date, "%04u%02u%02u", 1950 + static_cast<unsigned>(rng() % 70),
                      1 + static_cast<unsigned>(rng() % 12), 1 + static_cast<unsigned>(rng() % 28));
        put(26, date);
      }
      if (rng() % 50 == 0) record[0] = kRecordDeleted;
      bytes += record;
    }
    bytes.push_back(kDbfEndOfFile);
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  BenchDir dir_{"orders-bench"};
  std::string path_ = dir_.File("contacts.dbf");
};

OrdersBench& Bench() {
  static OrdersBench bench;
  return bench;
}

// The table open with its six orders attached (built on first use).
struct Attached {
  Attached() {
    SetHidingDeleted(false);
    table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
    AttachSortOrders(kAddressBook, Rebuild::kMissingOnly, Bench().path(), table, indexes, 0);
  }
  Table table;
  TableIndexes indexes;
};

// Reads every record of the file in chunks, handing each to `use`.
template <typename Use>
void ReadAll(const Table& table, Use&& use) {
  const size_t length = table.format().record_length();
  const uint32_t count = table.file().record_count();
  std::string buffer(static_cast<size_t>(kChunk) * length, ' ');
  for (uint32_t first = 1; first <= count; first += kChunk) {
    uint32_t n = std::min(kChunk, count - first + 1);
    ErrorRecord error;
    table.file().ReadRecords(first, n, buffer.data(), &error);
    for (uint32_t i = 0; i < n; ++i)
      use(first + i, std::string_view(buffer.data() + i * length, length));
  }
}

// The peak resident memory of the process since the last ResetPeakMemory(), in MB (0 where the
// system does not say).
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMemoryMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void BM_BuildAllSixIndexes(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  TableIndexes indexes;
  double peak = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    AttachSortOrders(kAddressBook, Rebuild::kAll, Bench().path(), table, indexes, 0);
    peak = std::max(peak, PeakMemoryMB());
  }
  state.counters["peak_MB"] = peak;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildAllSixIndexes)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same rebuild over six files whose trees differ from the new ones (an entry added to each
// first, which a rebuild drops), so that each file is written twice, as after changes.
void BM_RebuildAllSixChanged(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  TableIndexes indexes;
  AttachSortOrders(kAddressBook, Rebuild::kMissingOnly, Bench().path(), table, indexes, 0);
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    indexes.CloseIndexes();
    for (const OrderSpec& order_spec : OrdersOfKind(kAddressBook)) {
      IndexFile file;
      file.Open(SortOrderFile(Bench().path(), order_spec));
      file.Insert(std::string(size_t(file.key_length()), ' '), kRecords + 1);
    }
    ResetPeakMemory();
    state.ResumeTiming();
    AttachSortOrders(kAddressBook, Rebuild::kAll, Bench().path(), table, indexes, 0);
    peak = std::max(peak, PeakMemoryMB());
  }
  state.counters["peak_MB"] = peak;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RebuildAllSixChanged)->Unit(benchmark::kMillisecond)->Iterations(2);

// The bound of that build on this machine: the table mapped and read once, each order's keys
// made into flat fixed-width entries, sorted and written to a file of its own, one thread per
// order. No tree, no header, no sync: what any build of these files has to do at least.
void BM_BuildBound(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  std::vector<IndexKey> keys;
  for (const OrderSpec& order_spec : OrdersOfKind(kAddressBook))
    keys.push_back(KeyOfOrder(order_spec, table.format()));
  const size_t length = table.format().record_length();
  const size_t header = table.file().header().header_length;
  double peak = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    int fd = ::open(Bench().path().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    ::fstat(fd, &st);
    void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ::madvise(map, size_t(st.st_size), MADV_SEQUENTIAL);
    const char* records = static_cast<const char*>(map) + header;
    std::vector<std::thread> threads;
    for (size_t k = 0; k < keys.size(); ++k) {
      threads.emplace_back([&, k] {
        FlatEntries entries(keys[k].length);
        entries.Reserve(kRecords);
        std::string key;
        for (uint32_t i = 0; i < kRecords; ++i) {
          keys[k].build(std::string_view(records + i * length, length), &key);
          std::memcpy(entries.Append(i + 1), key.data(), key.size());
        }
        entries.Sort();
        std::string out = Bench().dir() + "/bound" + std::to_string(k);
        int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const size_t bytes = entries.size() * entries.row_size();
        for (size_t done = 0; done < bytes;) {
          ssize_t n = ::pwrite(file, entries.row(0) + done, bytes - done, off_t(done));
          if (n <= 0) break;
          done += size_t(n);
        }
        ::close(file);
      });
    }
    for (std::thread& thread : threads) thread.join();
    ::munmap(map, size_t(st.st_size));
    peak = std::max(peak, PeakMemoryMB());
  }
  state.counters["peak_MB"] = peak;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildBound)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_WalkLastNameOrder(benchmark::State& state) {
  Attached a;
  a.indexes.SetOrder(2);
  uint64_t records = 0;
  for (auto _ : state) {
    ReadingWalk walk(a.table);
    for (a.table.GoTop(); !a.table.eof(); a.table.Skip()) ++records;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_WalkLastNameOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bound of the walk above: the Last Name index walked with a cursor under one read scope and
// each record's bytes copied out of the mapped table, with nothing else in between.
void BM_WalkBoundMapped(benchmark::State& state) {
  Attached a;
  IndexFile index;
  index.Open(a.indexes.path(2), IndexOpenMode::kReadOnly);
  const int fd = ::open(Bench().path().c_str(), O_RDONLY | O_CLOEXEC);
  const size_t size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  const auto* bytes = static_cast<const char*>(map);
  const DbfHeader& header = a.table.file().header();
  std::string record(header.record_length, ' ');
  uint64_t records = 0;
  for (auto _ : state) {
    IndexFile::ReadScope scope(&index);
    IndexCursor cursor(&index);
    for (bool on = cursor.First(); on; on = cursor.Next()) {
      std::memcpy(record.data(),
                  bytes + header.header_length + uint64_t(cursor.recno() - 1) * header.record_length,
                  record.size());
      benchmark::DoNotOptimize(record.data());
      ++records;
    }
  }
  ::munmap(map, size);
  ::close(fd);
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_WalkBoundMapped)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same walk locking the index once per step, as a walk one record at a time does.
void BM_WalkLastNameOrderUnscoped(benchmark::State& state) {
  Attached a;
  a.indexes.SetOrder(2);
  uint64_t records = 0;
  for (auto _ : state) {
    for (a.table.GoTop(); !a.table.eof(); a.table.Skip()) ++records;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_WalkLastNameOrderUnscoped)->Unit(benchmark::kMillisecond)->Iterations(1);

// A selection on last name walked in record order, through the table layer.
void BM_SelectionInRecordOrder(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  TableCondition condition;
  condition.Set(table, "upper(\"smith\")$upper(LAST)", DateFormat::kAmerican);
  uint64_t matched = 0;
  for (auto _ : state) {
    Table::SequentialScope scope(table);
    matched = ForEachVisible(table, [](Table&) { return true; });
  }
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SelectionInRecordOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: a raw sequential read of the file, touching every record.
void BM_RawSequentialRead(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  for (auto _ : state) {
    uint64_t sum = 0;
    ReadAll(table,
            [&](uint32_t, std::string_view record) { sum += static_cast<uint8_t>(record[1]); });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RawSequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OrdinalPosition(benchmark::State& state) {
  Attached a;
  a.indexes.SetOrder(2);
  std::mt19937 rng(7);
  for (auto _ : state) {
    state.PauseTiming();
    a.table.GoTo(1 + rng() % kRecords);
    state.ResumeTiming();
    benchmark::DoNotOptimize(a.indexes.OrdinalPosition());
  }
}
BENCHMARK(BM_OrdinalPosition)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_GoToOrdinal(benchmark::State& state) {
  Attached a;
  a.indexes.SetOrder(2);
  std::mt19937 rng(11);
  for (auto _ : state) {
    a.indexes.GoToOrdinal(1 + rng() % kRecords);
    benchmark::DoNotOptimize(a.table.RecordNumber());
  }
}
BENCHMARK(BM_GoToOrdinal)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_ExportDelimited(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  std::string out = Bench().dir() + "/export.csv";
  for (auto _ : state) {
    Table::SequentialScope scope(table);
    CopyToText(table, out, TextKind::kDelimited);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
}
BENCHMARK(BM_ExportDelimited)->Unit(benchmark::kMillisecond)->Iterations(2);

// Another program's appends caught up: `n` records written behind the orders' back (the
// header's count raised, as a dBASE program does), then the six orders attached again, which
// checks that the records they covered are indexed as they are now and adds the new ones.
// Against BM_RebuildAllSixChanged, what a rebuild of every file would cost instead. Runs last:
// it grows the table.
void AppendBehindTheBack(uint32_t n) {
  const std::string& path = Bench().path();
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  char prefix[12];
  if (fd < 0 || ::pread(fd, prefix, sizeof prefix, 0) != ssize_t(sizeof prefix)) return;
  uint32_t count;
  uint16_t header_length, record_length;
  std::memcpy(&count, prefix + 4, 4);
  std::memcpy(&header_length, prefix + 8, 2);
  std::memcpy(&record_length, prefix + 10, 2);
  std::string bytes;
  for (uint32_t i = 0; i < n; ++i) {
    std::string record(record_length, ' ');
    std::memcpy(&record[1], "Foreign", 7);
    bytes += record;
  }
  bytes.push_back(kDbfEndOfFile);
  const uint64_t at = header_length + uint64_t(count) * record_length;
  count += n;
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), off_t(at)) == ssize_t(bytes.size()) &&
            ::pwrite(fd, &count, 4, 4) == 4;
  (void)ok;
  ::close(fd);
}

void BM_CatchUpForeignAppends(benchmark::State& state) {
  Table table;
  table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
  TableIndexes indexes;
  AttachSortOrders(kAddressBook, Rebuild::kMissingOnly, Bench().path(), table, indexes, 0);
  for (auto _ : state) {
    state.PauseTiming();
    indexes.CloseIndexes();
    table.Close();
    AppendBehindTheBack(16);
    table.Open(Bench().path(), OpenMode::kShared, Access::kReadOnly);
    state.ResumeTiming();
    AttachSortOrders(kAddressBook, Rebuild::kMissingOnly, Bench().path(), table, indexes, 0);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CatchUpForeignAppends)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace rostelle
