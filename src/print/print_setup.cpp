// The Print Records dialog's Print Setup and Use Bitmap buttons: the printer driver's own setup
// dialog, reached as a module through its "DeviceMode" entry, and the bitmap file dialog; and
// where a Print goes when the printer cannot take it.
#include "base/ascii.h"
#include "base/profile.h"
#include "print/print_dialog.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

// The printer driver's setup entry: (owner, the driver module, device name, port).
using DeviceModeEntry = void (*)(win::HWND, win::HINSTANCE, const char*, const char*);
// Its readiness entry: whether a job for (device, port) has somewhere to go.
using PrinterReadyEntry = win::BOOL (*)(const char*, const char*);
// Its calibration style entry: the definition whose label corners the sheet marks.
using CalibrationStyleEntry = void (*)(const char*);

std::string WinIni() { return ResolveProfilePath("WIN.INI"); }

// The WIN.INI printer, read whole (a long PDF path is kept), split into its three parts.
void ReadDevice(std::string* device, std::string* driver, std::string* port) {
  DOGETDRV(GetWholeProfileText(WinIni(), "windows", "device", ""), device, driver, port);
}

win::HINSTANCE LoadDriver(const std::string& driver) {
  return win::LoadLibrary((WindowsDirectory() + "/system/" + driver + ".drv").c_str());
}

// Whether the driver says the device can take a job; true when it cannot tell.
bool DeviceReady(const std::string& device, const std::string& driver, const std::string& port) {
  win::HINSTANCE library = LoadDriver(driver);
  if (win::LoadFailed(library)) return true;
  auto entry = reinterpret_cast<PrinterReadyEntry>(win::GetProcAddress(library, "PrinterReady"));
  bool ready = !entry || entry(device.c_str(), port.c_str());
  win::FreeLibrary(library);
  return ready;
}

bool IsPdfDevice(const std::string& device) { return EqualsIgnoringCase(device, "PDF"); }

}  // namespace

void DOGETDRV(const std::string& setting, std::string* device, std::string* driver,
              std::string* port) {
  SplitDeviceSetting(setting, device, driver, port);
}

void DOCUSTOMSP(win::HWND dialog, const std::string& calibration_definition) {
  // Read whole: a long PDF path or printer address is not cut at the value limit.
  std::string device, driver, port;
  ReadDevice(&device, &driver, &port);
  win::HINSTANCE library = LoadDriver(driver);
  if (win::LoadFailed(library)) return;
  auto entry = reinterpret_cast<DeviceModeEntry>(win::GetProcAddress(library, "DeviceMode"));
  auto style = reinterpret_cast<CalibrationStyleEntry>(
      win::GetProcAddress(library, "CalibrationStyle"));
  if (style) style(calibration_definition.c_str());
  if (entry) entry(dialog, library, device.c_str(), port.c_str());
  if (style) style("");
  win::FreeLibrary(library);
}

void XPDFBESIDE(const std::string& pdf_file, const std::function<void()>& print) {
  std::string before = GetWholeProfileText(WinIni(), "windows", "device", "");
  std::string setting = "PDF,pdf," + pdf_file;
  WriteProfileText(WinIni(), "windows", "device", &setting);
  print();
  WriteProfileText(WinIni(), "windows", "device", &before);
}

bool XPDFTARGET(win::HWND dialog, const std::string& table_dir, std::string* pdf_file) {
  std::string device, driver, port;
  ReadDevice(&device, &driver, &port);
  pdf_file->clear();
  if (IsPdfDevice(device) && !port.empty()) {
    *pdf_file = port;
    return true;
  }
  if (!IsPdfDevice(device) && DeviceReady(device, driver, port)) return true;
  win::OPENFILENAME ofn;
  ofn.hwndOwner = dialog;
  ofn.file = "labels.pdf";
  ofn.title = res::String(res::kIdsPrintToPdfFile);
  ofn.filter_name = res::String(res::kIdsPdfFiles);
  ofn.filter_pattern = "*.pdf";
  ofn.flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_OVERWRITEPROMPT;
  ofn.initial_dir = table_dir;
  ofn.default_ext = "pdf";
  if (!win::GetSaveFileName(&ofn)) return false;
  std::string setting = "PDF,pdf," + ofn.file;
  WriteProfileText(WinIni(), "windows", "device", &setting);
  *pdf_file = ofn.file;
  return true;
}

void DOBITMAP(win::HWND dialog, const std::string& table_dir, const std::string& program_dir) {
  win::OPENFILENAME ofn;
  ofn.hwndOwner = dialog;
  ofn.file = "*.bmp";
  ofn.title = "BitMaps";
  ofn.filter_name = "BitMaps";
  ofn.filter_pattern = "*.bmp";
  ofn.flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR;
  ofn.initial_dir = table_dir;
  ofn.default_ext = "bmp";
  std::string chosen = win::GetOpenFileName(&ofn) ? ofn.file : program_dir + "velr.bmp";
  win::WritePrivateProfileString("ZUD", "LastBitmap", chosen.c_str(), IniFile.c_str());
}

}  // namespace rostelle
