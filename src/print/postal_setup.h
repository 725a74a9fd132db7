// The Postal Barcode Setup dialog ("Postal_Setup"), opened from Print Records: the country taken
// for addresses without one, and the mailer's USPS Intelligent Mail ids with the serial the next
// printed piece gets. Stored in section "ZUD" of the settings file on OK only.
#ifndef ROSTELLE_PRINT_POSTAL_SETUP_H_
#define ROSTELLE_PRINT_POSTAL_SETUP_H_

#include <cstdint>
#include <string>

#include "platform/win.h"
#include "print/postal_options.h"

namespace rostelle {

// After a print: the serial the next piece gets.
void StoreNextSerial(uint64_t serial);

void DOPOSTAL(win::HWND owner);
win::BOOL POSTALDLGM(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_POSTAL_SETUP_H_
