// The names text files are written and read under.
#include "formats/text_format.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

TEST(TextFilePathTest, NamesWithoutExtensionGetTxt) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/data/export", "/data/export.TXT"},
      {"/data/export.csv", "/data/export.csv"},
      {"/da.ta/export", "/da.ta/export.TXT"},
      {"/data/.hidden", "/data/.hidden.TXT"},
      {"export", "export.TXT"},
      {"export.TXT", "export.TXT"},
      {"/data/x.", "/data/x."},
      {"a.b.c", "a.b.c"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFilePath(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace rostelle
