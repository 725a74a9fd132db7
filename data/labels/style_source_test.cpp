// The style source reader: a well-formed block, the faults it must refuse with their line, the
// definition text with its placeholders, and the shipped source itself.
#include "labels/style_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace rostelle::labels {
namespace {

constexpr char kLabelBlock[] =
    "# a comment\n"
    "style = Test 30 up\n"
    "product = Avery 5160\n"
    "glabels = checked\n"
    "source = one\n"
    "source = two,\n"
    "  continued\n"
    "used = both agree\n"
    "page = letter\n"
    "lines = 5\n"
    "label.size = 2.625in 1in\n"
    "label.origin = 0.1875in 0.5in\n"
    "label.grid = 3 10\n";

// kLabelBlock with the line starting with `prefix` replaced by `line` (dropped when empty).
std::string Changed(const std::string& prefix, const std::string& line) {
  std::istringstream in(kLabelBlock);
  std::string out, l;
  while (std::getline(in, l)) {
    // rfind from position 0 tests the start of the line alone. The prefix must be long enough to
    // pick one line: "source = one" leaves the second source in place, while "source" would match
    // both.
    if (l.rfind(prefix, 0) == 0) {
      if (!line.empty()) out += line + "\n";
    } else {
      out += l + "\n";
    }
  }
  return out;
}

TEST(StyleSourceTest, ReadsALabelBlock) {
  std::vector<LabelStyle> styles;
  std::string error;
  ASSERT_TRUE(ParseLabelStyles(kLabelBlock, &styles, &error)) << error;
  ASSERT_EQ(styles.size(), 1u);
  const LabelStyle& s = styles[0];
  EXPECT_EQ(s.name, "Test 30 up");
  EXPECT_EQ(s.line, 2);
  EXPECT_EQ(s.product, "Avery 5160");
  ASSERT_EQ(s.sources.size(), 2u);
  // The indentation of the continuation line is trimmed and one blank joins the parts.
  EXPECT_EQ(s.sources[1], "two, continued");
  EXPECT_EQ(s.across, 3);
  EXPECT_EQ(s.down, 10);
  EXPECT_EQ(s.lines, 5);
  EXPECT_EQ(s.page_type, "letter");
  EXPECT_EQ(s.orientation, 'P');
  EXPECT_FALSE(s.uses_bitmap);
  EXPECT_FALSE(s.is_list);
}

TEST(StyleSourceTest, RefusesFaultsWithTheirLine) {
  struct Case {
    std::string text;
    std::string error_start;
  };
  const Case cases[] = {
      {Changed("lines", "lines = 13"), "2: lines must be 1 to 12"},
      {Changed("lines", "lines = 0"), "2: lines must be 1 to 12"},
      {Changed("lines", ""), "2: lines must be 1 to 12"},
      {Changed("label.grid", "label.gird = 3 10"), "13: unknown key \"label.gird\""},
      {Changed("label.size", "label.size = 2.625 1in"), "11: bad value for \"label.size\""},
      {Changed("label.grid", "label.grid = 3 0"), "13: bad value for \"label.grid\""},
      {Changed("label.origin", ""), "2: a label style needs label.size and label.origin"},
      {Changed("page", "page = tabloid"), "2: unknown page \"tabloid\""},
      {Changed("page", "page = letter\npage = a4"), "10: \"page\" given twice"},
      {Changed("glabels", "glabels = maybe"), "4: glabels must be"},
      {Changed("glabels", ""), "2: product and glabels go together"},
      {Changed("glabels", "glabels-differs = origin: why"), "4: glabels-differs needs"},
      {Changed("# a comment", "  stray"), "1: continuation line without a key"},
      {Changed("used", ""), "2: a style says which values it uses"},
      {Changed("source = one", ""), "2: a style names at least two sources"},
      {Changed("page", "page = letter\nbitmap = yes"), "2: a bitmap and its bitmap.box"},
      {Changed("page", "page = letter\nbitmap.box = 0in 0in 1in 1in"),
       "2: a bitmap and its bitmap.box"},
      {Changed("page", "page = letter\nreturn = yes"), "2: a return address and its return.box"},
      {Changed("page", "page = letter\nlist.row = 6mm"), "2: \"list.row\" in a label style"},
      {Changed("page", "page = letter\ndata = \"x\""), "10: unknown key \"data\""},
      {Changed("style", "style = " + std::string(51, 'x')), "2: style name must have 1 to 50"},
      {Changed("# a comment", "lines = 3"), "1: \"lines\" before the first"},
      {std::string(kLabelBlock) + kLabelBlock, "15: style \"Test 30 up\" given twice"},
      {"# nothing\n", "1: no styles"},
  };
  for (const Case& c : cases) {
    std::vector<LabelStyle> styles;
    std::string error;
    EXPECT_FALSE(ParseLabelStyles(c.text, &styles, &error)) << c.text;
    // Compares the start of the message, so a case need not spell out the whole text.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << "got \"" << error << "\" for\n" << c.text;
  }
}

TEST(StyleSourceTest, ListsNeedColumnsOnDrawnLines) {
  const std::string list =
      "style = Phones\nsource = a\nsource = b\nused = u\nshown = 1 39\nkind = list\n"
      "lines = 2\n";
  std::vector<LabelStyle> styles;
  std::string error;
  EXPECT_FALSE(ParseLabelStyles(list, &styles, &error));
  EXPECT_EQ(error, "1: a list needs list.column");
  EXPECT_FALSE(ParseLabelStyles(list + "list.column = \"Phone\" 60mm 3\n", &styles, &error));
  EXPECT_EQ(error.rfind("1: list.column must be", 0), 0u) << error;
  // The heading holds quotes of its own; the parser looks for the last quote, which leaves "60mm"
  // and "2" as width and line.
  ASSERT_TRUE(ParseLabelStyles(list + "list.column = \"Phone \"x\"\" 60mm 2\n", &styles, &error))
      << error;
  EXPECT_TRUE(styles[0].is_list);
  // The counts of a list come from "shown = 1 39", not from a grid.
  EXPECT_EQ(styles[0].down, 39);
}

TEST(StyleSourceTest, DefinitionHoldsThePlaceholdersItsFlagsCallFor) {
  // The replacement puts both flags and their boxes in one block, since either without the other
  // is refused.
  std::string text = Changed("page", "page = envelope-dl\norientation = landscape\nbitmap = yes\n"
                                     "bitmap.box = 1mm 1mm 9mm 9mm\nreturn = yes\n"
                                     "return.box = 1mm 10mm 50mm 20mm");
  std::vector<LabelStyle> styles;
  std::string error;
  ASSERT_TRUE(ParseLabelStyles(text, &styles, &error)) << error;
  EXPECT_EQ(styles[0].orientation, 'L');
  std::string def = DefinitionText(styles[0]);
  EXPECT_EQ(def.rfind("ROSTELLE-REPORT 1\nname = \"Test 30 up\"\n", 0), 0u) << def;
  EXPECT_NE(def.find("data = \"c:\\\\zud\\\\ABXLBL.PRO\"\n"), std::string::npos) << def;
  EXPECT_NE(def.find("bitmap = \"C:\\\\ZUD\\\\ZUD.BMP\"\n"), std::string::npos) << def;
  EXPECT_NE(def.find("return.1 = \"VELR Return Address 1\"\n"), std::string::npos) << def;
  EXPECT_NE(def.find("return.9 = \"VELR Return Address 9\"\n"), std::string::npos) << def;
  // The return lines stop at 9, because the placeholder ends in a single digit.
  EXPECT_EQ(def.find("return.10"), std::string::npos) << def;
  EXPECT_NE(def.find("label.grid = 3 10\n"), std::string::npos) << def;

  // Parsing into the same vector also relies on the old style being cleared, so that styles[0] is
  // the plain block.
  ASSERT_TRUE(ParseLabelStyles(kLabelBlock, &styles, &error)) << error;
  def = DefinitionText(styles[0]);
  // Neither the placeholder line nor a bitmap.box may appear, as the search finds both.
  EXPECT_EQ(def.find("bitmap"), std::string::npos) << def;
  EXPECT_EQ(def.find("VELR"), std::string::npos) << def;
}

// Runs the real source through the same checks as the build step, so a fault in it shows here with
// its line. The path comes from a macro that the build must define.
TEST(StyleSourceTest, ShippedSourceReads) {
  std::ifstream in(ROSTELLE_LABEL_STYLES_SOURCE, std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<LabelStyle> styles;
  std::string error;
  ASSERT_TRUE(ParseLabelStyles(text.str(), &styles, &error)) << error;
  // A lower bound, so adding styles does not break the test; it catches a source that was cut
  // short.
  EXPECT_GE(styles.size(), 20u);
}

}  // namespace
}  // namespace rostelle::labels
