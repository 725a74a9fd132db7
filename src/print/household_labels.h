// One label per household: the records of the current set whose address lines and postcode are
// the same once normalised (case, accents, punctuation, "Street" and "St") print once, named by
// the rule the user picks. Records without any address line or postcode are households of
// their own. The label takes the first member's lines (in the current order), with the first
// line of the layout whose report field is a name (MAIL_NAME, FIRST, LAST, FIRST+LAST ...) set
// to the household's name and its other name lines left empty.
#ifndef ROSTELLE_PRINT_HOUSEHOLD_LABELS_H_
#define ROSTELLE_PRINT_HOUSEHOLD_LABELS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "print/label_data.h"
#include "tables/table.h"

namespace rostelle {

// How a household of several people is named. Whatever the rule, people of different last
// names are "FIRST1 LAST1 and FIRST2 LAST2".
enum class HouseholdNaming {
  kFamily,      // "The LAST Family"
  kFirstNames,  // "FIRST1 and FIRST2 LAST"
  kFullNames,   // "FIRST1 LAST1 and FIRST2 LAST2"
};

// The rule's name in settings and on the command line ("family", "first", "full"), and back;
// false for any other text.
const char* HouseholdNamingName(HouseholdNaming naming);
bool ParseHouseholdNaming(std::string_view text, HouseholdNaming* naming);

// The households of the visible records of an Address Book table, in the current order: each the
// record numbers of its members, the first printing for all. The current record is the same
// afterwards.
struct Households {
  std::vector<std::vector<uint32_t>> members;
  size_t records = 0;  // visible records walked
  size_t labels_saved() const { return records - members.size(); }
};
Households FindHouseholds(Table& table);

// The name of a household from its members' (first, last) names as stored (code page 437,
// trailing blanks removed); a name given twice counts once.
std::string HouseholdName(HouseholdNaming naming,
                          const std::vector<std::pair<std::string, std::string>>& people);

// DOMAKEPRO with one row (or `copies` rows) per household instead of per record, for All
// Records of an Address Book table; `households` (optional) receives what was counted. With a
// postal barcode or a presort each household's label is one piece, at its first member's address.
bool MakeHouseholdLabels(const LabelSource& source, const LabelOptions& options,
                         HouseholdNaming naming, const std::string& path, Households* households);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_HOUSEHOLD_LABELS_H_
