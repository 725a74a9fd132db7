// Presorting a bulk mailing: the labels, taken in postcode order, are grouped by the sorting
// prefix of their postcode the way a post sorts mail, each group of at least its minimum count
// kept together; the run then prints group by group, and a summary lists each group's count.
//
// United States (ZIP codes): groups of one 5-digit ZIP code with at least `first_minimum`
// pieces, then, among the pieces left, groups of one 3-digit prefix with at least
// `second_minimum`, then the rest as one mixed group. United Kingdom: the outward code
// ("SN3"), then the postcode area ("SN"). Other countries, and postcodes outside their post's
// rules, go to the mixed group. Within a group, and between groups of a level, postcode order is
// kept; levels print in that order (5-digit, 3-digit, mixed). Pure.
#ifndef ROSTELLE_PRINT_PRESORT_H_
#define ROSTELLE_PRINT_PRESORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/postal_barcode.h"

namespace rostelle {

struct PresortMinimums {
  int first = 10;   // pieces in a 5-digit (outward code) group
  int second = 10;  // pieces in a 3-digit (area) group
};

// The settings keys (section "ZUD") of the two minimums.
inline constexpr char kPresortFirstMinimumKey[] = "Presort 5-Digit Minimum";
inline constexpr char kPresortSecondMinimumKey[] = "Presort 3-Digit Minimum";

enum class PresortLevel { kFirst, kSecond, kMixed };

// The two sorting prefixes of one address (empty when it has none); UK prefixes begin "UK ".
struct SortingPrefixes {
  std::string first, second;
};
SortingPrefixes SortingPrefixesOf(std::string_view country, std::string_view postcode,
                                  std::string_view default_country);

struct PresortGroup {
  PresortLevel level = PresortLevel::kMixed;
  std::string prefix;  // empty for the mixed group
  int count = 0;       // pieces
  // "5-DIGIT 12345", "3-DIGIT 123", "OUTWARD SN3", "AREA SN" or "MIXED".
  std::string Name() const;
};

struct PresortResult {
  std::vector<PresortGroup> groups;  // in printing order
  std::vector<uint32_t> order;       // indexes of the pieces, in printing order
  std::vector<int> group_of;         // the group of each printed piece (by printing position)
};

// `pieces` are the prefixes of each piece in postcode order.
PresortResult Presort(const std::vector<SortingPrefixes>& pieces, const PresortMinimums& minimums);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_PRESORT_H_
