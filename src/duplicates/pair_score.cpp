// The pair score.
#include "duplicates/pair_score.h"

#include <cmath>

#include "duplicates/contact_text.h"
#include "duplicates/nicknames.h"

namespace rostelle {
namespace {

constexpr double kNameWeight = 0.45;
constexpr double kAddressWeight = 0.30;
constexpr double kPhoneWeight = 0.20;
constexpr double kCompanyWeight = 0.05;

struct Part {
  double value = 0;
  std::string reason;
  bool other_postcode = false;  // an address agreeing in all but a (mistyped) postcode
};

// `a_sound` and `b_sound` give the names' SoundCode, asked for only when needed.
template <typename SoundA, typename SoundB>
Part LastNames(std::string_view a, SoundA a_sound, std::string_view b, SoundB b_sound) {
  if (a.empty() || b.empty()) return {};
  if (a == b) return {1.0, "same last name"};
  // One slip of the keys (a letter wrong, missing, extra or two swapped); two in a long name
  // when it still sounds the same.
  if (a.size() < 4 || b.size() < 4) return {};
  if (WithinOneEdit(a, b) ||
      (a.size() >= 8 && a_sound() == b_sound() && EditDistance(a, b, 2) <= 2)) {
    return {0.85, "last names " + std::string(a) + " ~ " + std::string(b)};
  }
  return {};
}

Part LastNames(const ContactKey& a, const ContactKey& b) {
  return LastNames(a.last, [&] { return a.last_sound; }, b.last, [&] { return b.last_sound; });
}

Part FirstNames(const std::string& a, const std::vector<uint32_t>* ga, const std::string& b,
                const std::vector<uint32_t>* gb) {
  if (a.empty() && b.empty()) return {0.5, ""};
  if (a.empty() || b.empty()) return {0.5, "one first name missing"};
  if (a == b) return {1.0, "same first name"};
  if (ga != nullptr && gb != nullptr) {
    if (NicknameTable::ShareGroup(*ga, *gb)) return {0.9, a + " = " + b};
    return {};  // two known names: two people
  }
  bool a_initial = a.size() == 1;
  bool b_initial = b.size() == 1;
  if ((a_initial || b_initial) && a[0] == b[0]) return {0.7, "initial " + a.substr(0, 1)};
  // A typo keeps the first letter: Dean is not Jean.
  if (a.size() >= 4 && b.size() >= 4 && a[0] == b[0] && WithinOneEdit(a, b)) {
    return {0.8, "first names " + a + " ~ " + b};
  }
  return {};
}

// A first name compared as a last name, whose blanks are gone ("Mary Ann" -> "maryann").
std::string FirstCompact(const std::string& first) {
  if (first.find(' ') == std::string::npos) return first;
  std::string compact;
  for (char c : first) {
    if (c != ' ') compact.push_back(c);
  }
  return compact;
}

// The names as they stand and swapped; the better of the two, or nothing when neither agrees.
Part Names(const ContactKey& a, const ContactKey& b) {
  // The last names first: most pairs of a block fail there, and the first names are then not
  // looked at.
  auto combine = [](Part last, auto first_part, const char* how) {
    Part p;
    if (last.value <= 0) return p;
    Part first = first_part();
    if (first.value <= 0) return p;
    p.value = (first.value + last.value) / 2;
    p.reason = last.reason;
    if (!first.reason.empty()) p.reason += ", " + first.reason;
    if (*how != 0) p.reason += how;
    return p;
  };
  if (a.last.empty() && b.last.empty()) {
    if (a.company != 0 && a.company == b.company && a.first == b.first) {
      return {1.0, "same company, no last name"};
    }
    return {};
  }
  Part straight = combine(LastNames(a, b), [&] {
    return FirstNames(a.first, a.first_groups, b.first, b.first_groups);
  }, "");
  if (straight.value >= 0.9 || a.first.empty() || b.first.empty()) return straight;
  // Swapped: a's first name is b's last name and the other way round.
  Part swapped = combine(
      LastNames(FirstCompact(a.first), [&] { return SoundCode(a.first); }, b.last,
                [&] { return b.last_sound; }),
      [&] { return FirstNames(a.last, a.last_groups, b.first, b.first_groups); },
      " (first and last swapped)");
  return swapped.value > straight.value ? swapped : straight;
}

Part Address(const ContactKey& a, const ContactKey& b) {
  bool both_houses = a.house != 0 && b.house != 0;
  if (both_houses && a.house != b.house) return {-1, ""};
  bool same_house = both_houses && a.house == b.house;
  std::vector<std::string_view> wa = StreetWords(a.street);
  std::vector<std::string_view> wb = StreetWords(b.street);
  double overlap = WordOverlap(wa, wb);
  bool both_postcodes = !a.postcode.empty() && !b.postcode.empty();
  bool same_postcode = both_postcodes && a.postcode == b.postcode;
  // Another postcode is a mistyped one only at the same house of the same street.
  if (both_postcodes && !same_postcode && !(same_house && overlap >= 0.999)) return {-1, ""};
  Part p;
  p.other_postcode = both_postcodes && !same_postcode;
  p.value = (same_postcode ? 0.35 : 0) + (same_house ? 0.35 : 0) + 0.30 * overlap;
  auto add = [&p](const std::string& text) {
    if (!p.reason.empty()) p.reason += ", ";
    p.reason += text;
  };
  if (same_postcode) add("same postcode");
  if (same_house) add("same house number");
  if (overlap >= 0.999) {
    add("same street");
  } else if (overlap > 0) {
    add("street words agree");
  }
  return p;
}

}  // namespace

PairScore ScorePair(const ContactKey& a, const ContactKey& b, bool reasons) {
  PairScore result;
  Part names = Names(a, b);
  if (names.value <= 0) return result;
  Part address = Address(a, b);
  bool phone = false;
  for (uint64_t pa : a.phones) {
    if (pa == 0) continue;
    for (uint64_t pb : b.phones) phone = phone || pa == pb;
  }
  // A mistyped postcode is one doubt: the names must agree without another (a typo, an
  // initial).
  if (address.other_postcode && names.value < 0.949) address.value = -1;
  if (address.value < 0) {
    // Another address: only a shared phone still speaks for one person.
    if (!phone) return result;
    address = {};
  }
  bool company = a.company != 0 && a.company == b.company;
  double total = kNameWeight * names.value + kAddressWeight * address.value +
                 (phone ? kPhoneWeight : 0) + (company ? kCompanyWeight : 0);
  result.score = static_cast<int>(std::lround(total * 100));
  if (reasons) {
    result.reasons.push_back(names.reason);
    if (!address.reason.empty()) result.reasons.push_back(address.reason);
    if (phone) result.reasons.push_back("same phone number");
    if (company) result.reasons.push_back("same company");
  }
  return result;
}

}  // namespace rostelle
