// The mailing name of an Address Book record, composed from its five name parts: title, first
// name, middle initial, last name and honours. Pure and header-only, so that the record form and
// the import share it without the import linking any part of the form.
#ifndef ROSTELLE_TABLES_MAILING_NAME_H_
#define ROSTELLE_TABLES_MAILING_NAME_H_

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rostelle {

// The width of MAIL_NAME: the first form no longer than this is the result.
inline constexpr size_t kMailingNameWidth = 36;

struct MailingNameParts {
  std::string_view title, first, middle, last, honours;
};

namespace mailing_name_internal {

enum Part { kTitle, kFirst, kMiddle, kLast, kHonours };

// The forms tried in order, each the parts it joins in their order.
inline constexpr std::array<std::initializer_list<Part>, 4> kForms = {{
    {kTitle, kFirst, kMiddle, kLast, kHonours},
    {kTitle, kFirst, kMiddle, kLast},
    {kTitle, kFirst, kLast},
    {kFirst, kMiddle, kLast},
}};

inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The parts present (holding a non-blank) without their trailing blanks, joined by one blank,
// then the whole without leading and trailing blanks.
inline std::string ComposeForm(const MailingNameParts& parts, std::initializer_list<Part> form) {
  const std::string_view values[] = {parts.title, parts.first, parts.middle, parts.last,
                                     parts.honours};
  std::string out;
  for (Part part : form) {
    const std::string_view value = WithoutTrailingBlanks(values[part]);
    if (value.empty()) continue;
    if (!out.empty()) out += ' ';
    out += value;
  }
  const size_t begin = out.find_first_not_of(' ');
  return begin == std::string::npos ? std::string() : out.substr(begin);
}

}  // namespace mailing_name_internal

// The first form of at most kMailingNameWidth characters, or the last form when none is. Parts
// are taken as given (the record form passes them as typed, an import without their blanks).
inline std::string ComposeMailingName(const MailingNameParts& parts) {
  std::string name;
  for (const auto& form : mailing_name_internal::kForms) {
    name = mailing_name_internal::ComposeForm(parts, form);
    if (name.size() <= kMailingNameWidth) break;
  }
  return name;
}

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_MAILING_NAME_H_
