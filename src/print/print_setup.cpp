// The Print Records dialog's Print Setup and Use Bitmap buttons: the printer driver's own setup
// dialog, reached as a module through its "DeviceMode" entry, and the bitmap file dialog.
#include "base/profile.h"
#include "print/print_dialog.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

// The printer driver's setup entry: (owner, the driver module, device name, port).
using DeviceModeEntry = void (*)(win::HWND, win::HINSTANCE, const char*, const char*);

}  // namespace

void DOGETDRV(const std::string& setting, std::string* device, std::string* driver,
              std::string* port) {
  SplitDeviceSetting(setting, device, driver, port);
}

void DOCUSTOMSP(win::HWND dialog) {
  char buffer[kProfileValueBuffer];
  win::GetProfileString("windows", "device", "", buffer, sizeof buffer);
  std::string device, driver, port;
  DOGETDRV(buffer, &device, &driver, &port);
  std::string module_name = WindowsDirectory() + "/system/" + driver + ".drv";
  win::HINSTANCE library = win::LoadLibrary(module_name.c_str());
  if (win::LoadFailed(library)) return;
  auto entry = reinterpret_cast<DeviceModeEntry>(win::GetProcAddress(library, "DeviceMode"));
  if (entry) entry(dialog, library, device.c_str(), port.c_str());
  win::FreeLibrary(library);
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
