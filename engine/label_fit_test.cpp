// Over-long text stays on its label: every shipped label style printed to PDF with lines and a
// return address far wider than its labels, each word's box read back with pdftotext inside
// one label; a style that shrinks lines fits more of them; the fitting of one line by itself.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "engine/engine_test_support.h"
#include "engine/report_definition.h"
#include "engine/text_fit.h"
#include "print/label_styles.h"
#include "print/report_definition.h"

namespace rostelle::engine {
namespace {

using namespace testing;

constexpr double kEdge = 0.05;  // points: rounding of pdftotext's boxes

const std::string kLong(36, 'W');
const std::string kWords = "WWWWWW WWWWWW WWWWWW WWWWWW WWWWW";

// The label of `def` (on any page) that holds the word's box, or -1.
int LabelHolding(const ReportDefinition& def, const PdfWord& w) {
  for (int i = 0; i < def.LabelsPerPage(); ++i) {
    double left = def.label_origin.x + (i % def.across) * def.label_pitch.width;
    double top = def.label_origin.y + (i / def.across) * def.label_pitch.height;
    if (w.x_min >= left - kEdge && w.x_max <= left + def.label_size.width + kEdge &&
        w.y_min >= top - kEdge && w.y_max <= top + def.label_size.height + kEdge) {
      return i;
    }
  }
  return -1;
}

struct StyleRun {
  ReportDefinition def;
  std::vector<PdfWord> words;
};

StyleRun PrintStyle(const TempDir& dir, int row, const std::string& extra_keys) {
  StyleRun run;
  LabelStyle style;
  EXPECT_TRUE(ReadLabelStyle(ROSTELLE_LABEL_STYLE_TABLE, row, &style));
  ReturnAddress address;
  for (auto& line : address) line = kLong + kLong;
  std::string data = dir.File("P$120000.pro");
  std::string text = DefinitionText(style, data, "", address);
  // A style that already asks for the key keeps its own.
  std::string key = extra_keys.substr(0, extra_keys.find(' '));
  if (key.empty() || text.find(key) == std::string::npos) {
    text.insert(text.find('\n') + 1, extra_keys);
  }
  DefinitionError error;
  EXPECT_TRUE(ParseReportDefinition(text, &run.def, &error)) << error.ToString(style.name);
  if (run.def.kind != ReportKind::kLabels) return run;
  std::vector<std::string> lines;
  for (int k = 0; k < style.lines; ++k) lines.push_back(k % 2 ? kWords : kLong);
  EXPECT_TRUE(MakeLabelTable(data, style.lines, {static_cast<size_t>(run.def.LabelsPerPage()),
                                                  lines}));
  std::string definition = dir.File("R$120000.ret");
  WriteFile(definition, text);
  std::string pdf = dir.File("out.pdf");
  RunResult r = RunProgram({ROSTELLE_ENGINE_PATH, "--pdf", pdf, definition});
  EXPECT_EQ(r.status, 0) << style.name << ": " << r.output;
  run.words = PdfWords(pdf);
  return run;
}

class LabelFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    setenv("ROSTELLE_WINDIR", dir_.path().c_str(), 1);
    ASSERT_TRUE(ReadLabelStyles(ROSTELLE_LABEL_STYLE_TABLE, &styles_));
  }
  TempDir dir_;
  std::vector<LabelStyle> styles_;
};

TEST_F(LabelFitTest, EveryWordOfEveryShippedStyleStaysOnItsLabel) {
  for (int row = 1; row <= static_cast<int>(styles_.size()); ++row) {
    for (const char* keys : {"", "text.shrink = yes\n"}) {
      std::string what = styles_[row - 1].name + (*keys ? " (shrinking)" : "");
      StyleRun run = PrintStyle(dir_, row, keys);
      if (run.def.kind != ReportKind::kLabels) continue;
      ASSERT_FALSE(run.words.empty()) << what;
      std::vector<int> per_label(run.def.LabelsPerPage());
      for (const PdfWord& w : run.words) {
        int label = LabelHolding(run.def, w);
        ASSERT_GE(label, 0) << what << ": \"" << w.text << "\" at " << w.x_min << "," << w.y_min
                            << " - " << w.x_max << "," << w.y_max << " is on no label";
        ++per_label[label];
      }
      for (int count : per_label) EXPECT_GT(count, 0) << what << ": a label has no text";
    }
  }
}

TEST_F(LabelFitTest, ShrinkingKeepsMoreOfALineThanCutting) {
  auto longest = [](const StyleRun& run) {
    size_t most = 0;
    for (const PdfWord& w : run.words) most = std::max(most, w.text.size());
    return most;
  };
  for (int row = 1; row <= static_cast<int>(styles_.size()); ++row) {
    if (styles_[row - 1].name.find("(Avery 5160)") == std::string::npos) continue;
    StyleRun cut = PrintStyle(dir_, row, "");
    StyleRun shrunk = PrintStyle(dir_, row, "text.shrink = yes\n");
    EXPECT_LT(longest(cut), kLong.size());
    EXPECT_GT(longest(shrunk), longest(cut));
    return;
  }
  FAIL() << "no 5160 style shipped";
}

TEST(FitLine, ShrinksToTheBoxThenCutsAtTheEdge) {
  int argc = 1;
  char name[] = "label_fit_test";
  char* argv[] = {name};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  QFont font(QStringLiteral("Helvetica"));
  font.setPixelSize(10);
  QFontMetricsF metrics(font);
  QString line = QStringLiteral("WWWWWWWWWW");
  double width = metrics.horizontalAdvance(line);

  FittedLine fits = FitLine(line, metrics, width + 5, width + 5, false);
  EXPECT_EQ(fits.text, line);
  EXPECT_EQ(fits.scale, 1);

  FittedLine cut = FitLine(line, metrics, width / 2, width / 2, false);
  EXPECT_TRUE(line.startsWith(cut.text));
  EXPECT_LT(cut.text.size(), line.size());
  EXPECT_GT(cut.text.size(), 0);
  EXPECT_LE(cut.width, width / 2);

  FittedLine shrunk = FitLine(line, metrics, width * 0.8, width, true);
  EXPECT_EQ(shrunk.text, line);
  EXPECT_NEAR(shrunk.scale, 0.8, 0.01);
  EXPECT_LE(shrunk.width, width * 0.8 + 0.01);

  FittedLine floor = FitLine(line, metrics, width * 0.3, width * 0.3, true);
  EXPECT_EQ(floor.scale, kMinShrink);
  EXPECT_LT(floor.text.size(), line.size());
  EXPECT_LE(floor.width, width * 0.3);

  EXPECT_TRUE(FitLine(line, metrics, 0, 0, false).text.isEmpty());
}

}  // namespace
}  // namespace rostelle::engine
