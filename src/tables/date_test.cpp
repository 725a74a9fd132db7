// Dates: display formats, parsing with the century window, the stored form.
#include "tables/date.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

// Checks the date conversions against tables of cases, with 2026 passed as the current year so
// that the century window does not move with the clock. Display text is tested in both directions,
// then lenient and refused input, then the stored form.
TEST(DateTest, FormatsAndEmptyTexts) {
  struct Case {
    DateFormat format;
    const char* shown;
    const char* empty;
  } cases[] = {
      {DateFormat::kAmerican, "01/02/93", "  /  /  "},
      {DateFormat::kBritish, "02/01/93", "  /  /  "},
      {DateFormat::kGerman, "02.01.93", "  .  .  "},
      {DateFormat::kItalian, "02-01-93", "  -  -  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDate(Date{1993, 1, 2}, c.format), c.shown) << c.shown;
    EXPECT_EQ(FormatDate(Date{}, c.format), c.empty) << c.shown;
    // 93 first becomes 2093, beyond 2045, and so falls back to 1993.
    EXPECT_EQ(ParseDate(c.shown, c.format, 2026), (Date{1993, 1, 2})) << c.shown;
  }
  EXPECT_EQ(DateFormatFromCode(7), DateFormat::kAmerican);
}

TEST(DateTest, ParseIsLenientAboutDigitsButNotAboutDates) {
  struct Case {
    const char* text;
    Date want;
  } cases[] = {
      {"1/2/93", {1993, 1, 2}},      {"12/31/45", {2045, 12, 31}},
      {"12/31/46", {1946, 12, 31}},  {"02/29/2000", {2000, 2, 29}},
      {"02/29/01", {}},              {"13/01/90", {}},
      {"  /  /  ", {}},              {"1/2", {}},
      {"1/2/93x", {}},               {"", {}},
  };
  for (const Case& c : cases) {
    // The years 45 and 46 sit on either side of the window's upper edge. 02/29/01 is refused
    // because 01 means 2001, not a leap year.
    EXPECT_EQ(ParseDate(c.text, DateFormat::kAmerican, 2026), c.want) << c.text;
  }
}

TEST(DateTest, StoredForm) {
  EXPECT_EQ(DateToStored(Date{2026, 12, 3}), "20261203");
  EXPECT_EQ(DateToStored(Date{}), "        ");
  EXPECT_EQ(DateFromStored("20261203"), (Date{2026, 12, 3}));
  EXPECT_TRUE(DateFromStored("        ").empty());
  // Zeros pass the digit test and are turned away by the range check.
  EXPECT_TRUE(DateFromStored("00000000").empty());
  EXPECT_TRUE(DateFromStored("2026").empty());
  EXPECT_LT(Date{}, (Date{1, 1, 1}));
}

}  // namespace
}  // namespace rostelle
