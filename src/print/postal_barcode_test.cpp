// Postal barcodes of addresses: the country names, each post's postcode rules (a postcode that
// breaks them gives no barcode), the house number of KIX, and the Intelligent Mail tracking code
// with its serial counting up per piece.
#include "print/postal_barcode.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

MailerIds Ids() {
  MailerIds ids;
  ids.barcode_id = "00";
  ids.service_type = "270";
  ids.mailer_id = "123456";
  ids.first_serial = 7;
  return ids;
}

TEST(PostalBarcodeTest, CountryNamesAndTheDefault) {
  struct Case {
    const char* country;
    const char* fallback;
    PostalCountry expected;
  } cases[] = {
      {"USA", "", PostalCountry::kUnitedStates},
      {"u.s.a.", "", PostalCountry::kUnitedStates},
      {"United States   ", "", PostalCountry::kUnitedStates},
      {"", "United Kingdom", PostalCountry::kUnitedKingdom},
      {"GB", "USA", PostalCountry::kUnitedKingdom},
      {"Nederland", "", PostalCountry::kNetherlands},
      {"Australia", "", PostalCountry::kAustralia},
      {"France", "USA", PostalCountry::kUnknown},
      {"", "", PostalCountry::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PostalCountryOf(c.country, c.fallback), c.expected) << c.country;
  }
}

TEST(PostalBarcodeTest, EachPostsCodeOrNoneForAPostcodeThatBreaksItsRules) {
  struct Case {
    PostalAddress address;
    const char* symbology;  // "" for none
    const char* data;
  } cases[] = {
      {{"USA", "12345     ", "", ""}, "imb", "00270123456000000007-12345"},
      {{"USA", "12345-6789", "", ""}, "imb", "00270123456000000007-123456789"},
      {{"USA", "12345678901", "", ""}, "imb", "00270123456000000007-12345678901"},
      {{"USA", "1234", "", ""}, "", ""},
      {{"USA", "12345-678", "", ""}, "", ""},
      {{"USA", "1234567890", "", ""}, "", ""},
      {{"USA", "12345 6789", "", ""}, "", ""},
      {{"USA", "SN3 4RD", "", ""}, "", ""},
      {{"UK", "SN3 4RD", "", ""}, "rm4scc", "SN34RD"},
      {{"England", "ec1a 1bb", "", ""}, "rm4scc", "EC1A1BB"},
      {{"UK", "W1A0AX", "", ""}, "rm4scc", "W1A0AX"},
      {{"UK", "SN3  4RD", "", ""}, "", ""},
      {{"UK", "SN3 4R", "", ""}, "", ""},
      {{"UK", "12345", "", ""}, "", ""},
      {{"NL", "2500 GG", "Lange Voorhout 30", ""}, "kix", "2500GG30"},
      {{"NL", "1231AB", "Dorpsweg 7-a", ""}, "kix", "1231AB7XA"},
      {{"NL", "1231 AB", "", "Kerkstraat 12 bis"}, "kix", "1231AB12XBIS"},
      {{"NL", "1231 AB", "Kerkstraat", ""}, "", ""},
      {{"NL", "0231 AB", "Kerkstraat 1", ""}, "", ""},
      {{"NL", "1231 A", "Kerkstraat 1", ""}, "", ""},
      {{"Australia", "2000", "1 George St", ""}, "", ""},
      {{"France", "75001", "", ""}, "", ""},
  };
  for (const Case& c : cases) {
    std::optional<PostalCode> code = PostalCodeFor(c.address, "", Ids(), 0);
    if (!*c.symbology) {
      EXPECT_FALSE(code) << c.address.country << " " << c.address.postcode << " gave "
                         << (code ? code->data : "");
      continue;
    }
    ASSERT_TRUE(code) << c.address.country << " " << c.address.postcode;
    EXPECT_EQ(code->symbology, c.symbology);
    EXPECT_EQ(code->data, c.data);
  }
}

TEST(PostalBarcodeTest, TrackingCodesCountUpAndNeedValidIds) {
  MailerIds ids = Ids();
  EXPECT_EQ(ids.Tracking(0), "00270123456000000007");
  EXPECT_EQ(ids.Tracking(5), "00270123456000000012");
  ids.mailer_id = "123456789";
  ids.first_serial = 999998;
  EXPECT_EQ(ids.Tracking(1), "00270123456789999999");
  EXPECT_EQ(ids.Tracking(2), "");  // the serial has run out of digits
  for (auto change : {+[](MailerIds* m) { m->barcode_id = "05"; },
                      +[](MailerIds* m) { m->service_type = "27"; },
                      +[](MailerIds* m) { m->mailer_id = "1234567"; },
                      +[](MailerIds* m) { m->mailer_id = "12345A"; }}) {
    MailerIds bad = Ids();
    change(&bad);
    EXPECT_FALSE(bad.Valid());
    EXPECT_EQ(bad.Tracking(0), "");
    EXPECT_FALSE(PostalCodeFor({"USA", "12345", "", ""}, "", bad, 0));
  }
}

}  // namespace
}  // namespace rostelle
