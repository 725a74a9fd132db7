// Reading calibrations and the printer device line.
#include "engine/calibration.h"

#include <fstream>
#include <sstream>

#include "base/ascii.h"
#include "base/profile.h"

namespace rostelle::engine {
namespace {

// Falls back in two cases: the value is absent, or its text yields no number.
double Number(const std::optional<std::string>& text, double fallback) {
  return text ? ProfileDecimal(*text).value_or(fallback) : fallback;
}

}  // namespace

Calibration CalibrationFromContent(std::string_view content, std::string_view printer) {
  Calibration c;
  c.offset_x_mm = Number(FindProfileValue(content, printer, "Offset X"), 0);
  c.offset_y_mm = Number(FindProfileValue(content, printer, "Offset Y"), 0);
  c.scale_x = Number(FindProfileValue(content, printer, "Scale X"), 1);
  c.scale_y = Number(FindProfileValue(content, printer, "Scale Y"), 1);
  // A zero or negative factor would collapse or mirror the page, so "Scale X=0" reads as 1.
  // Offsets may be negative and pass unchanged.
  if (c.scale_x <= 0) c.scale_x = 1;
  if (c.scale_y <= 0) c.scale_y = 1;
  return c;
}

Calibration ReadCalibration(std::string_view printer) {
  std::ifstream in(ResolveProfilePath(kCalibrationFile), std::ios::binary);
  // Without a readable file the defaults apply: offsets 0, scales 1.
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return CalibrationFromContent(content.str(), printer);
}

// The blanks around the value are dropped, but its case is kept, so callers must compare without
// regard to case.
std::string ReadPaper(std::string_view printer) {
  std::string paper = GetProfileText(ResolveProfilePath(kCalibrationFile), printer, "Paper", "");
  return std::string(TrimAscii(paper, " \t"));
}

bool PrinterDevice::is_pdf() const { return AsciiLowerText(name) == "pdf"; }

bool PrinterDevice::is_ipp_uri() const {
  std::string p = AsciiLowerText(port);
  for (const char* scheme : {"ipp://", "ipps://", "http://", "https://"}) {
    if (p.rfind(scheme, 0) == 0) return true;
  }
  return false;
}

PrinterDevice ParsePrinterDevice(std::string_view device) {
  PrinterDevice out;
  SplitDeviceSetting(device, &out.name, &out.driver, &out.port);
  // is_ipp_uri tests from the first character, so a blank left after the comma would hide the
  // scheme.
  out.port = std::string(TrimAscii(out.port, " \t"));
  return out;
}

PrinterDevice ReadPrinterDevice() {
  return ParsePrinterDevice(
      GetWholeProfileText(ResolveProfilePath("WIN.INI"), "windows", "device", ""));
}

}  // namespace rostelle::engine
