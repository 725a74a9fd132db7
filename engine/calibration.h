// Per-printer calibration of the report engine and the printer choice it prints to. Pure C++:
// reads RAZEZUZU.INI and WIN.INI through the settings-file module (base/profile.h).
//
// RAZEZUZU.INI (in the Windows directory) holds one section per printer name:
//   [Office Laser]
//   Offset X=1.5     millimetres added to every x position on the page (may be negative)
//   Offset Y=-0.8    millimetres added to every y position
//   Scale X=1.002    factor about the page's top-left corner, applied before the offset
//   Scale Y=1
//   Paper=A4         the paper in the printer: Letter, Legal, A4 or A5 (any case)
// Missing or unreadable values read as 0 (offsets) and 1 (scales). The section `PDF` serves PDF
// output.
#ifndef ROSTELLE_ENGINE_CALIBRATION_H_
#define ROSTELLE_ENGINE_CALIBRATION_H_

#include <string>
#include <string_view>

namespace rostelle::engine {

inline constexpr char kCalibrationFile[] = "RAZEZUZU.INI";
inline constexpr char kPdfPrinterName[] = "PDF";

struct Calibration {
  double offset_x_mm = 0, offset_y_mm = 0;
  double scale_x = 1, scale_y = 1;
  bool operator==(const Calibration&) const = default;
};

// The calibration of `printer` from RAZEZUZU.INI in the Windows directory.
Calibration ReadCalibration(std::string_view printer);
// The Paper value of `printer` in RAZEZUZU.INI; empty when there is none.
std::string ReadPaper(std::string_view printer);
// The same from a settings file's content (for tests and tools).
Calibration CalibrationFromContent(std::string_view content, std::string_view printer);

// WIN.INI [windows] device = "name,driver,port".
struct PrinterDevice {
  std::string name, driver, port;
  bool is_pdf() const;        // the name PDF: print to the file named by port
  bool is_ipp_uri() const;    // port is an ipp://, ipps://, http:// or https:// address
};
// Splits the line; the engine also drops the blanks around the port.
PrinterDevice ParsePrinterDevice(std::string_view device);
// The printer chosen in WIN.INI in the Windows directory, read whole (a long PDF path is kept).
PrinterDevice ReadPrinterDevice();

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_CALIBRATION_H_
