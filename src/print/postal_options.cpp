// Reading the postal settings.
#include "print/postal_options.h"

#include <charconv>

#include "base/profile.h"

namespace rostelle {
namespace {

std::string Stored(const std::string& settings, const char* key) {
  return GetProfileText(settings, "ZUD", key, "");
}

// A whole number of `text` from `low`, else `fallback`.
template <typename Number>
Number NumberOr(const std::string& text, Number low, Number fallback) {
  Number value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low ? value : fallback;
}

}  // namespace

PostalOptions ReadPostalOptions(const std::string& settings_path) {
  PostalOptions options;
  options.default_country = Stored(settings_path, kDefaultCountryKey);
  options.ids.barcode_id = Stored(settings_path, kImbBarcodeIdKey);
  options.ids.service_type = Stored(settings_path, kImbServiceTypeKey);
  options.ids.mailer_id = Stored(settings_path, kImbMailerIdKey);
  options.ids.first_serial = NumberOr<uint64_t>(Stored(settings_path, kImbSerialKey), 0, 0);
  return options;
}

PresortOptions ReadPresortOptions(const std::string& settings_path) {
  PresortOptions options;
  options.default_country = Stored(settings_path, kDefaultCountryKey);
  PresortMinimums defaults;
  options.minimums.first =
      NumberOr(Stored(settings_path, kPresortFirstMinimumKey), 1, defaults.first);
  options.minimums.second =
      NumberOr(Stored(settings_path, kPresortSecondMinimumKey), 1, defaults.second);
  return options;
}

}  // namespace rostelle
