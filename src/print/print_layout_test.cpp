// The print layout in the settings file: the default layout stored at the first opening, the
// layout read back per kind, and the combined fields.
#include "print/print_layout.h"

#include <gtest/gtest.h>

#include "base/profile.h"
#include "tables/layouts.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

class PrintLayoutTest : public ::testing::Test {
 protected:
  std::string Get(std::string_view section, const std::string& key) {
    return GetProfileText(settings_, section, key, "<missing>");
  }

  testing::TempDir dir_;
  std::string settings_ = dir_.File("VELR.INI");
};

TEST_F(PrintLayoutTest, FirstOpeningWithNoSettingsStoresTheDefaultLayout) {
  EXPECT_FALSE(LayoutStored(settings_, kAddressBook));
  ASSERT_TRUE(DOSETLAYOU(settings_, kAddressBook));
  EXPECT_TRUE(LayoutStored(settings_, kAddressBook));
  EXPECT_FALSE(LayoutStored(settings_, kGeneric));
  EXPECT_EQ(Get("ZUD", "Custom Print Def Set"), "1");
  const char* expected[] = {"MAIL_NAME", "TITLE",    "COMPANY",
                            "ADDRESS1",  "ADDRESS2", "TOWN+COUNTY+POSTCODE"};
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(Get("ZUD", "Custom Print Def D" + std::to_string(n)),
              n <= 6 ? expected[n - 1] : "<missing>")
        << n;
    EXPECT_EQ(Get("ZUD", "Custom Print Def T" + std::to_string(n)), "<missing>") << n;
  }
  EXPECT_EQ(ReadPrintLayout(settings_, kAddressBook), DefaultLayout(kAddressBook));
}

TEST_F(PrintLayoutTest, DefaultLayoutRemovesOldTextsAndFieldsOfItsKindOnly) {
  std::string old = "old";
  ASSERT_TRUE(WriteProfileText(settings_, "GEN", "Custom Print Def T3", &old));
  ASSERT_TRUE(WriteProfileText(settings_, "GEN", "Custom Print Def D9", &old));
  ASSERT_TRUE(WriteProfileText(settings_, "ZUD", "Custom Print Def T3", &old));
  ASSERT_TRUE(DOSETLAYOU(settings_, kGeneric));
  EXPECT_EQ(Get("GEN", "Custom Print Def Set"), "1");
  EXPECT_EQ(Get("GEN", "Custom Print Def T3"), "<missing>");
  EXPECT_EQ(Get("GEN", "Custom Print Def D9"), "<missing>");
  EXPECT_EQ(Get("ZUD", "Custom Print Def T3"), "old");
  PrintLayout layout = ReadPrintLayout(settings_, kGeneric);
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(layout.fields[n], n < 6 ? "LINE" + std::to_string(n + 1) : "") << n;
    EXPECT_EQ(layout.texts[n], "") << n;
  }
}

TEST_F(PrintLayoutTest, PrintingUsesTheStoredLayoutOrTheDefaultWithoutWriting) {
  EXPECT_EQ(LayoutForPrinting(settings_, kAddressBook), DefaultLayout(kAddressBook));
  EXPECT_EQ(testing::ReadFile(settings_), "");  // nothing written
  std::string one = "1", attn = "Attn:", first = "FIRST";
  ASSERT_TRUE(WriteProfileText(settings_, "ZUD", "Custom Print Def T1", &attn));
  ASSERT_TRUE(WriteProfileText(settings_, "ZUD", "Custom Print Def D1", &first));
  // Lines stored while Set is still 0 are not the layout yet.
  EXPECT_EQ(LayoutForPrinting(settings_, kAddressBook), DefaultLayout(kAddressBook));
  ASSERT_TRUE(WriteProfileText(settings_, "ZUD", "Custom Print Def Set", &one));
  PrintLayout expected;
  expected.texts[0] = "Attn:";
  expected.fields[0] = "FIRST";
  EXPECT_EQ(LayoutForPrinting(settings_, kAddressBook), expected);
  EXPECT_EQ(LayoutForPrinting(settings_, kGeneric), DefaultLayout(kGeneric));
}

TEST(CombinedFieldsTest, NamesJoinTheFieldNamesInTheListOrder) {
  const std::vector<std::string> names = {"FIRST+LAST",  "MR_MS+FIRST+LAST", "TOWN+COUNTY+POSTCODE",
                                          "TOWN+COUNTY", "COUNTY+POSTCODE",  "POSTCODE+TOWN"};
  ASSERT_EQ(CombinedFields().size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(CombinedFields()[i].name, names[i]);
}

}  // namespace
}  // namespace rostelle
