// Country names, postcode rules and the contents of the postal barcodes.
#include "print/postal_barcode.h"

#include <cctype>

#include "base/ascii.h"

namespace rostelle {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Blanks, tabs and the NULs some writers pad fields with.
std::string_view Trim(std::string_view s) { return TrimAscii(s, std::string_view(" \t\0", 3)); }

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!Digit(c)) return false;
  }
  return true;
}

// Letters only, in upper case: "U.S.A." and "usa" both give "USA".
std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (Letter(c)) out += Upper(c);
  }
  return out;
}

// A text that matches `pattern`, where A is a letter and 9 a digit.
bool Matches(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == 'A' ? !Letter(text[i]) : !Digit(text[i])) return false;
  }
  return true;
}

// The house number (with its addition as "X" + addition) at the end of an address line:
// "Hoofdstraat 12" -> "12", "Dorpsweg 7 a" or "Dorpsweg 7-A" -> "7XA".
std::string HouseNumber(std::string_view line) {
  line = Trim(line);
  size_t end = line.size();
  std::string addition;
  size_t i = end;
  while (i > 0 && Letter(line[i - 1])) --i;
  if (i < end) {  // trailing letters: the addition, after an optional blank or dash
    addition = std::string(line.substr(i, end - i));
    if (addition.size() > 6) return {};
    end = i;
    if (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '-')) --end;
  }
  size_t start = end;
  while (start > 0 && Digit(line[start - 1])) --start;
  if (start == end || end - start > 5) return {};
  // The number stands on its own: the street name comes before it, after a blank.
  if (start == 0 || line[start - 1] != ' ') return {};
  std::string out(line.substr(start, end - start));
  if (out.front() == '0') return {};
  if (!addition.empty()) {
    out += 'X';
    for (char c : addition) out += Upper(c);
  }
  return out;
}

}  // namespace

PostalCountry PostalCountryOf(std::string_view country, std::string_view default_country) {
  std::string name = Squeezed(country);
  if (name.empty()) name = Squeezed(default_country);
  struct Name {
    const char* text;
    PostalCountry country;
  };
  static constexpr Name kNames[] = {
      {"US", PostalCountry::kUnitedStates},
      {"USA", PostalCountry::kUnitedStates},
      {"UNITEDSTATES", PostalCountry::kUnitedStates},
      {"UNITEDSTATESOFAMERICA", PostalCountry::kUnitedStates},
      {"UK", PostalCountry::kUnitedKingdom},
      {"GB", PostalCountry::kUnitedKingdom},
      {"UNITEDKINGDOM", PostalCountry::kUnitedKingdom},
      {"GREATBRITAIN", PostalCountry::kUnitedKingdom},
      {"ENGLAND", PostalCountry::kUnitedKingdom},
      {"SCOTLAND", PostalCountry::kUnitedKingdom},
      {"WALES", PostalCountry::kUnitedKingdom},
      {"NORTHERNIRELAND", PostalCountry::kUnitedKingdom},
      {"NL", PostalCountry::kNetherlands},
      {"NETHERLANDS", PostalCountry::kNetherlands},
      {"THENETHERLANDS", PostalCountry::kNetherlands},
      {"NEDERLAND", PostalCountry::kNetherlands},
      {"HOLLAND", PostalCountry::kNetherlands},
      {"AU", PostalCountry::kAustralia},
      {"AUSTRALIA", PostalCountry::kAustralia},
  };
  for (const Name& n : kNames) {
    if (name == n.text) return n.country;
  }
  return PostalCountry::kUnknown;
}

bool MailerIds::Valid() const {
  return barcode_id.size() == 2 && AllDigits(barcode_id) && barcode_id[1] <= '4' &&
         service_type.size() == 3 && AllDigits(service_type) &&
         (mailer_id.size() == 6 || mailer_id.size() == 9) && AllDigits(mailer_id);
}

std::string MailerIds::Tracking(uint64_t index) const {
  if (!Valid()) return {};
  size_t digits = 20 - 5 - mailer_id.size();  // 9 after a 6-digit mailer id, 6 after 9
  std::string serial = std::to_string(first_serial + index);
  if (serial.size() > digits) return {};
  return barcode_id + service_type + mailer_id + std::string(digits - serial.size(), '0') + serial;
}

std::string ZipDigits(std::string_view postcode) {
  postcode = Trim(postcode);
  std::string digits;
  for (char c : postcode) {
    if (Digit(c)) digits += c;
  }
  if (Matches(postcode, "99999") || Matches(postcode, "999999999") ||
      Matches(postcode, "99999999999")) {
    return digits;
  }
  std::string shape;
  for (char c : postcode) shape += Digit(c) ? '9' : c;
  if (shape == "99999-9999" || shape == "99999-9999-99") return digits;
  return {};
}

std::string UkPostcode(std::string_view postcode) {
  postcode = Trim(postcode);
  std::string compact;
  for (char c : postcode) {
    if (c != ' ') compact += Upper(c);
  }
  // No more than one blank, and only before the inward code.
  size_t blank = postcode.find(' ');
  if (blank != std::string_view::npos && (postcode.find(' ', blank + 1) != std::string_view::npos ||
                                          postcode.size() - blank - 1 != 3)) {
    return {};
  }
  if (compact.size() < 5 || compact.size() > 7) return {};
  std::string_view outward(compact.data(), compact.size() - 3);
  std::string_view inward(compact.data() + compact.size() - 3, 3);
  static constexpr std::string_view kOutward[] = {"A9", "A99", "AA9", "AA99", "A9A", "AA9A"};
  bool outward_ok = false;
  for (std::string_view pattern : kOutward) outward_ok = outward_ok || Matches(outward, pattern);
  if (!outward_ok || !Matches(inward, "9AA")) return {};
  return compact;
}

std::optional<PostalCode> PostalCodeFor(const PostalAddress& address,
                                        std::string_view default_country, const MailerIds& ids,
                                        uint64_t index) {
  switch (PostalCountryOf(Trim(address.country), default_country)) {
    case PostalCountry::kUnitedStates: {
      std::string zip = ZipDigits(address.postcode);
      std::string tracking = ids.Tracking(index);
      if (zip.empty() || tracking.empty()) return std::nullopt;
      return PostalCode{"imb", tracking + "-" + zip};
    }
    case PostalCountry::kUnitedKingdom: {
      std::string postcode = UkPostcode(address.postcode);
      if (postcode.empty()) return std::nullopt;
      return PostalCode{"rm4scc", postcode};
    }
    case PostalCountry::kNetherlands: {
      std::string_view postcode = Trim(address.postcode);
      std::string compact;
      for (char c : postcode) {
        if (c != ' ') compact += Upper(c);
      }
      if (!Matches(compact, "9999AA") || compact[0] == '0' || postcode.size() > 7) {
        return std::nullopt;
      }
      std::string number = HouseNumber(address.address1);
      if (number.empty()) number = HouseNumber(address.address2);
      if (number.empty()) return std::nullopt;
      return PostalCode{"kix", compact + number};
    }
    case PostalCountry::kAustralia:
    case PostalCountry::kUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace rostelle
