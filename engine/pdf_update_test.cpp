// The incremental update of a finished PDF: pages found through a nested page tree, contents
// wrapped, fonts added to shared, referenced and inline resources, the appended cross-reference
// section pointing at each object; files it cannot update refused with nothing written; and the
// bar layer's choice between bar-font strings and rectangles.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine/pdf_bar_layer.h"
#include "engine/pdf_update.h"

namespace rostelle::engine {
namespace {

// A PDF of `bodies` (objects 1, 2, ...; 1 the catalog) with a plain cross-reference table.
std::string MakePdf(const std::vector<std::string>& bodies, const std::string& trailer = "") {
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> at;
  for (size_t i = 0; i < bodies.size(); ++i) {
    at.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t a : at) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", a);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R" + trailer +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

PdfReadAt ReaderOf(const std::string& pdf) {
  return [&pdf](uint64_t offset, size_t length, std::string* out) {
    if (offset > pdf.size()) return false;
    *out = pdf.substr(offset, length);
    return true;
  };
}

PdfWrite WriterTo(std::string* out) {
  return [out](std::string_view bytes) {
    out->append(bytes);
    return true;
  };
}

// The last body of object `number` in `pdf`, updates included.
std::string LastVersion(const std::string& pdf, int number) {
  const std::string head = "\n" + std::to_string(number) + " 0 obj\n";
  size_t at = pdf.rfind(head);
  if (at == std::string::npos) return "";
  at += head.size();
  return pdf.substr(at, pdf.find("endobj", at) - at);
}

std::string Inflated(const std::string& data) {
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK) {
    return "";
  }
  out.resize(size);
  return out;
}

// Every compressed stream of `bytes`, inflated, joined.
std::string CompressedStreams(const std::string& bytes) {
  std::string all;
  static const std::regex stream(R"(/FlateDecode >>\nstream\n)");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), stream);
       it != std::sregex_iterator(); ++it) {
    size_t from = static_cast<size_t>(it->position() + it->length());
    all += Inflated(bytes.substr(from, bytes.find("\nendstream", from) - from));
  }
  return all;
}

// Three pages under two levels of the tree: two share referenced resources whose fonts are a
// dictionary of their own; the third has its resources inline, without fonts; the second has
// its content as a list already.
const std::vector<std::string> kTree = {
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
    "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources 7 0 R /MediaBox [0 0 612 792] >>",
    "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 9 0 R] /Count 2 >>",
    "<< /Type /Page /Parent 4 0 R /Contents [6 0 R 10 0 R] /Resources 7 0 R "
    "/MediaBox [0 0 300 400] >>",
    "<< /Length 5 >>\nstream\n0 0 m\nendstream",
    "<< /Font 8 0 R >>",
    "<< /F1 11 0 R >>",
    "<< /Type /Page /Parent 4 0 R /Contents 6 0 R /Resources << /ProcSet [/PDF] >> "
    "/MediaBox [0 0 612 792] >>",
    "<< /Length 5 >>\nstream\n1 1 m\nendstream",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
};

TEST(PdfUpdateTest, ExtendsEveryPageOfANestedTree) {
  const std::string pdf = MakePdf(kTree);
  std::string added, error;
  PdfUpdate update;
  ASSERT_TRUE(update.Open(ReaderOf(pdf), pdf.size(), WriterTo(&added), &error)) << error;
  ASSERT_EQ(update.page_count(), 3u);
  EXPECT_EQ(update.page_top(0), 792);
  EXPECT_EQ(update.page_top(1), 400);
  const int before = update.AddStream("q\n");
  const int after = update.AddStream("Q\n");
  EXPECT_EQ(before, 12);
  const std::string fonts = "/Bars 99 0 R";
  for (size_t page = 0; page < 3; ++page) {
    ASSERT_TRUE(update.ExtendPage(page, {before}, {after}, fonts, &error)) << error;
  }
  EXPECT_FALSE(update.ExtendPage(0, {before}, {after}, fonts, &error)) << "a page extended twice";
  ASSERT_TRUE(update.Finish(&error)) << error;

  const std::string whole = pdf + added;
  EXPECT_NE(LastVersion(whole, 3).find("/Contents [12 0 R 6 0 R 13 0 R]"), std::string::npos);
  EXPECT_NE(LastVersion(whole, 5).find("/Contents [12 0 R 6 0 R 10 0 R 13 0 R]"),
            std::string::npos);
  // The shared font dictionary gains the entry once; the inline resources get a font list.
  const std::string font_dictionary = LastVersion(whole, 8);
  EXPECT_NE(font_dictionary.find("/Bars 99 0 R"), std::string::npos);
  EXPECT_NE(font_dictionary.find("/F1 11 0 R"), std::string::npos);
  EXPECT_EQ(added.find("/F1 11 0 R"), added.rfind("/F1 11 0 R")) << "written twice";
  EXPECT_NE(LastVersion(whole, 9).find("/Font << /Bars 99 0 R >>"), std::string::npos);

  // The new section: each entry at its object, each number once, the old table behind it.
  size_t xref = std::stoul(whole.substr(whole.rfind("startxref") + 10));
  ASSERT_EQ(whole.compare(xref, 5, "xref\n"), 0);
  std::string section = whole.substr(xref, whole.find("trailer", xref) - xref);
  std::regex subsection(R"((\d+) (\d+)\n((?:\d{10} 00000 n \n)+))");
  std::vector<int> numbers;
  for (auto it = std::sregex_iterator(section.begin(), section.end(), subsection);
       it != std::sregex_iterator(); ++it) {
    int first = std::stoi((*it)[1]);
    std::string entries = (*it)[3];
    for (int i = 0; i < std::stoi((*it)[2]); ++i) {
      size_t offset = std::stoul(entries.substr(static_cast<size_t>(i) * 20, 10));
      std::string head = std::to_string(first + i) + " 0 obj";
      EXPECT_EQ(whole.compare(offset, head.size(), head), 0) << "entry of " << first + i;
      numbers.push_back(first + i);
    }
  }
  EXPECT_EQ(numbers, (std::vector<int>{3, 5, 7, 8, 9, 12, 13}));
  const std::string trailer = whole.substr(whole.rfind("trailer"));
  size_t old_xref = std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
  EXPECT_NE(trailer.find("/Prev " + std::to_string(old_xref)), std::string::npos);
  EXPECT_NE(trailer.find("/Size 14 /Root 1 0 R"), std::string::npos);
}

TEST(PdfUpdateTest, RefusesWhatItCannotUpdateAndWritesNothing) {
  std::vector<std::string> looped = kTree;
  looped[3] = "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 2 >>";
  std::vector<std::string> missing = kTree;
  missing[1] = "<< /Type /Pages /Kids [3 0 R 40 0 R] /Count 3 >>";
  std::string stream_xref = "%PDF-1.5\n1 0 obj\n<< /Type /XRef >>\nendobj\nstartxref\n9\n%%EOF\n";
  std::string no_root = MakePdf(kTree);
  no_root.replace(no_root.rfind("/Root 1 0 R"), 11, "/Rot 1");
  const struct {
    const char* what;
    std::string pdf;
    const char* error;
  } cases[] = {
      {"no table", "%PDF-1.4\nnothing here\n", "no cross-reference table"},
      {"a table in a stream", stream_xref, "not a plain table"},
      {"encrypted", MakePdf(kTree, " /Encrypt 5 0 R"), "encrypted"},
      {"updated before", MakePdf(kTree, " /Prev 10"), "updated"},
      {"no catalog", no_root, "no document catalog"},
      {"a page tree in a loop", MakePdf(looped), "too deep"},
      {"a page missing", MakePdf(missing), "missing"},
  };
  for (const auto& c : cases) {
    std::string added, error;
    PdfUpdate update;
    EXPECT_FALSE(update.Open(ReaderOf(c.pdf), c.pdf.size(), WriterTo(&added), &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(added.empty()) << c.what;
  }
}

TEST(PdfBarLayerTest, LinearSymbolsAsBarFontTextOthersAsRectangles) {
  const std::string pdf = MakePdf({kTree[0], "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   kTree[2], "", "", kTree[5], kTree[6], kTree[7], "", "",
                                   kTree[10]});
  PdfBarLayer layer(0.06);
  const double m[6] = {10, 0, 0, 10, 100, 100};
  layer.BeginPage(0);
  BarcodeShape four_state;
  four_state.bars = {{0, 0, 1, 3}, {2, 1, 1, 1}, {4, 0, 1, 2}, {6, 1, 1, 2}};
  layer.Add(four_state, m);
  BarcodeShape matrix;  // two rows of modules: bars that share columns
  matrix.bars = {{0, 0, 2, 1}, {1, 1, 2, 1}};
  layer.Add(matrix, m);
  // One shape for each height, until the font runs out of codes: those left go as rectangles.
  for (int height = 1; height <= 120; ++height) {
    BarcodeShape tall;
    tall.bars = {{0, 0, 1, height}};
    layer.Add(tall, m);
  }
  std::string added, error;
  ASSERT_TRUE(layer.Update(ReaderOf(pdf), pdf.size(), WriterTo(&added), &error)) << error;
  const std::string content = CompressedStreams(added);
  EXPECT_NE(content.find("Tm (!\"#$) Tj"), std::string::npos) << content.substr(0, 300);
  EXPECT_NE(content.find("cm\n0 0 2 1 re\n1 1 2 1 re\nf Q"), std::string::npos);
  size_t texts = 0, rectangles = 0;
  for (size_t at = content.find(") Tj"); at != std::string::npos; at = content.find(") Tj", at + 1))
    ++texts;
  for (size_t at = content.find(" re\nf Q"); at != std::string::npos;
       at = content.find(" re\nf Q", at + 1))
    ++rectangles;
  // 91 codes need no escape: four go to the first symbol, the other 87 to as many heights.
  EXPECT_EQ(texts, 1u + 87);
  EXPECT_EQ(rectangles, 1u + (120 - 87));
  EXPECT_NE(added.find("/Subtype /Type3"), std::string::npos);
  EXPECT_NE(LastVersion(pdf + added, 8).find("/RzBar "), std::string::npos);
}

TEST(PdfBarLayerTest, NothingDrawnLeavesTheFileAlone) {
  const std::string pdf = MakePdf(kTree);
  PdfBarLayer layer(0.06);
  layer.BeginPage(0);
  layer.BeginPage(1);
  std::string added, error;
  ASSERT_TRUE(layer.Update(ReaderOf(pdf), pdf.size(), WriterTo(&added), &error)) << error;
  EXPECT_TRUE(added.empty());
}

}  // namespace
}  // namespace rostelle::engine
