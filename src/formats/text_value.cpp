// Numbers and typed values of the text formats, computed on decimal digits so that rounding
// is exact whatever the width.
#include "formats/text_value.h"

#include <algorithm>
#include <cstring>

#include "tables/date.h"

namespace rostelle {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void AppendNumberField(std::string_view text, int width, int decimals, std::string* out) {
  if (width <= 0) return;
  decimals = std::max(decimals, 0);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  size_t int_begin = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::string_view int_digits = text.substr(int_begin, i - int_begin);
  std::string_view frac_digits;
  if (i < text.size() && text[i] == '.') {
    size_t frac_begin = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    frac_digits = text.substr(frac_begin, i - frac_begin);
  }
  while (!int_digits.empty() && int_digits.front() == '0') int_digits.remove_prefix(1);

  // All digits of the result without the point; the last `decimals` are the fraction.
  std::string digits(int_digits);
  const size_t kept = std::min(frac_digits.size(), static_cast<size_t>(decimals));
  digits.append(frac_digits.substr(0, kept));
  digits.append(static_cast<size_t>(decimals) - kept, '0');
  if (frac_digits.size() > kept && frac_digits[kept] >= '5') {
    size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[k - 1];
    }
  }
  const size_t frac_size = static_cast<size_t>(decimals);
  std::string_view int_part = std::string_view(digits).substr(0, digits.size() - frac_size);
  std::string_view frac_part = std::string_view(digits).substr(digits.size() - frac_size);
  if (digits.find_first_not_of('0') == std::string::npos) negative = false;

  const size_t length = (negative ? 1 : 0) + std::max<size_t>(int_part.size(), 1) +
                        (frac_size > 0 ? frac_size + 1 : 0);
  const size_t field_width = static_cast<size_t>(width);
  if (length > field_width) {
    out->append(field_width, '*');
    return;
  }
  out->append(field_width - length, ' ');
  if (negative) out->push_back('-');
  if (int_part.empty()) {
    out->push_back('0');
  } else {
    out->append(int_part);
  }
  if (frac_size > 0) {
    out->push_back('.');
    out->append(frac_part);
  }
}

std::string FormatNumberField(std::string_view text, int width, int decimals) {
  std::string out;
  AppendNumberField(text, width, decimals, &out);
  return out;
}

void ConvertReadField(const FieldDescriptor& desc, char* field) {
  const size_t width = static_cast<size_t>(std::max(desc.width, 0));
  if (width == 0) return;
  std::string_view stored(field, width);
  switch (desc.type) {
    case FieldType::kCharacter:
      return;
    case FieldType::kNumeric:
    case FieldType::kFloat: {
      std::string number = FormatNumberField(stored, desc.width, desc.decimals);
      std::memcpy(field, number.data(), width);
      return;
    }
    case FieldType::kDate: {
      // A valid date is already its stored form; anything else is the empty date.
      const size_t digits = DateFromStored(stored).empty() ? 0 : 8;
      std::memset(field + digits, ' ', width - digits);
      return;
    }
    case FieldType::kLogical:
      field[0] = IsTrueLogical(field[0]) ? 'T' : 'F';
      std::memset(field + 1, ' ', width - 1);
      return;
    case FieldType::kMemo:
      std::memset(field, ' ', width);
      return;
  }
}

}  // namespace rostelle
