// How alike two contact keys are: a score from 0 to 100 built from the names (case, accents,
// initials, nicknames, a typo, first and last swapped), the address (postcode, house number,
// street words), the phones and the company, with the reasons that made it.
//
// The weights: names 45, address 30, phones 20, company 5. Two records score nothing unless
// both their names agree (two different known first names, as twins have, never do) and unless
// the address does not contradict itself: a different house number, or a different postcode
// without the same house and street (every street word of the shorter address found in the
// other) and names that agree without a typo or an initial, counts as another address.
#ifndef ROSTELLE_DUPLICATES_PAIR_SCORE_H_
#define ROSTELLE_DUPLICATES_PAIR_SCORE_H_

#include <string>
#include <vector>

#include "duplicates/contact_key.h"

namespace rostelle {

inline constexpr int kDefaultDuplicateThreshold = 60;

struct PairScore {
  int score = 0;                     // 0 to 100
  std::vector<std::string> reasons;  // filled only when `reasons` is asked for
};

// The score of `a` against `b`; with `reasons` the phrases that explain it ("same last name",
// "Bob = Robert", "same postcode" ...).
PairScore ScorePair(const ContactKey& a, const ContactKey& b, bool reasons);

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_PAIR_SCORE_H_
