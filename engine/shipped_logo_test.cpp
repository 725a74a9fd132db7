// The standard picture shipped beside the label styles: every style that prints a logo, filled
// in with it as the print dialog does before the user has chosen another, reads it.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "engine/report_definition.h"
#include "engine/report_renderer.h"
#include "engine/engine_test_support.h"
#include "print/label_styles.h"
#include "print/report_definition.h"

namespace rostelle::engine {
namespace {

TEST(ShippedLogo, EveryStyleWithALogoReadsTheStandardPicture) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "shipped_logo_test";
  char* argv[] = {name};
  QGuiApplication app(argc, argv);
  testing::TempDir dir;
  std::string data = dir.File("P$120000.pro");
  ASSERT_TRUE(testing::MakeLabelTable(data, 12, {{"Ann"}}));
  std::vector<LabelStyle> styles;
  ASSERT_TRUE(ReadLabelStyles(ROSTELLE_LABEL_STYLE_TABLE, &styles));
  int with_logo = 0;
  for (int row = 1; row <= static_cast<int>(styles.size()); ++row) {
    LabelStyle style;
    ASSERT_TRUE(ReadLabelStyle(ROSTELLE_LABEL_STYLE_TABLE, row, &style));
    if (!style.use_bitmap) continue;
    ++with_logo;
    ReportDefinition definition;
    DefinitionError error;
    ASSERT_TRUE(ParseReportDefinition(
        DefinitionText(style, data, ROSTELLE_PROGRAM_DIR "/velr.bmp", {}), &definition, &error))
        << error.ToString(style.name);
    ReportRenderer renderer;
    std::string problem;
    ASSERT_TRUE(renderer.Open(definition, &problem)) << problem;
    EXPECT_EQ(renderer.bitmap_problem(), "") << style.name;
  }
  EXPECT_GT(with_logo, 0);
}

}  // namespace
}  // namespace rostelle::engine
