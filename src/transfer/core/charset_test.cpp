// Detection of the character sets other programs write, and conversion into code page 437 with
// each choice for the characters it lacks.
#include "transfer/core/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace rostelle {
namespace {

struct DetectCase {
  const char* what;
  std::string bytes;
  const char* charset;
  size_t bom;
};

TEST(CharsetTest, DetectsTheSetOfWhatOtherProgramsWrite) {
  const DetectCase cases[] = {
      {"plain ASCII", "\"John\",\"Smith\"\r\n", "IBM437", 0},
      {"UTF-8", "Jos\xC3\xA9,M\xC3\xBCller\r\n", "UTF-8", 0},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" "First;Last\r\nJos\xC3\xA9;Lee\r\n", "UTF-8", 3},
      {"UTF-8 mark on ASCII", "\xEF\xBB\xBF" "a;b\r\n", "UTF-8", 3},
      {"UTF-16LE mark", std::string("\xFF\xFE" "a\0", 4), "UTF-16LE", 2},
      {"UTF-16LE without a mark", std::string("J\0o\0s\0\xE9\0,\0L\0\r\0\n\0", 16), "UTF-16LE",
       0},
      {"UTF-16BE without a mark", std::string("\0J\0o\0s\0\xE9\0,\0L\0\r\0\n", 16), "UTF-16BE",
       0},
      {"one NUL in single-byte text", std::string("Jos\xC3\xA9\0,Lee\r\n", 11), "UTF-8", 0},
      {"ISO-8859-1 (no bytes 0x80-0x9F)", "Zo\xEB,M\xFCller\r\nJos\xE9,Garc\xED" "a\r\n",
       "ISO-8859-1", 0},
      {"windows-1252 with curly quotes", "\x93Zo\xEB\x94,M\xFCller\r\n", "windows-1252", 0},
      {"DOS code page 437", "\"M\x81ller\",\"Jos\x82\",\"K\x94nig\"\r\n", "IBM437", 0},
  };
  for (const DetectCase& c : cases) {
    const CharsetGuess guess = DetectCharset(c.bytes);
    EXPECT_EQ(guess.charset, c.charset) << c.what;
    EXPECT_EQ(guess.bom_bytes, c.bom) << c.what;
  }
  EXPECT_TRUE(DetectCharset("abc").plain);
  EXPECT_FALSE(DetectCharset("Jos\xC3\xA9").plain);
}

TEST(CharsetTest, DetectionLooksOnlyAtABoundedSampleAndForgivesACutSequence) {
  // A UTF-8 character cut by the end of the sample is no fault.
  std::string text(kCharsetSampleBytes - 1, 'a');
  text += "\xC3\xA9 and then a byte no UTF-8 holds: \xE9";
  EXPECT_EQ(DetectCharset(text).charset, "UTF-8");
  EXPECT_EQ(DetectCharset("Jos\xC3").charset, "UTF-8");
}

TEST(CharsetTest, NamesAndAliases) {
  EXPECT_EQ(CanonicalCharset("utf8"), "UTF-8");
  EXPECT_EQ(CanonicalCharset("cp1252"), "windows-1252");
  EXPECT_EQ(CanonicalCharset("latin1"), "ISO-8859-1");
  EXPECT_EQ(CanonicalCharset("cp437"), "IBM437");
  EXPECT_EQ(CanonicalCharset("no-such-set"), "");
  EXPECT_EQ(CharsetLabel("UTF-8"), "Unicode (UTF-8)");
  EXPECT_FALSE(IsAsciiCompatible("UTF-16LE"));
  EXPECT_TRUE(IsAsciiCompatible("windows-1252"));
  std::string utf8;
  ASSERT_TRUE(ConvertToUtf8(std::string("a\0\xE9\0", 4), "UTF-16LE", &utf8));
  EXPECT_EQ(utf8, "a\xC3\xA9");
}

struct ConvertCase {
  const char* charset;
  std::string text;
  bool nearest;
  OemConverter::Result result;
  std::string oem;
  const char* lacking;
};

TEST(CharsetTest, ConvertsIntoCodePage437) {
  using R = OemConverter::Result;
  const ConvertCase cases[] = {
      {"UTF-8", "Jos\xC3\xA9", false, R::kExact, "Jos\x82", ""},
      {"UTF-8", "Jose\xCC\x81", false, R::kExact, "Jos\x82", ""},  // decomposed accent
      {"windows-1252", "Zo\xEB M\xFCller", false, R::kExact, "Zo\x89 M\x81ller", ""},
      {"IBM850", "M\x81ller", false, R::kExact, "M\x81ller", ""},
      {"IBM437", "\x01\x7F\xFF\xB0", false, R::kExact, "\x01\x7F\xFF\xB0", ""},
      {"UTF-8", "Bj\xC3\xB8rn", false, R::kLacking, "Bj?rn", "\xC3\xB8"},
      {"UTF-8", "Bj\xC3\xB8rn \xC5\x81" "ada", true, R::kNearest, "Bjorn Lada", "\xC3\xB8"},
      {"windows-1252", "Bj\xF8rn", true, R::kNearest, "Bjorn", "\xC3\xB8"},
      {"windows-1252", "\x85" "5", true, R::kNearest, "...5", "\xE2\x80\xA6"},
      {"UTF-8", "\xE2\x82\xAC" "5", true, R::kNearest, "?5", "\xE2\x82\xAC"},
      {"UTF-8", "bad \xFF byte", false, R::kLacking, "bad ? byte", "\xEF\xBF\xBD"},
      {"UTF-8", "plain", false, R::kExact, "plain", ""},
  };
  for (const ConvertCase& c : cases) {
    OemConverter converter;
    ASSERT_TRUE(converter.Open(c.charset)) << c.charset;
    std::string out;
    EXPECT_EQ(converter.Convert(c.text, c.nearest, &out), c.result) << c.text;
    EXPECT_EQ(out, c.oem) << c.text;
    EXPECT_EQ(converter.first_lacking(), c.lacking) << c.text;
  }
  OemConverter utf8;
  ASSERT_TRUE(utf8.Open("UTF-8"));
  std::string out;
  utf8.Convert("\xE2\x80\xA6 Bj\xC3\xB8rn", true, &out);
  EXPECT_EQ(out, "... Bjorn");
  EXPECT_EQ(utf8.first_lacking_at(), 0u);
  utf8.Convert("Bj\xC3\xB8rn \xE2\x80\xA6", false, &out);
  EXPECT_EQ(utf8.first_lacking_at(), 2u);
  utf8.Convert("plain", false, &out);
  EXPECT_EQ(utf8.first_lacking_at(), std::string::npos);
  OemConverter none;
  EXPECT_FALSE(none.Open("no-such-set"));
  EXPECT_FALSE(none.Open("UTF-16LE"));
}

TEST(CharsetTest, UnrepresentableChoices) {
  Unrepresentable choice;
  ASSERT_TRUE(UnrepresentableFromText("skip", &choice));
  EXPECT_EQ(choice, Unrepresentable::kSkip);
  ASSERT_TRUE(UnrepresentableFromText("nearest", &choice));
  EXPECT_EQ(choice, Unrepresentable::kNearest);
  EXPECT_FALSE(UnrepresentableFromText("drop", &choice));
}

}  // namespace
}  // namespace rostelle
