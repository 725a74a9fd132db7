// Comma-delimited export of a million Address Book records, against writing the same number of
// bytes with one fwrite; also the fixed-length export and reading the exported file back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "tables/field.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

// Measures text export and import through files in the system's temporary directory. Records()
// builds a small set of distinct contacts once, and Export cycles through it until a million
// records are written, so making up data stays out of the timed loops. The raw fwrite baseline and
// the reading benchmark each run one delimited export first, to learn the byte count or to have a
// file to read. Each benchmark deletes its file when its loop is over.
constexpr int kRecords = 1000000;
// Record i of an export is number i % 8192 of the set: a million records make 122 whole passes and
// then the first 576 again.
constexpr int kDistinctRecords = 8192;

const RecordFormat& Format() {
  static const RecordFormat format(AddressBookLayout());
  return format;
}

// N is deduced from the array, so a list's own length sets the odds. Repeating "" in a list makes
// blanks more likely: two of the five countries are blank.
template <size_t N>
const char* Pick(std::mt19937& random, const char* const (&choices)[N]) {
  return choices[random() % N];
}

// Contacts as a mailing list holds them: most fields short, many blank.
const std::vector<std::string>& Records() {
  // The lambda runs on the first call only; later calls return the same vector, so references to
  // it stay good for the run.
  static const std::vector<std::string> records = [] {
    static const char* const kTitles[] = {"Mr.", "Ms.", "Mrs.", "Dr.", ""};
    static const char* const kFirst[] = {"John",   "Mary",   "Peter", "Susan", "Ahmed",
                                         "Ingrid", "Carlos", "Mei",   "Olu",   "Katarzyna"};
    static const char* const kLast[] = {"Smith",    "Jones",     "Okafor",
                                        "Nakamura", "Schneider", "Fitzgerald-Hughes",
                                        "Li",       "Moreau",    "Kowalski"};
    static const char* const kJobs[] = {
        "Sales Manager", "Director of Operations", "", "", "Purchasing Agent", "Editor"};
    static const char* const kCompanies[] = {"Acme Tools Ltd.", "Northwind Traders", "",
                                             "Blue Harbour Shipping Co.", "Kestrel Press"};
    static const char* const kStreets[] = {"High Street", "Station Road", "Elm Avenue",
                                           "Market Place", "Rue de la Paix"};
    static const char* const kTowns[] = {"Cambridge", "Leeds",       "Springfield",
                                         "Lyon",      "Aberystwyth", "Milton Keynes"};
    static const char* const kCounties[] = {"Cambs", "West Yorks", "IL", "Rhone", "Dyfed", ""};
    static const char* const kCountries[] = {"", "", "United Kingdom", "USA", "France"};
    const RecordFormat& format = Format();
    // The fixed seed gives the same build the same records on each run, so its timings can be
    // compared.
    std::mt19937 random(2026);
    std::vector<std::string> out;
    for (int i = 0; i < kDistinctRecords; ++i) {
      // Index f here is field f counted from 0. Entries 17, 19 and 20 are never set and stay
      // blank, and the layout must not have more than 26 fields, or the copy loop below reads past
      // the end.
      std::vector<std::string> values(26);
      values[0] = Pick(random, kTitles);
      values[1] = Pick(random, kFirst);
      values[2] = random() % 3 == 0 ? "J" : "";
      values[3] = Pick(random, kLast);
      values[4] = random() % 10 == 0 ? "OBE" : "";
      // A blank title still leaves its separator, so this value can start with a blank, as in "
      // Mei Li".
      values[5] = values[0] + " " + values[1] + " " + values[3];
      values[6] = Pick(random, kJobs);
      values[7] = Pick(random, kCompanies);
      values[8] = std::to_string(1 + random() % 250) + " " + Pick(random, kStreets);
      values[9] = random() % 4 == 0 ? "Flat " + std::to_string(1 + random() % 40) : "";
      values[10] = Pick(random, kTowns);
      values[11] = Pick(random, kCounties);
      values[12] =
          "CB" + std::to_string(1 + random() % 9) + " " + std::to_string(random() % 10) + "QX";
      values[13] = Pick(random, kCountries);
      values[14] = "(01223) " + std::to_string(100000 + random() % 900000);
      values[15] = random() % 2 ? "(0113) " + std::to_string(200000 + random() % 700000) : "";
      // This repeats the number above, which is itself blank half the time, so about one record in
      // ten has it filled.
      values[16] = random() % 5 == 0 ? values[15] : "";
      values[18] = random() % 3 == 0 ? "Christmas card" : "";
      for (int k = 21; k < 24; ++k) values[k] = random() % 4 == 0 ? "T" : "F";
      values[24] = random() % 8 == 0 ? "0000000042" : "";
      // Year, month and day are added as decimal digits: draws of 3, 11 and 27 give 19900101 +
      // 30000 + 1100 + 27 = 19931228. Days stop at 28, so the date exists in any month.
      values[25] =
          std::to_string(19900101 + random() % 30 * 10000 + random() % 12 * 100 + random() % 28);
      std::string record(static_cast<size_t>(format.record_length()), ' ');
      for (int f = 0; f < format.field_count(); ++f) {
        const FieldSlot& slot = format.fields()[f];
        // Cutting to the field's width keeps a long value out of the next field, and replacing
        // equal lengths keeps the record at its fixed size.
        std::string value = values[f].substr(0, slot.desc.width);
        record.replace(slot.offset, value.size(), value);
      }
      out.push_back(record);
    }
    return out;
  }();
  return records;
}

// The process id keeps two runs at the same time from writing to one file.
std::string TempPath(const char* extension) {
  return (std::filesystem::temp_directory_path() /
          ("rostelle_formats_bench_" + std::to_string(::getpid()) + extension))
      .string();
}

// Exports kRecords records; returns the size of the file.
int64_t Export(TextKind kind, const std::string& path) {
  const std::vector<std::string>& records = Records();
  TextWriter writer(Format(), kind);
  // A file that cannot be opened yields 0, which the callers take as the byte count.
  if (!writer.Open(path)) return 0;
  for (int i = 0; i < kRecords; ++i) writer.Write(records[i % kDistinctRecords]);
  writer.Finish();
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

void ExportBenchmark(benchmark::State& state, TextKind kind) {
  const std::string path = TempPath(kind == TextKind::kDelimited ? ".csv" : ".sdf");
  // Builds the contacts before the loop; otherwise the first timed export would pay for them.
  Records();
  int64_t bytes = 0;
  for (auto _ : state) bytes = Export(kind, path);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_ExportDelimited(benchmark::State& state) { ExportBenchmark(state, TextKind::kDelimited); }
void BM_ExportFixedLength(benchmark::State& state) {
  ExportBenchmark(state, TextKind::kFixedLength);
}

// The floor: the bytes of the delimited export written with one fwrite.
void BM_BaselineOneFwrite(benchmark::State& state) {
  const std::string path = TempPath(".bin");
  const int64_t bytes = Export(TextKind::kDelimited, path);
  const std::string data(static_cast<size_t>(bytes), 'x');
  for (auto _ : state) {
    // Mode "wb" empties the file, so each pass writes it whole. fclose is timed too, as it flushes
    // what stdio still holds.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      state.SkipWithError("cannot create the file");
      break;
    }
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadDelimited(benchmark::State& state) {
  const std::string path = TempPath(".csv");
  const int64_t bytes = Export(TextKind::kDelimited, path);
  int64_t records = 0;
  for (auto _ : state) {
    ReadTextFile(
        path, TextKind::kDelimited, Format(),
        [](std::string_view record) {
          benchmark::DoNotOptimize(record.data());
          return true;
        },
        {}, &records);
  }
  std::filesystem::remove(path);
  // The item rate uses the count the reader reports, not kRecords.
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * bytes);
}

// Wall-clock time sets the rates, since waiting on the disk does not count as CPU time.
BENCHMARK(BM_ExportDelimited)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineOneFwrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportFixedLength)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDelimited)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace rostelle
