// Grouping by sorting prefix: counts per first-level prefix, then per second-level prefix of
// what is left, then the rest; the printing order follows from the groups.
#include "print/presort.h"

#include <map>

namespace rostelle {

SortingPrefixes SortingPrefixesOf(std::string_view country, std::string_view postcode,
                                  std::string_view default_country) {
  switch (PostalCountryOf(country, default_country)) {
    case PostalCountry::kUnitedStates: {
      std::string zip = ZipDigits(postcode);
      if (zip.empty()) return {};
      return {zip.substr(0, 5), zip.substr(0, 3)};
    }
    case PostalCountry::kUnitedKingdom: {
      std::string uk = UkPostcode(postcode);
      if (uk.empty()) return {};
      std::string outward = uk.substr(0, uk.size() - 3);
      size_t letters = 0;
      while (letters < outward.size() && outward[letters] >= 'A' && outward[letters] <= 'Z') {
        ++letters;
      }
      return {"UK " + outward, "UK " + outward.substr(0, letters)};
    }
    default:
      return {};
  }
}

std::string PresortGroup::Name() const {
  bool uk = prefix.rfind("UK ", 0) == 0;
  std::string shown = uk ? prefix.substr(3) : prefix;
  switch (level) {
    case PresortLevel::kFirst:
      return (uk ? "OUTWARD " : "5-DIGIT ") + shown;
    case PresortLevel::kSecond:
      return (uk ? "AREA " : "3-DIGIT ") + shown;
    case PresortLevel::kMixed:
      break;
  }
  return "MIXED";
}

PresortResult Presort(const std::vector<SortingPrefixes>& pieces,
                      const PresortMinimums& minimums) {
  std::map<std::string, int> first_count;
  for (const SortingPrefixes& p : pieces) {
    if (!p.first.empty()) ++first_count[p.first];
  }
  // The level each piece ends in: first, else second (counted over what the first left).
  std::vector<PresortLevel> level(pieces.size(), PresortLevel::kMixed);
  std::map<std::string, int> second_count;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const SortingPrefixes& p = pieces[i];
    if (!p.first.empty() && first_count[p.first] >= minimums.first) {
      level[i] = PresortLevel::kFirst;
    } else if (!p.second.empty()) {
      ++second_count[p.second];
    }
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (level[i] == PresortLevel::kMixed && !pieces[i].second.empty() &&
        second_count[pieces[i].second] >= minimums.second) {
      level[i] = PresortLevel::kSecond;
    }
  }
  // Groups in order of their first piece within each level; pieces in postcode order.
  PresortResult result;
  for (PresortLevel wanted : {PresortLevel::kFirst, PresortLevel::kSecond, PresortLevel::kMixed}) {
    std::map<std::string, std::vector<uint32_t>> members;
    std::vector<std::string> seen;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (level[i] != wanted) continue;
      std::string key = wanted == PresortLevel::kFirst    ? pieces[i].first
                        : wanted == PresortLevel::kSecond ? pieces[i].second
                                                          : std::string();
      auto [it, added] = members.try_emplace(key);
      if (added) seen.push_back(key);
      it->second.push_back(static_cast<uint32_t>(i));
    }
    for (const std::string& key : seen) {
      const std::vector<uint32_t>& list = members[key];
      PresortGroup group;
      group.level = wanted;
      group.prefix = key;
      group.count = static_cast<int>(list.size());
      int index = static_cast<int>(result.groups.size());
      result.groups.push_back(group);
      for (uint32_t piece : list) {
        result.order.push_back(piece);
        result.group_of.push_back(index);
      }
    }
  }
  return result;
}

}  // namespace rostelle
