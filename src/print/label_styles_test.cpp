// The label style table read row by row, and a table that is not one.
#include "print/label_styles.h"

#include <gtest/gtest.h>

#include "print/print_core_test_support.h"
#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

class LabelStylesTest : public ::testing::Test {
 protected:
  void MakeStyles(const FieldList& fields) {
    testing::MakeLabelStyles(
        path_, fields,
        {{"Address 30-up", "ROSTELLE-REPORT 1\nname = \"a\"", false, false, 3, 10, 5},
         {"Envelope #10", "ROSTELLE-REPORT 1\nkind = labels", true, true, 1, 1, 6}});
  }
  static FieldList StyleFields() { return testing::LabelStyleFields(); }

  testing::TempDir dir_;
  std::string path_ = dir_.File("lbl_us.def");
};

TEST_F(LabelStylesTest, ReadsTheRowsInFileOrder) {
  MakeStyles(StyleFields());
  std::vector<LabelStyle> styles;
  ASSERT_TRUE(ReadLabelStyles(path_, &styles));
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0].name, "Address 30-up");
  EXPECT_EQ(styles[0].definition, "");  // the list needs no definition texts
  EXPECT_FALSE(styles[0].use_bitmap);
  EXPECT_EQ(styles[0].across * styles[0].down, 30);
  EXPECT_EQ(styles[0].lines, 5);
  EXPECT_EQ(styles[1].name, "Envelope #10");
  EXPECT_TRUE(styles[1].use_bitmap);
  EXPECT_TRUE(styles[1].return_address);

  LabelStyle style;
  ASSERT_TRUE(ReadLabelStyle(path_, 2, &style));
  EXPECT_EQ(style.definition, "ROSTELLE-REPORT 1\nkind = labels");
  EXPECT_EQ(style.lines, 6);
  EXPECT_THROW(ReadLabelStyle(path_, 3, &style), TableError);
  EXPECT_THROW(ReadLabelStyle(path_, 0, &style), TableError);
}

TEST_F(LabelStylesTest, RefusesATableWithoutTheStyleFields) {
  FieldList fields = StyleFields();
  fields.pop_back();  // no LINES
  ASSERT_TRUE(Table::Create(path_, fields));
  std::vector<LabelStyle> styles;
  EXPECT_THROW(ReadLabelStyles(path_, &styles), TableError);
  EXPECT_THROW(ReadLabelStyles(dir_.File("missing.def"), &styles), TableError);
}

}  // namespace
}  // namespace rostelle
