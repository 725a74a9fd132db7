// The definition reader: values of a full definition, defaults, and a table of broken
// definitions each with the line and message it must give.
#include "engine/report_definition.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace rostelle::engine {
namespace {

constexpr double kMm = kPointsPerMm;

// The expectation does not stop the test, so after a failed parse the caller still gets whatever
// was filled in, and its own checks fail after the logged message and text.
ReportDefinition Parse(const std::string& text) {
  ReportDefinition d;
  DefinitionError e;
  EXPECT_TRUE(ParseReportDefinition(text, &d, &e)) << e.ToString("") << "\n" << text;
  return d;
}

TEST(ReportDefinitionTest, ReadsEveryKeyOfALabelStyle) {
  // The text mixes the tolerated variations: blank lines before the magic line, one CR LF among LF
  // ends, an indented remark, capitals in a key and in a keyword, and a closing 0x1A byte.
  ReportDefinition d = Parse(
      "\n  \nROSTELLE-REPORT 1\r\n  # a shipped style\n"
      "Name = \"Address 30-up\"\n"
      "kind = LABELS\n"
      "page = a4\n"
      "orientation = landscape\n"
      "data = \"c:\\\\zud\\\\ABXLBL.PRO\"\n"
      "lines = 5\n"
      "font = \"Times New Roman\" 11.5 bold\n"
      "align = center\nvalign = top\nupper = yes\n"
      "label.size = 2.625in 1in\n"
      "label.origin = 4.7625mm 12.7mm\n"
      "label.pitch = 2.75in 72pt\n"
      "label.grid = 3 10\n"
      "label.radius = 2mm\n"
      "label.padding = 2mm 1mm\n"
      "label.order = down\n"
      "text.box = 1mm 2mm 50mm 20mm\n"
      "bitmap = \"C:\\\\ZUD\\\\ZUD.BMP\"\n"
      "bitmap.box = 0 0 10mm 10mm\n"
      "return.1 = \"Mr \"Quoted\" Sender\"\n"
      "return.9 = \"\"\n"
      "return.box = 0mm 0mm 40mm 20mm\n"
      "return.font = \"Courier\" 7\n"
      "\x1A");
  EXPECT_EQ(d.name, "Address 30-up");
  EXPECT_EQ(d.kind, ReportKind::kLabels);
  EXPECT_TRUE(d.landscape);
  // A4 is 210 by 297 mm upright; landscape swaps the pair, so the width is the 297. Millimetre
  // values are compared with a tolerance because their conversion to points is not exact.
  EXPECT_NEAR(d.page.width, 297 * kMm, 1e-9);
  EXPECT_NEAR(d.page.height, 210 * kMm, 1e-9);
  // Four backslashes in the literal above are two in the definition text and one in the parsed
  // path.
  EXPECT_EQ(d.data_path, "c:\\zud\\ABXLBL.PRO");
  EXPECT_EQ(d.lines, 5);
  EXPECT_EQ(d.font, (FontStyle{"Times New Roman", 11.5, true}));
  EXPECT_EQ(d.align, HAlign::kCenter);
  EXPECT_EQ(d.valign, VAlign::kTop);
  EXPECT_TRUE(d.upper);
  // Inch sizes can be compared exactly: 2.625 x 72 is 189 and 2.75 x 72 is 198, with no rounding
  // in binary.
  EXPECT_EQ(d.label_size, (SizePt{189, 72}));
  // 4.7625 mm is 0.1875 in, so 13.5 points; 12.7 mm is half an inch, so 36.
  EXPECT_NEAR(d.label_origin.x, 13.5, 1e-9);
  EXPECT_NEAR(d.label_origin.y, 36, 1e-9);
  EXPECT_EQ(d.label_pitch, (SizePt{198, 72}));
  EXPECT_EQ(d.across, 3);
  EXPECT_EQ(d.down, 10);
  EXPECT_NEAR(d.radius, 2 * kMm, 1e-9);
  EXPECT_EQ(d.order, FillOrder::kDown);
  EXPECT_NEAR(d.text_box.width, 50 * kMm, 1e-9);
  EXPECT_EQ(d.bitmap_path, "C:\\ZUD\\ZUD.BMP");
  EXPECT_TRUE(d.has_return);
  // return.1 lands at index 0. The inner quotes survive because the string ends only at the last
  // quote on its line.
  EXPECT_EQ(d.return_lines[0], "Mr \"Quoted\" Sender");
  // The main font is bold, but a return font given without the word is not: nothing is inherited
  // once the key is present.
  EXPECT_EQ(d.return_font, (FontStyle{"Courier", 7, false}));
}

TEST(ReportDefinitionTest, FillsTheDefaults) {
  ReportDefinition d = Parse(
      "ROSTELLE-REPORT 1\ndata = \"x.pro\"\nlabel.size = 60mm 30mm\nlabel.origin = 5mm 5mm\n");
  EXPECT_EQ(d.page, (SizePt{612, 792}));
  EXPECT_EQ(d.lines, 0);
  EXPECT_EQ(d.font, FontStyle{});
  EXPECT_EQ(d.label_pitch, d.label_size);
  EXPECT_EQ(d.across * d.down, 1);
  EXPECT_NEAR(d.text_box.x, 1.5 * kMm, 1e-9);
  // The default padding of 1.5 mm comes off both sides: 60 - 3 = 57 mm across and 30 - 3 = 27 mm
  // down.
  EXPECT_NEAR(d.text_box.width, 57 * kMm, 1e-9);
  EXPECT_NEAR(d.text_box.height, 27 * kMm, 1e-9);
  EXPECT_EQ(d.valign, VAlign::kMiddle);
  // 0.8 of the default 10 point font.
  EXPECT_NEAR(d.return_font.size, 8, 1e-9);
  EXPECT_FALSE(d.has_return);
  EXPECT_TRUE(d.page_numbers);
}

TEST(ReportDefinitionTest, ReadsAList) {
  // A list parses without label.size and label.origin, and list.column may repeat in any letter
  // case.
  ReportDefinition d = Parse(
      "ROSTELLE-REPORT 1\nkind = list\npage = 8.5in 11in\ndata = \"p.pro\"\n"
      "list.title = \"Phone list\"\nlist.margins = 10mm 11mm 12mm 13mm\nlist.row = 14pt\n"
      "list.column = \"Name\" 70mm 1\nLIST.COLUMN = \"Phone\" 40mm 3\nlist.rule = yes\n"
      "list.page-numbers = no\n");
  EXPECT_EQ(d.kind, ReportKind::kList);
  ASSERT_EQ(d.columns.size(), 2u);
  // This compares doubles exactly, so the reader's millimetre conversion must give the same bits
  // as 40 * kPointsPerMm.
  EXPECT_EQ(d.columns[1], (ListColumn{"Phone", 40 * kMm, 3}));
  // Margins are written top, right, bottom, left, so the left one is the fourth value.
  EXPECT_NEAR(d.margin_left, 13 * kMm, 1e-9);
  EXPECT_EQ(d.list_row, 14);
  EXPECT_TRUE(d.list_rule);
  EXPECT_FALSE(d.page_numbers);
}

TEST(ReportDefinitionTest, ReadsCodePage437WhenNotUtf8) {
  // A lone 0x81 byte cannot occur in UTF-8, so the text is taken as code page 437, where that byte
  // is a u with diaeresis; the result must hold its two-byte UTF-8 form.
  ReportDefinition d = Parse(
      "ROSTELLE-REPORT 1\nname = \"M\x81nchen\"\ndata = \"x\"\nlabel.size = 1in 1in\n"
      "label.origin = 0 0\n");
  EXPECT_EQ(d.name, "M\xC3\xBCnchen");
}

TEST(ReportDefinitionTest, NamesTheLineOfEachError) {
  const std::string base = "ROSTELLE-REPORT 1\ndata = \"x\"\n";
  const std::string geometry = "label.size = 1in 1in\nlabel.origin = 0 0\n";
  struct Case {
    std::string text;
    int line;
    std::string message;  // a part of the message
  } cases[] = {
      {"", 0, "not a report definition"},
      {"hello\n", 1, "not a report definition"},
      {"\n\nROSTELLE-REPORT 2\n", 3, "version"},
      {base + "pgae = letter\n", 3, "unknown key \"pgae\""},
      {base + geometry + "font = \"Helvetica\" 10\nfont = \"Courier\" 9\n", 6, "given twice"},
      {base + "label.size = 60 30mm\n", 3, "not a length"},
      {base + "label.size = 60mm\n", 3, "a pair"},
      {base + "label.grid = 3\n", 3, "across down"},
      {base + "label.grid = 0 10\n", 3, "1 to 100"},
      {base + "lines = 13\n", 3, "1 to 12"},
      {base + "kind = table\n", 3, "labels or list"},
      {base + "upper = maybe\n", 3, "yes or no"},
      {base + "name = Label\n", 3, "double quotes"},
      {base + "name = \"Label\n", 3, "closing double quote"},
      {base + "font = \"Helvetica\" big\n", 3, "font size"},
      {base + "font = \"Helvetica\" 10 italic\n", 3, "bold"},
      {base + "page = tabloid\n", 3, "unknown page"},
      {base + "text.box = 0 0 0 10mm\n", 3, "positive"},
      {base + "just words\n", 3, "key = value"},
      {base + "align =\n", 3, "no value"},
      {base + "list.column = \"A\" 10mm 13\n", 3, "1 to 12"},
      {"ROSTELLE-REPORT 1\n" + geometry, 0, "\"data\""},
      {base + "label.origin = 0 0\n", 0, "label.size"},
      {base + "kind = list\n", 0, "list.column"},
      {base + geometry + "bitmap = \"a.bmp\"\n", 0, "bitmap.box"},
      {base + geometry + "return.2 = \"Street\"\n", 0, "return.box"},
      {base + "label.size = 2mm 2mm\nlabel.origin = 0 0\n", 0, "no room"},
      {base + "barcode = ean13\n", 3, "unknown barcode"},
      {base + geometry + "barcode = qr\n", 0, "barcode.at"},
      {base + "barcode.height = 0mm\n", 3, "above 0"},
      {base + "barcode.height = 1mm 2mm\n", 3, "one length"},
      {base + "barcode.at = 1mm\n", 3, "a pair"},
      {base + "barcode.data = AVERYLONGFIELD\n", 3, "field name"},
      {base + "text.shrink = perhaps\n", 3, "yes or no"},
      {base + "label.size = nanmm infmm\n", 3, "is not a number"},
      {base + "label.size = 1e300mm 1in\n", 3, "longer than any sheet"},
      {base + "label.origin = -inf 0\n", 3, "not a length"},
      {base + "page = a5\nlabel.size = 200mm 50mm\nlabel.origin = 0 0\n", 4,
       "larger than the page"},
      {base + "label.size = 20in 1in\nlabel.origin = 0 0\n", 3, "larger than the page"},
      {base + std::string(10000, '\n') + "name = \"x\"\n", 10003, "at most 10000 lines"},
  };
  for (const Case& c : cases) {
    ReportDefinition d;
    DefinitionError e;
    EXPECT_FALSE(ParseReportDefinition(c.text, &d, &e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text << "\n" << e.message;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.text << "\n" << e.message;
  }
}

TEST(ReportDefinitionTest, ErrorTextNamesSourceAndLine) {
  EXPECT_EQ((DefinitionError{4, "unknown key \"x\""}).ToString("R$1.ret"),
            "R$1.ret: line 4: unknown key \"x\"");
  EXPECT_EQ((DefinitionError{0, "empty"}).ToString("R$1.ret"), "R$1.ret: empty");
  EXPECT_EQ((DefinitionError{2, "bad"}).ToString(""), "line 2: bad");
}

TEST(ReportDefinitionTest, OnlyARegularFileIsRead) {
  char dir[] = "/tmp/definition-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string fifo = std::string(dir) + "/R$000000.ret";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/nonexistent/R$000000.ret"), fifo,
                                  std::string(dir), std::string("/dev/zero")}) {
    ReportDefinition d;
    DefinitionError e;
    EXPECT_FALSE(ReadReportDefinitionFile(path, &d, &e)) << path;
    EXPECT_NE(e.message.find("cannot read"), std::string::npos) << path << ": " << e.message;
  }
  unlink(fifo.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace rostelle::engine
