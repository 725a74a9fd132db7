// Separating the address with httpSeparateURI and assembling the shown form with
// httpAssembleURI, both decoding and encoding every part.
#include "base/printer_address.h"

#include <cups/http.h>

#include "base/ascii.h"

namespace rostelle {

bool ParsePrinterAddress(const std::string& uri, PrinterAddress* a) {
  if (uri.size() > kMaxPrinterAddress) return false;
  char scheme[32], userpass[256], host[256], resource[kMaxPrinterAddress + 1];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, userpass,
                      sizeof userpass, host, sizeof host, &port, resource,
                      sizeof resource) < HTTP_URI_STATUS_OK ||
      !*host) {
    return false;
  }
  std::string s = AsciiLowerText(scheme);
  if (s == "http") {
    a->scheme = "ipp";
  } else if (s == "https") {
    a->scheme = "ipps";
  } else if (s == "ipp" || s == "ipps") {
    a->scheme = s;
  } else {
    return false;
  }
  a->host = host;
  a->port = port;
  a->resource = *resource ? resource : "/";
  std::string up = userpass;
  std::size_t colon = up.find(':');
  a->user = up.substr(0, colon);
  a->password = colon == std::string::npos ? std::string() : up.substr(colon + 1);
  char shown[2 * kMaxPrinterAddress + 64];
  if (httpAssembleURI(HTTP_URI_CODING_ALL, shown, sizeof shown, a->scheme.c_str(), nullptr, host,
                      port, a->resource.c_str()) < HTTP_URI_STATUS_OK) {
    return false;
  }
  a->shown = shown;
  return true;
}

bool IsPrinterAddress(const std::string& text) {
  PrinterAddress a;
  return ParsePrinterAddress(text, &a);
}

std::string ShownPrinterAddress(const std::string& uri) {
  PrinterAddress a;
  return ParsePrinterAddress(uri, &a) ? a.shown : std::string();
}

std::string KeptPrinterAddress(const std::string& uri) {
  PrinterAddress a;
  if (!ParsePrinterAddress(uri, &a)) return "";
  if (a.password.empty()) return uri;
  // Only the ":password" of the user information before the host goes.
  const size_t start = uri.find("://") + 3;
  const size_t host_end = uri.find_first_of("/?#", start);
  const size_t at = uri.rfind('@', host_end == std::string::npos ? uri.size() : host_end);
  const size_t colon = uri.find(':', start);
  if (at == std::string::npos || at < start || colon == std::string::npos || colon > at) {
    return a.shown;
  }
  return uri.substr(0, colon) + uri.substr(at);
}

}  // namespace rostelle
