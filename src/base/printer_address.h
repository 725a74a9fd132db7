// A network printer's address (ipp://, ipps://, http:// or https://host[:port]/path) taken
// apart by libcups: what to connect to, the user and password it may carry for signing in, and
// the address as it may be shown or sent (encoded, without the user and password). Pure C++.
#ifndef ROSTELLE_BASE_PRINTER_ADDRESS_H_
#define ROSTELLE_BASE_PRINTER_ADDRESS_H_

#include <cstddef>
#include <string>

namespace rostelle {

inline constexpr std::size_t kMaxPrinterAddress = 1023;

struct PrinterAddress {
  std::string scheme;    // "ipp" or "ipps": http and https are sent as these
  std::string host;
  int port = 0;
  std::string resource;  // decoded
  std::string user;      // "" when the address names none
  std::string password;  // "" when the address gives none
  std::string shown;     // scheme://host:port/resource, encoded, without user and password
};

// False when `uri` is not such an address, or is longer than kMaxPrinterAddress (its parts
// would be cut short).
bool ParsePrinterAddress(const std::string& uri, PrinterAddress* address);
bool IsPrinterAddress(const std::string& text);
// `uri` without its user and password; "" when it is not an address.
std::string ShownPrinterAddress(const std::string& uri);
// `uri` as it may be kept in the settings: its user stays, its password never does; "" when it
// is not an address.
std::string KeptPrinterAddress(const std::string& uri);

}  // namespace rostelle

#endif  // ROSTELLE_BASE_PRINTER_ADDRESS_H_
