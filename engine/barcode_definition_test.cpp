// The barcode and text-fitting keys of the definition format: what they set and their defaults
// (their broken values are among the cases of report_definition_test.cpp); and the encoder's
// refusals of data it cannot encode and the order its bars come in.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/barcode.h"
#include "engine/report_definition.h"

namespace rostelle::engine {
namespace {

const std::string kBase =
    "ROSTELLE-REPORT 1\ndata = \"x\"\nlabel.size = 4in 1.5in\nlabel.origin = 0 0\n";

TEST(BarcodeDefinitionTest, ReadsTheBarcodeKeysAndTheirDefaults) {
  ReportDefinition d;
  DefinitionError e;
  ASSERT_TRUE(ParseReportDefinition(kBase + "barcode = IMB\nbarcode.data = track Route\n"
                                            "barcode.at = 0.2in 1in\nbarcode.height = 0.15in\n"
                                            "text.shrink = yes\n",
                                    &d, &e))
      << e.message;
  EXPECT_EQ(d.barcode, "imb");
  EXPECT_EQ(d.barcode_fields, (std::vector<std::string>{"TRACK", "ROUTE"}));
  EXPECT_EQ(d.barcode_at, (PointPt{14.4, 72}));
  EXPECT_NEAR(d.barcode_height, 10.8, 1e-9);
  EXPECT_TRUE(d.shrink);

  ASSERT_TRUE(ParseReportDefinition(kBase + "barcode = postal\nbarcode.at = 0 0\n", &d, &e));
  EXPECT_EQ(d.barcode, kPostalBarcode);
  EXPECT_EQ(d.barcode_fields, (std::vector<std::string>{kBarcodeField}));
  EXPECT_EQ(d.barcode_height, 0);

  ASSERT_TRUE(ParseReportDefinition(kBase, &d, &e));
  EXPECT_EQ(d.barcode, "");
  EXPECT_FALSE(d.shrink);
}

TEST(BarcodeTest, RefusesDataItCannotEncodeAndSizesWhatItCan) {
  struct Case {
    Symbology symbology;
    std::string data;
  } refused[] = {
      {Symbology::kImb, "01234567094987654321-0123"},   // routing of 4 digits
      {Symbology::kImb, "0123456709498765432"},         // tracking of 19 digits
      {Symbology::kImb, "01234567094987654321-01234A"},
      {Symbology::kRm4scc, "SN34 RD1A"},
      {Symbology::kKix, "2500-GG"},
      {Symbology::kAusPost, "1139987"},                 // a DPID has 8 digits
      {Symbology::kCode128, ""},
  };
  for (const Case& c : refused) {
    BarcodeShape shape;
    std::string error;
    EXPECT_FALSE(EncodeBarcode(c.symbology, c.data, 10, &shape, &error)) << c.data;
    EXPECT_FALSE(error.empty()) << c.data;
    EXPECT_TRUE(shape.bars.empty()) << c.data;
  }
  BarcodeShape shape;
  std::string error;
  ASSERT_TRUE(EncodeBarcode(Symbology::kImb, "01234567094987654321-01234567891", 10.44, &shape,
                            &error))
      << error;
  EXPECT_EQ(shape.bars.size(), 65u);
  EXPECT_NEAR(shape.width, 129 * 72.0 / 44, 1e-6);  // 65 bars 1/22 in apart
  EXPECT_NEAR(shape.height, 10.44, 1e-9);
  // Each bar once, those of one top and height together and left to right among themselves.
  std::set<int> xs;
  std::set<std::pair<int, int>> groups_done;
  for (size_t k = 0; k < shape.bars.size(); ++k) {
    const Bar& bar = shape.bars[k];
    EXPECT_TRUE(xs.insert(bar.x).second) << "bar at " << bar.x << " twice";
    EXPECT_EQ(bar.x % 2, 0);
    if (k == 0 || bar.y != shape.bars[k - 1].y || bar.height != shape.bars[k - 1].height) {
      EXPECT_TRUE(groups_done.insert({bar.y, bar.height}).second) << "split group at " << bar.x;
    } else {
      EXPECT_GT(bar.x, shape.bars[k - 1].x);
    }
  }
  EXPECT_EQ(xs.size(), 65u);
  EXPECT_GE(groups_done.size(), 2u);
  // A shape used again for data that cannot be encoded is left without bars.
  EXPECT_FALSE(EncodeBarcode(Symbology::kImb, "0123456709498765432", 10.44, &shape, &error));
  EXPECT_TRUE(shape.bars.empty());
  ASSERT_TRUE(EncodeBarcode(Symbology::kAusPost, "11399876", 12, &shape, &error)) << error;
  ASSERT_TRUE(EncodeBarcode(Symbology::kQr, "https://example.org/a", 36, &shape, &error));
  EXPECT_NEAR(shape.width, shape.height, 1e-6);
  EXPECT_EQ(SymbologyNamed("RM4SCC"), Symbology::kRm4scc);
  EXPECT_EQ(SymbologyNamed("postal"), std::nullopt);
}

}  // namespace
}  // namespace rostelle::engine
