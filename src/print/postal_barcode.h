// The postal barcode of one address: the post's code chosen from the country (or the default
// country when the record has none) and the content built from the postcode, checked so that a
// postcode that does not fit the post's rules gives no barcode at all, never a wrong one. Pure.
//
//   United States   USPS Intelligent Mail: barcode id, service type, mailer id and serial
//                   (the mailer's settings) + the ZIP code as 5, 9 or 11 digits.
//   United Kingdom  Royal Mail RM4SCC: the postcode (outward and inward code, no blank).
//   Netherlands     PostNL KIX: the postcode + the house number (+ "X" + its addition) taken
//                   from the first address line that ends in one.
//   Australia       Australia Post's code needs the delivery point id of the post's address
//                   file, which a record does not hold: no barcode.
#ifndef ROSTELLE_PRINT_POSTAL_BARCODE_H_
#define ROSTELLE_PRINT_POSTAL_BARCODE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rostelle {

enum class PostalCountry { kUnknown, kUnitedStates, kUnitedKingdom, kNetherlands, kAustralia };

// The country a record's COUNTRY text names (letter case and dots ignored: "USA", "U.S.",
// "United Kingdom", "GB", "Nederland", ...); an empty one is `default_country`'s.
PostalCountry PostalCountryOf(std::string_view country, std::string_view default_country);

// The mailer's Intelligent Mail settings.
struct MailerIds {
  std::string barcode_id;     // 2 digits, the second 0 to 4
  std::string service_type;   // 3 digits
  std::string mailer_id;      // 6 or 9 digits
  uint64_t first_serial = 0;  // the first piece's serial; each label takes the next
  // Whether the ids make a 20-digit tracking code.
  bool Valid() const;
  // The tracking code of the piece `index` (0-based), or empty when not Valid or the serial
  // runs past its digits.
  std::string Tracking(uint64_t index) const;
};

// The settings keys (section "ZUD") and the Preferences default country.
inline constexpr char kDefaultCountryKey[] = "Postal Country";
inline constexpr char kImbBarcodeIdKey[] = "IMb Barcode ID";
inline constexpr char kImbServiceTypeKey[] = "IMb Service Type";
inline constexpr char kImbMailerIdKey[] = "IMb Mailer ID";
inline constexpr char kImbSerialKey[] = "IMb Serial";

struct PostalAddress {
  std::string_view country, postcode, address1, address2;
};

struct PostalCode {
  std::string symbology;  // the definition format's name: "imb", "rm4scc", "kix"
  std::string data;       // what the engine encodes
};

// The barcode for `address` (texts as stored, blank padded), piece `index` of the run; nullopt
// when its post has none we can make or its postcode does not fit the post's rules.
std::optional<PostalCode> PostalCodeFor(const PostalAddress& address,
                                        std::string_view default_country, const MailerIds& ids,
                                        uint64_t index);

// The digits of a US ZIP code written 12345, 12345-6789, 123456789, 12345-6789-01 or 11 digits;
// empty when it is none of these.
std::string ZipDigits(std::string_view postcode);
// A UK postcode in its standard form without the blank ("SN34RD"), or empty when it is not one.
std::string UkPostcode(std::string_view postcode);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_POSTAL_BARCODE_H_
