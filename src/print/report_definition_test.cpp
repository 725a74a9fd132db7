// The definition text with and without each placeholder, and the file written with its 0x1A.
#include "print/report_definition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/profile.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

const char kData[] = "c:\\\\zud\\\\ABXLBL.PRO";  // as the styles hold it: c:\\zud\\ABXLBL.PRO
const char kBitmap[] = "C:\\\\ZUD\\\\ZUD.BMP";

TEST(DefinitionTextTest, ReplacesThePlaceholdersItsFlagsAskFor) {
  ReturnAddress ret;
  ret[0] = "Acme Ltd";
  ret[1] = "C:\\dir";  // unchanged: not doubled
  ret[8] = "Nine";
  struct Case {
    const char* name;
    std::string definition;
    bool bitmap, return_address;
    std::string expected;
  };
  const Case cases[] = {
      {"no placeholder", "ROSTELLE-REPORT 1\nlines = 3\n", true, true,
       "ROSTELLE-REPORT 1\nlines = 3\n"},
      {"data, always", std::string("data = \"") + kData + "\"\n# " + kData, false, false,
       "data = \"/tmp/a\\\\b/P$1.pro\"\n# /tmp/a\\\\b/P$1.pro"},
      {"bitmap when used", std::string("bitmap = \"") + kBitmap + "\"", true, false,
       "bitmap = \"/img/logo\\\\1.bmp\""},
      {"bitmap left when not used", std::string("bitmap = \"") + kBitmap + "\"", false, true,
       std::string("bitmap = \"") + kBitmap + "\""},
      {"return address when used",
       "return.1 = \"VELR Return Address 1\"\nreturn.2 = \"VELR Return Address 2\"\n"
       "return.3 = \"VELR Return Address 3\"\nreturn.9 = \"VELR Return Address 9\"",
       false, true,
       "return.1 = \"Acme Ltd\"\nreturn.2 = \"C:\\dir\"\nreturn.3 = \"\"\nreturn.9 = \"Nine\""},
      {"return address left when not used", "VELR Return Address 1", true, false,
       "VELR Return Address 1"},
      {"letter case must match", "c:\\\\ZUD\\\\abxlbl.pro C:\\\\zud\\\\zud.bmp", true, true,
       "c:\\\\ZUD\\\\abxlbl.pro C:\\\\zud\\\\zud.bmp"},
      {"single backslashes are not the placeholder", "c:\\zud\\ABXLBL.PRO", true, true,
       "c:\\zud\\ABXLBL.PRO"},
  };
  for (const Case& c : cases) {
    LabelStyle style;
    style.definition = c.definition;
    style.use_bitmap = c.bitmap;
    style.return_address = c.return_address;
    EXPECT_EQ(DefinitionText(style, "/tmp/a\\b/P$1.pro", "/img/logo\\1.bmp", ret), c.expected)
        << c.name;
  }
}

TEST(DefinitionTextTest, ReadsTheReturnAddressFromTheSettings) {
  testing::TempDir dir;
  std::string settings = dir.File("VELR.INI");
  std::string one = "Acme Ltd", three = "Leeds";
  ASSERT_TRUE(WriteProfileText(settings, "ZUD", "Return Print Def T1", &one));
  ASSERT_TRUE(WriteProfileText(settings, "ZUD", "Return Print Def T3", &three));
  ReturnAddress expected;
  expected[0] = one;
  expected[2] = three;
  EXPECT_EQ(ReadReturnAddress(settings), expected);
}

TEST(WriteReportDefinitionTest, WritesTheTextAndTheEndByteNeverThroughALink) {
  testing::TempDir dir;
  std::string path = dir.File("R$120000.ret");
  testing::WriteFile(path, std::string(100, 'x'));
  ASSERT_TRUE(WriteReportDefinition(path, "ROSTELLE-REPORT 1\n"));
  EXPECT_EQ(testing::ReadFile(path), "ROSTELLE-REPORT 1\n\x1A");
  ASSERT_TRUE(WriteReportDefinition(path, ""));
  EXPECT_EQ(testing::ReadFile(path), "\x1A");

  std::string target = dir.File("target"), link = dir.File("R$120001.ret");
  testing::WriteFile(target, "keep");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(WriteReportDefinition(link, "x"));
  EXPECT_EQ(testing::ReadFile(target), "keep");
  EXPECT_FALSE(WriteReportDefinition(dir.File("no/such/dir.ret"), "x"));
}

}  // namespace
}  // namespace rostelle
