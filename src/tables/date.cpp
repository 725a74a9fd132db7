// Date conversions.
#include "tables/date.h"

#include <cstdio>
#include <ctime>

namespace rostelle {
namespace {

// Converts dates between the Date struct and three kinds of text: the display formats, the stored
// eight digits and the ISO form. The parsers end in IsValidDate, and the ISO one gets there
// through DateFromStored, so an impossible date never comes out of them. The formatters check only
// for the empty date and print other values as given. Nothing is shared between calls, but Today,
// and ParseDate when given no year, depend on the clock.
char Separator(DateFormat format) {
  switch (format) {
    case DateFormat::kGerman: return '.';
    case DateFormat::kItalian: return '-';
    default: return '/';
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DateFormat DateFormatFromCode(int code) {
  switch (code) {
    case 2: return DateFormat::kBritish;
    case 3: return DateFormat::kGerman;
    case 4: return DateFormat::kItalian;
    default: return DateFormat::kAmerican;
  }
}

// The lower bound on the year keeps 0 free to mean the empty date; the upper one keeps years to
// the four digits of the stored form.
bool IsValidDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // 2000 is a leap year by the last test, while 1900 fails both.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

Date Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string EmptyDateText(DateFormat format) {
  char sep = Separator(format);
  return std::string{' ', ' ', sep, ' ', ' ', sep, ' ', ' '};
}

std::string FormatDate(Date date, DateFormat format) {
  if (date.empty()) return EmptyDateText(format);
  int first = date.month, second = date.day;
  if (format != DateFormat::kAmerican) std::swap(first, second);
  char buf[16];
  // Only the last two year digits survive: 1893 and 1993 both print as 93, so this text cannot
  // stand in for the stored form.
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", first, Separator(format), second,
                Separator(format), date.year % 100);
  return buf;
}

Date ParseDate(std::string_view text, DateFormat format, int this_year) {
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (int p = 0; p < 3; ++p) {
    if (p > 0) {
      // Separators need not match the format or each other: "1/2-93" reads like "1/2/93".
      if (i >= text.size() || (text[i] != '/' && text[i] != '.' && text[i] != '-')) return {};
      ++i;
    }
    // Stopping at four digits keeps the number small; a fifth digit stays unread and makes a later
    // check fail.
    while (i < text.size() && IsDigit(text[i]) && digits[p] < 4) {
      parts[p] = parts[p] * 10 + (text[i] - '0');
      ++digits[p];
      ++i;
    }
    if (digits[p] == 0 || (p < 2 && digits[p] > 2) || digits[p] == 3) return {};
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return {};

  int month = parts[0], day = parts[1];
  if (format != DateFormat::kAmerican) std::swap(month, day);
  int year = parts[2];
  // The count of typed digits decides, not the value, so "0093" stays the year 93.
  if (digits[2] <= 2) {
    if (this_year == 0) this_year = Today().year;
    year += this_year / 100 * 100;
    // With this_year 2026, 45 gives 2045 and stays, while 46 gives 2046, past 2045, and becomes
    // 1946.
    if (year > this_year + 19) year -= 100;
    // Matters late in a century: with 2095, 10 first gives 2010, which is not above 2014, and
    // becomes 2110.
    if (year <= this_year - 81) year += 100;
  }
  if (!IsValidDate(year, month, day)) return {};
  return Date{year, month, day};
}

Date DateFromStored(std::string_view bytes) {
  // Bytes after the eighth are ignored.
  if (bytes.size() < 8) return {};
  int value[3] = {0, 0, 0};
  static constexpr int kWidth[] = {4, 2, 2};
  size_t pos = 0;
  for (int p = 0; p < 3; ++p) {
    for (int k = 0; k < kWidth[p]; ++k, ++pos) {
      if (!IsDigit(bytes[pos])) return {};
      value[p] = value[p] * 10 + (bytes[pos] - '0');
    }
  }
  if (!IsValidDate(value[0], value[1], value[2])) return {};
  return Date{value[0], value[1], value[2]};
}

std::string DateToStored(Date date) {
  if (date.empty()) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", date.year, date.month, date.day);
  return buf;
}

std::string DateToIso(Date date) {
  if (date.empty()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buf;
}

bool ParseIsoDate(std::string_view text, Date* date) {
  if (text.empty()) {
    *date = Date{};
    return true;
  }
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::string stored;
  stored.append(text.substr(0, 4)).append(text.substr(5, 2)).append(text.substr(8, 2));
  Date d = DateFromStored(stored);
  // An empty result here means bad digits or an impossible date, since empty text returned
  // earlier; *date is left untouched.
  if (d.empty()) return false;
  *date = d;
  return true;
}

}  // namespace rostelle
