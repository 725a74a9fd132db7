// The record text of both table kinds.
#include "tables/record_text.h"

#include <string_view>

#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {

namespace {

// Address Book field positions.
enum : int {
  kMrMs = 1, kFirst, kMi, kLast, kHonors, kMailName, kTitle, kCompany, kAddress1, kAddress2,
  kTown, kCounty, kPostcode, kCountry, kPhoneHome, kPhoneWork, kPhoneFax, kPhoneCar, kUser1,
  kUser2, kUser3, kList1, kList2, kList3, kMemo, kDate
};
constexpr int kGenericLines = 6;
constexpr int kGenericMemo = 7;
constexpr int kGenericDate = 8;

std::string_view TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

class Lines {
 public:
  void Add(std::string_view line) {
    text_.append(line);
    text_.append("\r\n");
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string XREC2STR(Table& table, int kind, DateFormat format) {
  auto text = [&table](int position) { return TrimRight(table.FieldText(position)); };
  Lines lines;
  if (kind == kGeneric) {
    for (int i = 1; i <= kGenericLines; ++i) lines.Add(text(i));
    lines.Add(TrimRight(table.FieldMemo(kGenericMemo)));
    lines.Add(FormatDate(table.FieldDate(kGenericDate), format));
    return lines.Take();
  }
  std::string name;
  for (int part : {kMrMs, kFirst, kMi, kLast}) {
    if (text(part).empty()) continue;
    name.append(text(part));
    name.push_back(' ');
  }
  name.append(text(kHonors));
  lines.Add(name);
  lines.Add(text(kMailName));
  if (!text(kTitle).empty()) lines.Add(text(kTitle));
  if (!text(kCompany).empty()) lines.Add(text(kCompany));
  lines.Add(text(kAddress1));
  if (!text(kAddress2).empty()) lines.Add(text(kAddress2));
  std::string town(text(kTown));
  town.append(" ").append(text(kCounty)).append(" ").append(text(kPostcode));
  lines.Add(town);
  for (int field = kCountry; field <= kUser3; ++field) lines.Add(text(field));
  lines.Add(TrimRight(table.FieldMemo(kMemo)));
  lines.Add(FormatDate(table.FieldDate(kDate), format));
  return lines.Take();
}

}  // namespace rostelle
