// Every print style shipped in lbl_us.def, filled in as the print dialog fills it, is a
// definition the engine reads, with the placeholders' values where they belong.
#include <gtest/gtest.h>

#include "engine/report_definition.h"
#include "print/label_styles.h"
#include "print/report_definition.h"

namespace rostelle::engine {
namespace {

TEST(ShippedStyles, EveryDefinitionReadsWithItsValuesFilledIn) {
  std::vector<LabelStyle> styles;
  ASSERT_TRUE(ReadLabelStyles(ROSTELLE_LABEL_STYLE_TABLE, &styles));
  ASSERT_FALSE(styles.empty());
  ReturnAddress address;
  for (size_t i = 0; i < address.size(); ++i) {
    address[i] = "Return \"line\" " + std::to_string(i + 1);
  }
  for (size_t row = 1; row <= styles.size(); ++row) {
    LabelStyle style;
    ASSERT_TRUE(ReadLabelStyle(ROSTELLE_LABEL_STYLE_TABLE, static_cast<int>(row), &style));
    std::string text = DefinitionText(style, "/data/P$120000.pro", "/pics/logo.png", address);
    ReportDefinition definition;
    DefinitionError error;
    ASSERT_TRUE(ParseReportDefinition(text, &definition, &error))
        << style.name << ": " << error.ToString("lbl_us.def");
    EXPECT_EQ(definition.data_path, "/data/P$120000.pro") << style.name;
    if (style.use_bitmap) {
      EXPECT_EQ(definition.bitmap_path, "/pics/logo.png") << style.name;
    }
    if (style.return_address) {
      EXPECT_EQ(definition.return_lines[0], address[0]) << style.name;
      EXPECT_EQ(definition.return_lines[8], address[8]) << style.name;
    }
    EXPECT_GE(style.lines, 1) << style.name;
    EXPECT_LE(style.lines, 12) << style.name;
  }
}

}  // namespace
}  // namespace rostelle::engine
