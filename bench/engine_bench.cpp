// The report engine's speed and memory: 10,000 and 100,000 three-line labels on a 30-up Letter
// sheet rendered to PDF by the real program (RAZEZUZU --pdf), against writing the label data
// table alone; and the same labels on a 20-up sheet with a postal barcode style, with and
// without their barcodes (the cost of the bars). Peak memory is the engine process's maximum
// resident set. The engine is found beside the build's bench directory, or at $ROSTELLE_ENGINE.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "tables/dbf_file.h"

namespace rostelle {
namespace {

// Times the report engine as a separate process against the plain cost of writing its input.
// WriteLabelTable feeds both benchmarks: one times it directly, the other runs it untimed, writes
// a report definition naming the table, then clocks a forked child that turns the two into a PDF.
// Both report wall-clock time by hand, because the set-up must stay out of the figure and a
// child's work does not show in this process's own CPU time.
std::string EnginePath() {
  if (const char* env = std::getenv("ROSTELLE_ENGINE"); env && *env) return env;
  // The running program's path loses its file name and then its directory, so
  // /build/bench/engine_bench gives /build/RAZEZUZU. An empty ROSTELLE_ENGINE counts as unset.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "RAZEZUZU")
      .string();
}

// With `barcodes`, each label also carries an Intelligent Mail barcode (BARCODE, BARTYPE).
bool WriteLabelTable(const std::string& path, int labels, bool barcodes = false) {
  FieldList fields;
  for (int n = 1; n <= 3; ++n)
    fields.push_back({"LINE" + std::to_string(n), FieldType::kCharacter, 36, 0});
  fields.push_back({"BARCODE", FieldType::kCharacter, 40, 0});
  fields.push_back({"BARTYPE", FieldType::kCharacter, 8, 0});
  ErrorRecord error;
  std::filesystem::remove(path);
  if (!DbfFile::Create(path, fields, &error)) return false;
  DbfFile file;
  bool refused = false;
  if (!file.Open(path, OpenMode::kExclusive, Access::kReadWrite, &error, &refused)) return false;
  const size_t length = 1 + 3 * 36 + 48;
  std::string record(length, ' ');
  for (int i = 1; i <= labels; ++i) {
    std::string lines[3] = {"Contact Number " + std::to_string(i),
                            std::to_string(i) + " High Street",
                            "Springfield IL 6270" + std::to_string(i % 10)};
    record.assign(length, ' ');
    for (int n = 0; n < 3; ++n) record.replace(1 + 36 * n, lines[n].size(), lines[n]);
    if (barcodes) {
      std::string serial = std::to_string(1000000000 + i).substr(1);  // 9 digits
      std::string code = "00270123456" + serial + "-6270" + std::to_string(i % 10) + "1234";
      record.replace(1 + 3 * 36, code.size(), code);
      record.replace(1 + 3 * 36 + 40, 3, "imb");
    }
    uint32_t recno = 0;
    if (!file.Append(record, &recno, &error)) return false;
  }
  return true;
}

void BM_LabelTable(benchmark::State& state) {
  BenchDir dir("engine-bench");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!WriteLabelTable(dir.File("P$000000.pro"), static_cast<int>(state.range(0)))) {
      state.SkipWithError("cannot write the label table");
      return;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["labels"] = static_cast<double>(state.range(0));
}

// Runs the engine on `definition` once per iteration; the time, peak memory and PDF size.
void RunEngine(benchmark::State& state, const std::string& definition, const std::string& out) {
  std::string engine = EnginePath();
  long peak_kb = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      execl(engine.c_str(), engine.c_str(), "--pdf", out.c_str(), definition.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("the engine failed: " + engine).c_str());
      return;
    }
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["labels"] = static_cast<double>(state.range(0));
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
}

void BM_EnginePdf(benchmark::State& state) {
  BenchDir dir("engine-bench");
  std::string data = dir.File("P$000000.pro");
  if (!WriteLabelTable(data, static_cast<int>(state.range(0)))) {
    state.SkipWithError("cannot write the label table");
    return;
  }
  std::string definition = dir.File("R$000000.ret");
  std::ofstream(definition) << "ROSTELLE-REPORT 1\nname = \"Address 30-up\"\ndata = \"" << data
                            << "\"\nlines = 3\nfont = \"Helvetica\" 10\n"
                               "label.size = 2.625in 1in\nlabel.origin = 0.1875in 0.5in\n"
                               "label.pitch = 2.75in 1in\nlabel.grid = 3 10\n";
  RunEngine(state, definition, dir.File("labels.pdf"));
}

// range(0) labels; range(1) 1 with their barcodes, 0 the same style and labels without.
void BM_EnginePdfBarcodes(benchmark::State& state) {
  BenchDir dir("engine-bench");
  std::string data = dir.File("P$000000.pro");
  if (!WriteLabelTable(data, static_cast<int>(state.range(0)), state.range(1) == 1)) {
    state.SkipWithError("cannot write the label table");
    return;
  }
  std::string definition = dir.File("R$000000.ret");
  std::ofstream(definition) << "ROSTELLE-REPORT 1\nname = \"Address 20-up\"\ndata = \"" << data
                            << "\"\nlines = 3\nfont = \"Helvetica\" 8\n"
                               "label.size = 4in 1in\nlabel.origin = 0.15625in 0.5in\n"
                               "label.pitch = 4.1875in 1in\nlabel.grid = 2 10\n"
                               "text.box = 0.1in 0.04in 3.8in 0.6in\n"
                               "barcode = postal\nbarcode.at = 0.1in 0.76in\n";
  RunEngine(state, definition, dir.File("labels.pdf"));
}

BENCHMARK(BM_LabelTable)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnginePdf)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnginePdfBarcodes)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rostelle
