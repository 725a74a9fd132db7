// RAZEZUZU, the report engine. Without arguments it is the DDE server with its frame window,
// driven by the program's print link. Batch forms, with no window and no DDE:
//   RAZEZUZU --pdf OUT.pdf DEFINITION              render a report definition to a PDF file
//   RAZEZUZU --calibration-pdf OUT.pdf [DEFINITION] write the calibration sheet
//   RAZEZUZU --print DEFINITION                    print a report on the WIN.INI printer
//   RAZEZUZU --print-calibration [--device LINE] [DEFINITION]
//                                                  print the calibration sheet there, or on the
//                                                  printer of the device line "name,driver,port"
// Exit status 0 on success, 1 with the message on stderr (2 for a wrong command line).
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calibration.h"
#include "engine/engine_window.h"
#include "engine/page_output.h"
#include "engine/printer_output.h"
#include "engine/report_definition.h"
#include "engine/report_renderer.h"
#include "platform/win.h"

namespace {

using namespace rostelle::engine;

constexpr char kUsage[] =
    "usage: RAZEZUZU                                   (report engine, driven over DDE)\n"
    "       RAZEZUZU --pdf OUT.pdf DEFINITION\n"
    "       RAZEZUZU --calibration-pdf OUT.pdf [DEFINITION]\n"
    "       RAZEZUZU --print DEFINITION\n"
    "       RAZEZUZU --print-calibration [--device NAME,DRIVER,PORT] [DEFINITION]\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "RAZEZUZU: %s\n", message.c_str());
  return 1;
}

bool ReadDefinition(const std::string& path, ReportDefinition* definition, std::string* error) {
  DefinitionError problem;
  if (ReadReportDefinitionFile(path, definition, &problem)) return true;
  *error = problem.ToString(path);
  return false;
}

int RunBatch(std::vector<std::string> args) {
  // Batch work needs no display; any platform the caller chose still serves.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "RAZEZUZU";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // as in the windowed engine: numbers with a decimal point
  const std::string mode = args[0];
  std::string error;
  ReportDefinition definition;
  if (mode == "--pdf" || mode == "--print") {
    if (args.size() != (mode == "--pdf" ? 3u : 2u)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    if (!ReadDefinition(args.back(), &definition, &error)) return Fail(error);
    PrinterDevice device;
    if (mode == "--print") {
      device = ReadPrinterDevice();
      UsePrinterPaper(device, &definition);
    }
    ReportRenderer renderer;
    if (!renderer.Open(definition, &error)) return Fail(error);
    if (!renderer.bitmap_problem().empty()) {
      std::fprintf(stderr, "RAZEZUZU: %s\n", renderer.bitmap_problem().c_str());
    }
    bool ok = mode == "--pdf" ? WriteReportPdf(&renderer, args[1], &error)
                              : PrintReport(&renderer, device, &error);
    return ok ? 0 : Fail(error);
  }
  if (mode == "--calibration-pdf" || mode == "--print-calibration") {
    PrinterDevice device;
    if (mode == "--print-calibration" && args.size() >= 3 && args[1] == "--device") {
      device = ParsePrinterDevice(args[2]);
      args.erase(args.begin() + 1, args.begin() + 3);
    } else if (mode == "--print-calibration") {
      device = ReadPrinterDevice();
    }
    size_t definition_at = mode == "--calibration-pdf" ? 2 : 1;
    if (args.size() < definition_at || args.size() > definition_at + 1) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    bool have = args.size() == definition_at + 1;
    if (have && !ReadDefinition(args[definition_at], &definition, &error)) return Fail(error);
    bool ok = mode == "--calibration-pdf"
                  ? WriteCalibrationPdf(args[1], have ? &definition : nullptr, &error)
                  : PrintCalibrationSheet(device, have ? &definition : nullptr, &error);
    return ok ? 0 : Fail(error);
  }
  std::fputs(kUsage, stderr);
  return 2;
}

int RunEngine() {
  EngineWindow* engine = EngineWindow::Create(win::StartupShowCommand());
  if (!engine) return Fail("the engine's window cannot be made");
  win::MSG msg;
  while (win::GetMessage(&msg, nullptr, 0, 0)) win::DispatchMessage(&msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0].rfind("--", 0) == 0) return RunBatch(args);
  return RunEngine();
}
