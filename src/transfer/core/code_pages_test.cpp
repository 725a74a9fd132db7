// Code pages: the language-driver bytes, foreign text into code page 437 with what it lacks
// reported, and UTF-8 text checked against code page 437.
#include "transfer/core/code_pages.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

// Checks the conversions from both ends: single driver bytes to page numbers, foreign bytes to
// code page 437 with the place where conversion stops, and UTF-8 text to the first character that
// does not fit. Positions are byte offsets into the input throughout.
TEST(CodePagesTest, LanguageDriverBytes) {
  const std::pair<uint8_t, int> cases[] = {{0x00, 437},  {0x01, 437},  {0x02, 850},
                                           {0x03, 1252}, {0x57, 1252}, {0x64, 852},
                                           {0x65, 866},  {0xC8, 1250}, {0xC9, 1251},
                                           {0x7B, 932},  {0xEE, 0}};
  // The braces make the byte print as a number; a uint8_t would be streamed as a character.
  for (auto [driver, page] : cases) EXPECT_EQ(CodePageOfDriver(driver), page) << int{driver};
  EXPECT_TRUE(CanConvertCodePage(850));
  EXPECT_TRUE(CanConvertCodePage(1252));
  EXPECT_FALSE(CanConvertCodePage(932)) << "double-byte pages are not converted";
}

TEST(CodePagesTest, ForeignTextBecomesCodePage437) {
  struct Case {
    int page;
    std::string_view in;
    std::string_view want;
    // Each input byte gives at most one output byte, so a stop position equals the length of
    // `want`: in the 850 case two bytes convert and the third stops at 2.
    size_t lacking;
  } cases[] = {
      {1252, "Z\xF6\x65 \xC5ngstr\xF6m", "Z\x94\x65 \x8Fngstr\x94m", std::string_view::npos},
      {850, "\x81\x84\x9B", "\x81\x84", 2},  // 0x9B is o-slash in 850, absent from 437
      {1252, "S\xF8ren", "S", 1},
      {1252, "5 \x80", "5 ", 2},  // the euro sign
      {437, "\xB3\xC4", "\xB3\xC4", std::string_view::npos},
      {866, "\x80", "", 0},  // Cyrillic
      {1251, "plain", "plain", std::string_view::npos},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(ConvertToOem(c.in, c.page, &out), c.lacking) << c.page << " " << c.in;
    EXPECT_EQ(out, c.want) << c.page;
  }
  EXPECT_EQ(CharacterOf(0xF8, 1252), "ø");
  EXPECT_EQ(CharacterOf(0x80, 1252), "€");
  EXPECT_EQ(CharacterOf(0x81, 1252), "?") << "undefined in 1252";
}

TEST(CodePagesTest, Utf8TextCheckedAgainstCodePage437) {
  std::string character;
  EXPECT_EQ(FirstCharacterOemLacks("Zoë Ångström £ ½ ░", &character), std::string_view::npos);
  EXPECT_EQ(FirstCharacterOemLacks("Søren", &character), 1u);
  EXPECT_EQ(character, "ø");
  EXPECT_EQ(FirstCharacterOemLacks("5 €", &character), 2u);
  EXPECT_EQ(character, "€");
  // 0xC3 opens a two-byte sequence, and the text ends before the second byte. The position is that
  // of the lead byte, after the three bytes of "ok ".
  EXPECT_EQ(FirstCharacterOemLacks("ok \xC3", &character), 3u) << "a cut sequence";
  // A question mark in the text is an ordinary character, not a sign of one that is lacking.
  EXPECT_EQ(FirstCharacterOemLacks("a?b"), std::string_view::npos);
}

}  // namespace
}  // namespace rostelle
