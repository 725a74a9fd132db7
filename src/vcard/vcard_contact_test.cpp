// Cards of each producer read into the import's fields, field for field; a record written as a
// card and read back loses nothing; lines are folded within 75 octets.
#include "vcard/vcard_contact.h"

#include <gtest/gtest.h>

#include <map>

#include "tables/testing/temp_dir.h"
#include "vcard/vcard_reader.h"

namespace rostelle {
namespace {

using F = VcardField;
const std::array<std::string, 3> kSublists = {"Friends", "VIP", "Kunden"};

std::vector<VcardContact> ReadFixture(const std::string& name) {
  VcardReader reader;
  std::string problem;
  EXPECT_TRUE(reader.Open(std::string(ROSTELLE_VCARD_TESTDATA) + "/" + name, &problem))
      << problem;
  std::vector<VcardContact> contacts;
  VcardCard card;
  VcardRefusal refusal;
  for (;;) {
    VcardReader::Next next = reader.Read(&card, &refusal);
    if (next == VcardReader::Next::kEnd) break;
    EXPECT_EQ(next, VcardReader::Next::kCard) << name << ": " << refusal.reason;
    if (next == VcardReader::Next::kCard) contacts.push_back(ContactOfCard(card, kSublists));
  }
  return contacts;
}

// The fields a case names, by source field name; every field not named must be empty ("F" for
// the sublist flags).
using Expected = std::map<std::string, std::string>;

void ExpectFields(const VcardContact& c, const Expected& expected, const std::string& what) {
  for (int i = 0; i < kVcardFieldCount; ++i) {
    const VcardFieldInfo& info = InfoOf(static_cast<F>(i));
    std::string name = info.name;
    if (name.rfind("LABEL", 0) == 0) continue;  // checked on their own
    auto found = expected.find(name);
    std::string want = found != expected.end() ? found->second
                       : info.type == VcardFieldType::kLogical ? "F"
                                                               : "";
    EXPECT_EQ(c.values[i], want) << what << " " << name;
  }
}

TEST(VcardContactTest, EachProducersCardsReadFieldForField) {
  struct Case {
    const char* file;
    int card;
    Expected fields;
  } cases[] = {
      {"google_3_0.vcf", 0,
       {{"N_GIVEN", "Bob"}, {"N_FAMILY", "Smith"}, {"ADR_STREET", "12 Oak Street"},
        {"ADR_EXT", "Apt 4"}, {"ADR_CITY", "Springfield"}, {"ADR_REGION", "IL"},
        {"ADR_CODE", "62704"}, {"ADR_CTRY", "United States"}, {"TEL_HOME", "+1 555-0101"},
        {"TEL_CELL", "+1 555-0100"}, {"CAT_LIST1", "T"},
        {"NOTE",
         "Met at the fair, 2019; bring the catalogue\r\n"
         "EMAIL;TYPE=INTERNET;TYPE=HOME: bob@example.com\r\n"
         "TEL;TYPE=HOME: +1 555-0102\r\n"
         "X-ABADR: us\r\n"
         "URL: http://bob.example.com\r\n"
         "X-ABLABEL: _$!<HomePage>!$_\r\n"
         "CATEGORIES: myContacts"}}},
      {"google_3_0.vcf", 1,
       {{"N_GIVEN", "Carol"}, {"N_FAMILY", "Jones"}, {"ORG", "Jones & Partners, Accounts"},
        {"TITLE", "Partner"}, {"ADR_STREET", "1 Park Row"}, {"ADR_CITY", "Leeds"},
        {"ADR_REGION", "West Yorkshire"}, {"ADR_CODE", "LS1 5AB"},
        {"ADR_CTRY", "United Kingdom"}, {"TEL_WORK", "0113 496 0000"},
        {"NOTE", "ADR;TYPE=HOME: 4 Elm Road, Leeds, LS1 4AP, United Kingdom"}}},
      {"apple_3_0.vcf", 0,
       {{"N_GIVEN", "Zo\xC3\xAB"}, {"N_FAMILY", "M\xC3\xBCller"}, {"ORG", "M\xC3\xBCller GmbH"},
        {"TITLE", "Gesch\xC3\xA4\x66tsf\xC3\xBChrerin"}, {"ADR_STREET", "Hauptstra\xC3\x9F\x65 5"},
        {"ADR_CITY", "Berlin"}, {"ADR_CODE", "10115"}, {"ADR_CTRY", "Deutschland"},
        {"TEL_WORK", "+49 30 123456"}, {"CAT_LIST3", "T"},
        {"NOTE",
         "EMAIL;TYPE=INTERNET;TYPE=pref: zoe@example.de\r\nX-ABADR: de\r\nPHOTO: (not kept)"}}},
      {"outlook_2_1.vcf", 0,
       {{"N_PREFIX", "Hr."}, {"N_GIVEN", "Bj\xC3\xB8rn"}, {"N_FAMILY", "J\xC3\xB8rgensen"},
        {"ORG", "Nordisk A/S"}, {"TITLE", "Indk\xC3\xB8\x62schef"},
        {"ADR_STREET", "Vesterbrogade 1"}, {"ADR_EXT", "2. sal"},
        {"ADR_CITY", "K\xC3\xB8\x62\x65nhavn V"}, {"ADR_CODE", "1620"}, {"ADR_CTRY", "Danmark"},
        {"TEL_HOME", "+45 33 65 43 21"}, {"TEL_WORK", "+45 33 12 34 56"},
        {"TEL_FAX", "+45 33 12 34 57"},
        {"NOTE",
         "F\xC3\xB8rste linje\r\nAnden linje\r\n"
         "LABEL;TYPE=WORK: Vesterbrogade 1 2. sal K\xC3\xB8\x62\x65nhavn V 1620\r\n"
         "EMAIL;TYPE=PREF;TYPE=INTERNET: bjorn@example.dk"}}},
      {"nextcloud_4_0.vcf", 0,
       {{"N_PREFIX", "Dr."}, {"N_GIVEN", "Ana"}, {"N_MIDDLE", "M"},
        {"N_FAMILY", "Garc\xC3\xAD\x61 L\xC3\xB3pez"}, {"N_SUFFIX", "PhD"},
        {"ADR_STREET", "Calle Mayor 10, 3\xC2\xBA"}, {"ADR_CITY", "Madrid"},
        {"ADR_REGION", "Madrid"}, {"ADR_CODE", "28013"}, {"ADR_CTRY", "Espa\xC3\xB1\x61"},
        {"TEL_WORK", "+34-91-555-0100"}, {"TEL_CELL", "+34 600 000 000"}, {"CAT_LIST2", "T"},
        {"NOTE",
         "Prefers email.\r\nCall after 10.\r\n"
         "Middle name: Mar\xC3\xAD\x61\r\n"
         "ADR;TYPE=work: Gran V\xC3\xAD\x61 1, Madrid, 28013, Espa\xC3\xB1\x61\r\n"
         "EMAIL;TYPE=work: ana@example.es\r\n"
         "CATEGORIES: Clientes\r\n"
         "UID: 6f2b8c1e-3a4d-4b7e-9f10-2c3d4e5f6a7b"}}},
  };
  for (const Case& c : cases) {
    std::vector<VcardContact> contacts = ReadFixture(c.file);
    ASSERT_GT(contacts.size(), static_cast<size_t>(c.card)) << c.file;
    ExpectFields(contacts[c.card], c.fields, std::string(c.file) + " card " +
                                                 std::to_string(c.card + 1));
  }
}

TEST(VcardContactTest, LabelLinesForAGenericTable) {
  std::vector<VcardContact> contacts = ReadFixture("outlook_2_1.vcf");
  ASSERT_EQ(contacts.size(), 1u);
  const VcardContact& c = contacts[0];
  EXPECT_EQ(c[F::kLabel1], "Hr. Bj\xC3\xB8rn J\xC3\xB8rgensen");
  EXPECT_EQ(c[F::kLabel2], "Nordisk A/S");
  EXPECT_EQ(c[F::kLabel3], "Vesterbrogade 1");
  EXPECT_EQ(c[F::kLabel4], "2. sal");
  EXPECT_EQ(c[F::kLabel5], "K\xC3\xB8\x62\x65nhavn V 1620");
  EXPECT_EQ(c[F::kLabel6], "Danmark");
}

VcardRecord FullRecord() {
  VcardRecord r;
  r.mr_ms = "Ms.";
  r.first = "Zo\xC3\xAB";
  r.mi = "J";
  r.last = "M\xC3\xBCller-Smith";
  r.honors = "PhD";
  r.mail_name = "Ms. Zo\xC3\xAB J M\xC3\xBCller-Smith PhD";
  r.title = "Head, Sales; Europe";
  r.company = "Acme \\ Co";
  r.address1 = "1 High St";
  r.address2 = "Flat 2";
  r.town = "Bath";
  r.county = "Somerset";
  r.postcode = "BA1 1AA";
  r.country = "UK";
  r.phone_home = "01225 000001";
  r.phone_work = "01225 000002";
  r.phone_fax = "01225 000003";
  r.phone_car = "07700 900000";
  r.user1 = "u1";
  r.user2 = "u2, two";
  r.user3 = "u3";
  r.memo = "line one\r\nline two; with a comma, here";
  r.date = "19800229";
  r.lists = {true, false, true};
  return r;
}

TEST(VcardContactTest, AnExportedRecordReadsBackWithNothingLost) {
  for (VcardVersion version : {VcardVersion::k30, VcardVersion::k40}) {
    VcardRecord r = FullRecord();
    std::string text;
    AppendCard(r, version, UidOfRecord(r, "book.dbf"), "20270105T010000Z", kSublists, &text);
    VcardReader reader;
    reader.OpenText(text);
    VcardCard card;
    VcardRefusal refusal;
    ASSERT_EQ(reader.Read(&card, &refusal), VcardReader::Next::kCard) << refusal.reason;
    EXPECT_EQ(card.version, version == VcardVersion::k30 ? "3.0" : "4.0");
    VcardContact c = ContactOfCard(card, kSublists);
    ExpectFields(c,
                 {{"N_PREFIX", r.mr_ms}, {"N_GIVEN", r.first}, {"N_MIDDLE", r.mi},
                  {"N_FAMILY", r.last}, {"N_SUFFIX", r.honors}, {"ORG", r.company},
                  {"TITLE", r.title}, {"ADR_STREET", r.address1}, {"ADR_EXT", r.address2},
                  {"ADR_CITY", r.town}, {"ADR_REGION", r.county}, {"ADR_CODE", r.postcode},
                  {"ADR_CTRY", r.country}, {"TEL_HOME", r.phone_home},
                  {"TEL_WORK", r.phone_work}, {"TEL_FAX", r.phone_fax},
                  {"TEL_CELL", r.phone_car}, {"X_USER1", r.user1}, {"X_USER2", r.user2},
                  {"X_USER3", r.user3}, {"X_DATE", r.date}, {"CAT_LIST1", "T"},
                  {"CAT_LIST3", "T"},
                  {"NOTE", r.memo + "\r\nUID: " + UidOfRecord(r, "book.dbf")}},
                 version == VcardVersion::k30 ? "3.0" : "4.0");
    // Re-exported, the record keeps its UID: the one now in its memo.
    VcardRecord again = r;
    again.memo = c[F::kNote];
    EXPECT_EQ(UidOfRecord(again, "other.dbf"), UidOfRecord(r, "book.dbf"));
  }
}

TEST(VcardContactTest, UidsAreStableAndTellRecordsApart) {
  VcardRecord a = FullRecord(), b = FullRecord();
  EXPECT_EQ(UidOfRecord(a, "book.dbf"), UidOfRecord(b, "book.dbf"));
  b.first = "Zoe";
  EXPECT_NE(UidOfRecord(a, "book.dbf"), UidOfRecord(b, "book.dbf"));
  EXPECT_NE(UidOfRecord(a, "book.dbf"), UidOfRecord(a, "other.dbf"));
  a.memo = "notes\r\nUID: urn:uuid:kept-one\r\nmore";
  EXPECT_EQ(UidOfRecord(a, "book.dbf"), "urn:uuid:kept-one");
  EXPECT_EQ(UidOfRecord(b, "book.dbf").rfind("urn:uuid:", 0), 0u);
}

TEST(VcardContactTest, LinesFoldWithin75OctetsAndKeepCharactersWhole) {
  std::string line = "NOTE:";
  for (int i = 0; i < 60; ++i) line += "\xC3\xB8x";  // two-byte letters among one-byte ones
  std::string out;
  AppendFolded(line, &out);
  std::string unfolded;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string physical = out.substr(start, end - start);
    EXPECT_LE(physical.size(), 75u);
    ASSERT_FALSE(physical.empty());
    EXPECT_NE(static_cast<unsigned char>(physical[start == 0 ? 0 : 1]) & 0xC0, 0x80)
        << "a continuation starts inside a character";
    unfolded += start == 0 ? physical : physical.substr(1);
    start = end + 2;
  }
  EXPECT_EQ(unfolded, line);
}

}  // namespace
}  // namespace rostelle
