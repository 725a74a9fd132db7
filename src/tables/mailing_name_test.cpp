// The mailing name forms: which form is chosen by length, and how parts are joined.
#include "tables/mailing_name.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

TEST(MailingNameTest, FormsByLength) {
  struct Case {
    MailingNameParts parts;
    const char* want;
  } cases[] = {
      {{"Mr", "John", "Q", "Smith", "Jr"}, "Mr John Q Smith Jr"},
      {{"", "Ann", "", "Lee", ""}, "Ann Lee"},
      {{"  ", " ", "", "   ", ""}, ""},
      {{"Mr", "Christopher", "J", "Montgomery-Smythe", "OBE"},
       "Mr Christopher J Montgomery-Smythe"},
      {{"Professor", "Christopher", "J", "Montgomery-Smythe", "OBE"},
       "Christopher J Montgomery-Smythe"},
      // Forms 1 and 2 (37 characters) too long: form 3, from its own parts.
      {{"", "Christopher", "J", "Montgomery-Smythe-Jones", "OBE"},
       "Christopher Montgomery-Smythe-Jones"},
      {{"Mr", "  Ann", "", "Lee", ""}, "Mr   Ann Lee"},
      {{"Dr  ", "Ann   ", "", "Lee  ", "PhD "}, "Dr Ann Lee PhD"},
      {{"", "  Ann", "", "Lee", ""}, "Ann Lee"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeMailingName(c.parts), c.want) << c.want;
  }
}

}  // namespace
}  // namespace rostelle
