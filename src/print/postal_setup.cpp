// The Postal Barcode Setup dialog and the settings it keeps.
#include "print/postal_setup.h"

#include "base/ascii.h"
#include "base/profile.h"
#include "print/print_layouts.h"
#include "print/print_templates.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

struct Key {
  int box;
  const char* name;
};
constexpr Key kKeys[] = {{prt::kCountryBox, kDefaultCountryKey},
                         {prt::kImbBarcodeIdBox, kImbBarcodeIdKey},
                         {prt::kImbServiceBox, kImbServiceTypeKey},
                         {prt::kImbMailerBox, kImbMailerIdKey},
                         {prt::kImbSerialBox, kImbSerialKey}};

std::string Stored(const std::string& settings, const char* key) {
  return GetProfileText(settings, "ZUD", key, "");
}

win::BOOL Open(win::HWND dialog) {
  std::string settings = ResolveProfilePath(IniFile);
  for (const Key& key : kKeys) {
    win::SetDlgItemText(dialog, key.box, Stored(settings, key.name).c_str());
  }
  return 1;
}

void Store(win::HWND dialog) {
  for (const Key& key : kKeys) {
    std::string text(TrimAscii(win::GetWindowTextString(win::GetDlgItem(dialog, key.box))));
    win::WritePrivateProfileString("ZUD", key.name, text.c_str(), IniFile.c_str());
  }
}

}  // namespace

void StoreNextSerial(uint64_t serial) {
  win::WritePrivateProfileString("ZUD", kImbSerialKey, std::to_string(serial).c_str(),
                                 IniFile.c_str());
}

win::BOOL POSTALDLGM(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  return SettingsDialog(dialog, message, wParam, Open, Store);
}

void DOPOSTAL(win::HWND owner) { win::DialogBox(Instance, &Postal_Setup, owner, POSTALDLGM); }

}  // namespace rostelle
