// Tests of the code page 437 conversions, the drawing glyphs and OEM upper-casing.
#include "base/codepage.h"

#include <gtest/gtest.h>

#include <set>

namespace rostelle {
namespace {

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(CodepageTest, EveryByteRoundTrips) {
  std::set<std::string> seen;
  for (int b = 0; b < 256; ++b) {
    std::string utf8 = OemToUtf8(Byte(b));
    EXPECT_EQ(Utf8ToOem(utf8), Byte(b)) << "byte " << b;
    EXPECT_TRUE(seen.insert(utf8).second) << "byte " << b << " shares its character";
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToOem(OemToUtf8(all)), all);
}

TEST(CodepageTest, ControlsAndAsciiPassUnchanged) {
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(OemToUtf8(Byte(b)), Byte(b)) << "byte " << b;
    EXPECT_EQ(Utf8ToOem(Byte(b)), Byte(b)) << "byte " << b;
  }
}

TEST(CodepageTest, MapsKnownCharacters) {
  struct Case {
    int oem;
    const char* utf8;
  } cases[] = {
      {0x80, "Ç"}, {0x81, "ü"}, {0x82, "é"}, {0x84, "ä"}, {0x8E, "Ä"}, {0x94, "ö"},
      {0x99, "Ö"}, {0x9A, "Ü"}, {0x9C, "£"}, {0x9E, "₧"}, {0x9F, "ƒ"}, {0xA4, "ñ"},
      {0xA8, "¿"}, {0xA9, "⌐"}, {0xB0, "░"}, {0xB3, "│"}, {0xC2, "┬"}, {0xC4, "─"},
      {0xC5, "┼"}, {0xCD, "═"}, {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"},
      {0xE6, "µ"}, {0xEA, "Ω"}, {0xF1, "±"}, {0xF8, "°"}, {0xF9, "∙"}, {0xFA, "·"},
      {0xFD, "²"}, {0xFE, "■"}, {0xFF, "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OemToUtf8(Byte(c.oem)), c.utf8) << "byte " << c.oem;
    EXPECT_EQ(Utf8ToOem(c.utf8), Byte(c.oem)) << c.utf8;
  }
  EXPECT_EQ(OemToUtf8("M\x81ller, Fran\x87ois"), "Müller, François");
  EXPECT_EQ(Utf8ToOem("Müller, François"), "M\x81ller, Fran\x87ois");
}

TEST(CodepageTest, UnmappableAndInvalidBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string oem;
  } cases[] = {
      {"euro", "€5", "?5"},
      {"cjk", "a漢b", "a?b"},
      {"four-byte character", "\xF0\x9F\x98\x80!", "?!"},
      {"latin without a place", "Łódź", "?\xA2" "d?"},
      {"drawing glyph of a control", "☺", "?"},
      {"lone continuation byte", "a\x80" "b", "a?b"},
      {"byte 0xFF", "\xFF", "?"},
      {"truncated at end", "a\xC3", "a?"},
      {"truncated in the middle", "\xE2\x94x", "??x"},
      {"overlong", "\xC0\xAF", "??"},
      {"overlong three bytes", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond unicode", "\xF4\x90\x80\x80", "????"},
      {"bad lead", "\xF8\x88\x80\x80\x80", "?????"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToOem(c.utf8), c.oem) << c.name;
}

TEST(CodepageTest, TellsValidUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"Müller €5 \xF0\x9F\x98\x80", true},
      {"a\x80" "b", false},
      {"a\xC3", false},
      {"\xC0\xAF", false},
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"M\x81ller", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

TEST(CodepageTest, InPlaceHelpersConvert) {
  std::string text = "Stra\xE1" "e";
  OemToAnsiInPlace(&text);
  EXPECT_EQ(text, "Straße");
  AnsiToOemInPlace(&text);
  EXPECT_EQ(text, "Stra\xE1" "e");
}

TEST(CodepageTest, GlyphsForDrawing) {
  struct Case {
    int oem;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},    {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x0A, U'\u25D9'},
      {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x14, U'\u00B6'}, {0x15, U'\u00A7'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {'A', U'A'},
      {0x7E, U'~'},    {0x7F, U'\u2302'}, {0xB3, U'\u2502'}, {0xC2, U'\u252C'},
      {0xC4, U'\u2500'}, {0xDA, U'\u250C'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'},
      {0xD9, U'\u2518'},
  };
  for (const Case& c : cases) EXPECT_EQ(OemGlyph(c.oem), c.glyph) << "byte " << c.oem;
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(Utf8(OemGlyph(b)), OemToUtf8(Byte(b))) << "byte " << b;
  }
}

TEST(CodepageTest, UpperCasesLettersThatHaveCapitals) {
  struct Case {
    int lower;
    int upper;
  } pairs[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
      {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
  };
  std::set<int> lowers;
  for (int c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(OemUpper(static_cast<char>(c)), static_cast<char>(c - 32)) << static_cast<char>(c);
    lowers.insert(c);
  }
  for (const Case& p : pairs) {
    EXPECT_EQ(OemUpper(static_cast<char>(p.lower)), static_cast<char>(p.upper))
        << "byte " << p.lower;
    lowers.insert(p.lower);
  }
  for (int b = 0; b < 256; ++b) {
    if (lowers.count(b)) continue;
    EXPECT_EQ(OemUpper(static_cast<char>(b)), static_cast<char>(b)) << "byte " << b;
  }
}

}  // namespace
}  // namespace rostelle
