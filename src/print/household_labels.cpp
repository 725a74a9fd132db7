// Households found and printed one label each.
#include "print/household_labels.h"

#include <algorithm>
#include <unordered_map>

#include "base/ascii.h"
#include "duplicates/contact_key.h"
#include "duplicates/contact_text.h"
#include "tables/error.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

constexpr int kMailName = 6;
constexpr int kAddress2 = 10;

std::string Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The address lines and postcode normalised; empty when the record has none of them.
std::string HouseholdKey(const RecordFormat& format, std::string_view record) {
  std::string one = AddressKey(format.Bytes(record, abx::kAddress1));
  std::string two = AddressKey(format.Bytes(record, kAddress2));
  std::string postcode = PostcodeKey(format.Bytes(record, abx::kPostcode));
  if (one.empty() && two.empty() && postcode.empty()) return {};
  return one + "|" + two + "|" + postcode;
}

bool IsNameField(std::string_view field) {
  static const char* const kNames[] = {"MR_MS", "FIRST", "MI", "LAST", "HONORS", "MAIL_NAME",
                                       "FIRST+LAST", "MR_MS+FIRST+LAST"};
  for (const char* name : kNames) {
    if (EqualsIgnoringCase(Trimmed(field), name)) return true;
  }
  return false;
}

// The layout a household's label prints with: the first name line shows MAIL_NAME (where the
// household's name is put), the other name lines are left out.
PrintLayout HouseholdLayout(const PrintLayout& layout) {
  PrintLayout household = layout;
  bool named = false;
  for (int i = 0; i < kLayoutLines; ++i) {
    if (!IsNameField(household.fields[i])) continue;
    if (!named) {
      household.fields[i] = "MAIL_NAME";
      named = true;
    } else {
      household.fields[i].clear();
      household.texts[i].clear();
    }
  }
  return household;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

const char* HouseholdNamingName(HouseholdNaming naming) {
  switch (naming) {
    case HouseholdNaming::kFirstNames:
      return "first";
    case HouseholdNaming::kFullNames:
      return "full";
    default:
      return "family";
  }
}

bool ParseHouseholdNaming(std::string_view text, HouseholdNaming* naming) {
  for (HouseholdNaming n :
       {HouseholdNaming::kFamily, HouseholdNaming::kFirstNames, HouseholdNaming::kFullNames}) {
    if (text == HouseholdNamingName(n)) {
      *naming = n;
      return true;
    }
  }
  return false;
}

Households FindHouseholds(Table& table) {
  Households found;
  uint32_t remembered = table.RecordNumber();
  std::unordered_map<std::string, size_t> by_key;
  {
    Table::SequentialScope walk(table);
    for (table.GoTop(); !table.eof(); table.Skip()) {
      ++found.records;
      std::string key = HouseholdKey(table.format(), table.Record());
      auto [it, added] = by_key.try_emplace(key, found.members.size());
      if (key.empty() || added) {
        found.members.push_back({table.RecordNumber()});
      } else {
        found.members[it->second].push_back(table.RecordNumber());
      }
    }
  }
  table.GoTo(remembered);
  return found;
}

std::string HouseholdName(HouseholdNaming naming,
                          const std::vector<std::pair<std::string, std::string>>& people) {
  std::vector<std::pair<std::string, std::string>> unique;
  for (const auto& person : people) {
    if (std::find(unique.begin(), unique.end(), person) == unique.end()) unique.push_back(person);
  }
  bool one_last = !unique.empty() && !unique.front().second.empty();
  for (const auto& person : unique) {
    one_last = one_last && FoldText(person.second) == FoldText(unique.front().second);
  }
  auto full = [](const std::pair<std::string, std::string>& p) {
    return p.first.empty() ? p.second : p.second.empty() ? p.first : p.first + " " + p.second;
  };
  std::vector<std::string> names;
  if (one_last && naming == HouseholdNaming::kFamily) {
    return "The " + unique.front().second + " Family";
  }
  if (one_last && naming == HouseholdNaming::kFirstNames) {
    for (const auto& person : unique) {
      if (!person.first.empty()) names.push_back(person.first);
    }
    if (names.empty()) return unique.front().second;
    return JoinNames(names) + " " + unique.front().second;
  }
  for (const auto& person : unique) names.push_back(full(person));
  return JoinNames(names);
}

bool MakeHouseholdLabels(const LabelSource& source, const LabelOptions& options,
                         HouseholdNaming naming, const std::string& path, Households* households) {
  Table& table = source.table;
  Households found = FindHouseholds(table);
  if (households != nullptr) *households = found;
  uint32_t remembered = table.RecordNumber();
  LabelUnits units;
  units.layout = HouseholdLayout(source.layout);
  const FieldSlot& slot = table.format().field(kMailName);
  for (const std::vector<uint32_t>& members : found.members) {
    LabelUnit unit{members.front(), {}};
    if (members.size() > 1) {
      std::vector<std::pair<std::string, std::string>> people;
      for (uint32_t r : members) {
        table.GoTo(r);
        people.emplace_back(Trimmed(table.FieldText(abx::kFirst)),
                            Trimmed(table.FieldText(abx::kLast)));
      }
      table.GoTo(unit.recno);
      unit.record = table.Record();
      std::string name = HouseholdName(naming, people);
      name.resize(static_cast<size_t>(slot.desc.width), ' ');
      unit.record.replace(slot.offset, slot.desc.width, name);
    }
    units.units.push_back(std::move(unit));
  }
  table.GoTo(remembered);
  LabelOptions household_options = options;
  household_options.units = &units;
  return DOMAKEPRO(source, household_options, path);
}

}  // namespace rostelle
