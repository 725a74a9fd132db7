// What a vCard holds for a mailing list, in the fields an import reads it through, and the card
// written for a record on export. Pure; texts are UTF-8.
//
// A card's fields (the source fields Import Match Fields shows, and the Address Book field each
// is joined to at first):
//   N_PREFIX N_GIVEN N_MIDDLE N_FAMILY N_SUFFIX   N: prefix, given, middle initial, family,
//                                                   suffix -> MR_MS FIRST MI LAST HONORS
//   FN                                             the formatted name when it says more than the
//                                                   name parts (a company's card, "The Lees")
//                                                   -> MAIL_NAME (the import composes it otherwise)
//   ORG TITLE                                      -> COMPANY TITLE
//   ADR_STREET ADR_EXT ADR_CITY ADR_REGION ADR_CODE ADR_CTRY
//       the preferred ADR, else (with an ORG) the first work one, else the first home one, else
//       the first: its first street line, then the further street lines, the extended address
//       and the post office box; locality, region, postcode, country
//                                                  -> ADDRESS1 ADDRESS2 TOWN COUNTY POSTCODE COUNTRY
//   TEL_HOME TEL_WORK TEL_FAX TEL_CELL             the first TEL of each type (fax before home and
//                                                   work; cell, the field closest to a mobile, to
//                                                   PHONE_CAR) -> PHONE_HOME PHONE_WORK PHONE_FAX
//                                                   PHONE_CAR
//   X_USER1 X_USER2 X_USER3 X_DATE                 our own X-ROSTELLE-USER1..3 and X-ROSTELLE-DATE
//                                                   -> USER1..3, DATE
//   CAT_LIST1 CAT_LIST2 CAT_LIST3                  "T" when CATEGORIES names the sublist
//                                                   -> LIST1..3
//   NOTE                                           NOTE, then every property no field above took,
//                                                   one "NAME;PARAMS: value" line each, so nothing
//                                                   is lost -> MEMO
//   LABEL1 .. LABEL6                               the label lines (name, company, street lines,
//                                                   town region postcode, country) -> LINE1..6 of a
//                                                   Generic table
#ifndef ROSTELLE_VCARD_VCARD_CONTACT_H_
#define ROSTELLE_VCARD_VCARD_CONTACT_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "vcard/vcard_card_writer.h"
#include "vcard/vcard_reader.h"

namespace rostelle {

enum class VcardField {
  kPrefix, kGiven, kMiddle, kFamily, kSuffix, kFormatted, kOrg, kTitle,
  kStreet, kStreetMore, kCity, kRegion, kPostcode, kCountry,
  kTelHome, kTelWork, kTelFax, kTelCell,
  kUser1, kUser2, kUser3, kDate,
  kList1, kList2, kList3,
  kNote,
  kLabel1, kLabel2, kLabel3, kLabel4, kLabel5, kLabel6,
  kCount
};
inline constexpr int kVcardFieldCount = static_cast<int>(VcardField::kCount);

enum class VcardFieldType { kText, kLogical, kDate, kMemo };

struct VcardFieldInfo {
  const char* name;            // the source field's name ("N_GIVEN")
  VcardFieldType type;
  int width;                   // of the source field (text); the values are cut to it
  const char* address_book;    // the Address Book field it is joined to at first, or null
  const char* generic;         // the Generic table's field, or null
};
const VcardFieldInfo& InfoOf(VcardField field);

// One card's values, by field: text as UTF-8 (one line; line ends inside become blanks), a
// logical "T" or "F", a date "YYYYMMDD" or empty, the note with CR LF between its lines.
struct VcardContact {
  std::array<std::string, kVcardFieldCount> values;
  std::string uid;  // the card's UID, kept in the note as well
  std::string& operator[](VcardField f) { return values[static_cast<int>(f)]; }
  const std::string& operator[](VcardField f) const { return values[static_cast<int>(f)]; }
};

// The contact of a card. `sublists` are the names of the three sublists (Preferences); a
// CATEGORIES entry equal to one of them (without regard to case) sets its flag.
VcardContact ContactOfCard(const VcardCard& card, const std::array<std::string, 3>& sublists);

// The fields of an Address Book record written on export, UTF-8, by their field names.
struct VcardRecord {
  std::string mr_ms, first, mi, last, honors, mail_name, title, company, address1, address2,
      town, county, postcode, country, phone_home, phone_work, phone_fax, phone_car, user1,
      user2, user3, memo, date;  // date "YYYYMMDD" or empty
  std::array<bool, 3> lists{};
};

bool VcardVersionFromText(std::string_view text, VcardVersion* version);

// The UID a record is written with: a UID line its memo holds (from an earlier import),
// else one derived from `table_name` and the record's name, company and date, so that the same
// record exports under the same UID as long as those stay as they are.
std::string UidOfRecord(const VcardRecord& record, std::string_view table_name);

// Appends the card of `record` to *out: UTF-8, CR LF, lines folded at 75 octets, the sublists
// named in `sublists` as CATEGORIES, `rev` as REV ("20270105T120000Z").
void AppendCard(const VcardRecord& record, VcardVersion version, std::string_view uid,
                std::string_view rev, const std::array<std::string, 3>& sublists,
                std::string* out);

// Appends `line` and CR LF to *out, folded so that no line passes 75 octets and no UTF-8
// character is split.
void AppendFolded(std::string_view line, std::string* out);

}  // namespace rostelle

#endif  // ROSTELLE_VCARD_VCARD_CONTACT_H_
