// Calendar dates: the dBASE "YYYYMMDD" form, the four display formats with two-digit years,
// and the century window for typed two-digit years. Pure functions; Today() reads the clock.
#ifndef ROSTELLE_TABLES_DATE_H_
#define ROSTELLE_TABLES_DATE_H_

#include <compare>
#include <string>
#include <string_view>

namespace rostelle {

// year 0 is the empty date, which sorts before every other date.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;

  bool empty() const { return year == 0; }
  auto operator<=>(const Date&) const = default;
};

// The program-wide date formats, numbered as the settings store them.
enum class DateFormat : int {
  kAmerican = 1,  // mm/dd/yy
  kBritish = 2,   // dd/mm/yy
  kGerman = 3,    // dd.mm.yy
  kItalian = 4,   // dd-mm-yy
};

// Any code other than 2, 3 or 4 is American.
DateFormat DateFormatFromCode(int code);

bool IsValidDate(int year, int month, int day);
Date Today();

// "mm/dd/yy" and the like; the empty date is blanks with the separators ("  /  /  ").
std::string FormatDate(Date date, DateFormat format);
std::string EmptyDateText(DateFormat format);

// Reads day, month and year (one or two digits each, or a four-digit year) in the order of
// `format`, separated by any of "/.-". Anything else, or an impossible date, gives the empty
// date. A two-digit year takes the century that puts it within 80 years before and 19 after
// `this_year` (0: the current year).
Date ParseDate(std::string_view text, DateFormat format, int this_year = 0);

// The stored form: eight digits "YYYYMMDD", or eight blanks for the empty date. Reading is
// lenient: blanks, zeros or anything that is not a valid date read as the empty date.
Date DateFromStored(std::string_view bytes);
std::string DateToStored(Date date);

// "YYYY-MM-DD" (empty text for the empty date), for tools; ParseIsoDate is its inverse.
std::string DateToIso(Date date);
// Returns false when `text` is neither empty nor a valid YYYY-MM-DD date.
bool ParseIsoDate(std::string_view text, Date* date);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_DATE_H_
