// Calibration values per printer and the WIN.INI device line.
#include "engine/calibration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace rostelle::engine {
namespace {

// Checks the two parsers with tables of literal texts, then the reading of the device line from a
// real WIN.INI. The table tests touch neither files nor the environment. The last test writes its
// own file and points ROSTELLE_WINDIR at it for a single call, restoring the variable before it
// checks the result.
TEST(CalibrationTest, ReadsTheSectionOfThePrinter) {
  const std::string ini =
      "[Office]\nOffset X=1.5\nOffset Y=-0.75\nScale X=1.01\n"
      "[PDF]\nOffset X=junk\nScale Y=0\n";
  struct Case {
    const char* printer;
    Calibration expected;
  } cases[] = {
      {"Office", {1.5, -0.75, 1.01, 1}},
      {"office", {1.5, -0.75, 1.01, 1}},
      {"PDF", {0, 0, 1, 1}},  // unreadable and unusable values fall back
      {"Other", {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalibrationFromContent(ini, c.printer), c.expected) << c.printer;
  }
}

TEST(CalibrationTest, SplitsTheDeviceLine) {
  struct Case {
    const char* line;
    PrinterDevice expected;
    bool pdf, ipp;
  } cases[] = {
      {"PDF,pdf,/tmp/out.pdf", {"PDF", "pdf", "/tmp/out.pdf"}, true, false},
      {"Office Laser, cups , ", {"Office Laser", "cups", ""}, false, false},
      {"Test,ipp,ipp://localhost:8631/ipp/print", {"Test", "ipp", "ipp://localhost:8631/ipp/print"},
       false, true},
      {"", {"", "", ""}, false, false},
      {"Alone", {"Alone", "", ""}, false, false},
  };
  for (const Case& c : cases) {
    PrinterDevice d = ParsePrinterDevice(c.line);
    EXPECT_EQ(d.name, c.expected.name) << c.line;
    EXPECT_EQ(d.driver, c.expected.driver) << c.line;
    EXPECT_EQ(d.port, c.expected.port) << c.line;
    EXPECT_EQ(d.is_pdf(), c.pdf) << c.line;
    EXPECT_EQ(d.is_ipp_uri(), c.ipp) << c.line;
  }
}

TEST(CalibrationTest, ReadsALongPdfPathWhole) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "calibration_windir";
  std::filesystem::create_directories(dir);
  // The path is 5 + 300 + 11 = 316 characters long, so a reader with a 256-byte buffer would cut
  // it and fail the port check.
  std::string path = "/tmp/" + std::string(300, 'x') + "/labels.pdf";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(dir / "WIN.INI") << "[windows]\ndevice=PDF,pdf," << path << "\n";
  const char* old = std::getenv("ROSTELLE_WINDIR");
  // Copied because the setenv below may invalidate the pointer from getenv.
  std::string saved = old ? old : "";
  setenv("ROSTELLE_WINDIR", dir.c_str(), 1);
  PrinterDevice d = ReadPrinterDevice();
  // A variable that was unset is removed again, not left as an empty string.
  if (old) {
    setenv("ROSTELLE_WINDIR", saved.c_str(), 1);
  } else {
    unsetenv("ROSTELLE_WINDIR");
  }
  EXPECT_EQ(d.name, "PDF");
  EXPECT_EQ(d.port, path);
}

}  // namespace
}  // namespace rostelle::engine
