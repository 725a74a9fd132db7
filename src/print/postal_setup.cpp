// The Postal Barcode Setup dialog and the settings it keeps.
#include "print/postal_setup.h"

#include <charconv>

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


std::string BoxText(win::HWND dialog, int box) {
  return std::string(TrimAscii(win::GetWindowTextString(win::GetDlgItem(dialog, box))));
}

// The first Intelligent Mail box whose text cannot make a tracking code, with what it should
// hold; 0 when the ids are whole or all left empty (no US barcodes).
int WrongImbBox(win::HWND dialog, std::string* why) {
  MailerIds ids{BoxText(dialog, prt::kImbBarcodeIdBox), BoxText(dialog, prt::kImbServiceBox),
                BoxText(dialog, prt::kImbMailerBox)};
  std::string serial = BoxText(dialog, prt::kImbSerialBox);
  if (ids.barcode_id.empty() && ids.service_type.empty() && ids.mailer_id.empty() &&
      serial.empty()) {
    return 0;
  }
  if (!ids.Valid()) {
    *why = "The Intelligent Mail ids are a Barcode ID of two digits (the second of them 0 to 4), "
           "a Service Type of three digits and a Mailer ID of six or nine digits.";
    return prt::kImbBarcodeIdBox;
  }
  // A serial read wrongly would start again at 0 and repeat the serials printed before.
  auto [end, ec] = std::from_chars(serial.data(), serial.data() + serial.size(), ids.first_serial);
  if ((!serial.empty() && (ec != std::errc() || end != serial.data() + serial.size())) ||
      ids.Tracking(0).empty()) {
    *why = "The Next Serial is a number of at most " +
           std::to_string(20 - 5 - ids.mailer_id.size()) + " digits with a Mailer ID of " +
           std::to_string(ids.mailer_id.size()) + " digits.";
    return prt::kImbSerialBox;
  }
  return 0;
}

void Store(win::HWND dialog) {
  for (const Key& key : kKeys) {
    std::string text = BoxText(dialog, key.box);
    win::WritePrivateProfileString("ZUD", key.name, text.c_str(), IniFile.c_str());
  }
}

}  // namespace

void StoreNextSerial(uint64_t serial) {
  win::WritePrivateProfileString("ZUD", kImbSerialKey, std::to_string(serial).c_str(),
                                 IniFile.c_str());
}

win::BOOL POSTALDLGM(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  std::string why;
  int wrong = 0;
  if (message == win::WM_COMMAND && wParam == static_cast<win::WPARAM>(prt::kOkButton) &&
      (wrong = WrongImbBox(dialog, &why)) != 0) {
    win::MessageBox(dialog, why.c_str(), "Postal Barcode Setup", win::MB_ICONINFORMATION);
    win::SetFocus(win::GetDlgItem(dialog, wrong));
    return 1;
  }
  return SettingsDialog(dialog, message, wParam, Open, Store);
}

void DOPOSTAL(win::HWND owner) { win::DialogBox(Instance, &Postal_Setup, owner, POSTALDLGM); }

}  // namespace rostelle
