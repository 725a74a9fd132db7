// Numbers in a field's width and the conversion of read bytes to the field types.
#include "formats/text_value.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

TEST(TextValueTest, NumbersInWidthAndDecimals) {
  struct Case {
    const char* text;
    int width;
    int decimals;
    const char* want;
  } cases[] = {
      {"12.5", 7, 2, "  12.50"},
      {"  12.50", 7, 2, "  12.50"},
      {"-3", 5, 0, "   -3"},
      {"1.005", 6, 2, "  1.01"},
      {"9.995", 5, 2, "10.00"},
      {"99.995", 5, 2, "*****"},
      {"", 5, 0, "    0"},
      {"abc", 4, 1, " 0.0"},
      {"-0.001", 6, 2, "  0.00"},
      {"+7x", 3, 0, "  7"},
      {".5", 4, 1, " 0.5"},
      {"0012", 4, 0, "  12"},
      {"123456", 5, 0, "*****"},
      {"-1.5", 3, 0, " -2"},
      {"5", 0, 0, ""},
      {"999", 3, 0, "999"},
      {"-999", 3, 0, "***"},
      {"12.34", 5, 1, " 12.3"},
      {"1 2", 3, 0, "  1"},
      {"-", 2, 0, " 0"},
      {"7.", 3, 1, "7.0"},
      {"0.96", 3, 1, "1.0"},
      {"12", 4, -1, "  12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumberField(c.text, c.width, c.decimals), c.want)
        << "'" << c.text << "' in " << c.width << "." << c.decimals;
  }
}

TEST(TextValueTest, ReadBytesBecomeTheStoredFormOfTheType) {
  struct Case {
    FieldDescriptor desc;
    const char* read;  // exactly desc.width bytes
    const char* want;
  } cases[] = {
      {{"C", FieldType::kCharacter, 4, 0}, "a \"b", "a \"b"},
      {{"N", FieldType::kNumeric, 7, 2}, "12.5   ", "  12.50"},
      {{"N", FieldType::kNumeric, 5, 0}, "     ", "    0"},
      {{"F", FieldType::kFloat, 6, 1}, "-2.25 ", "  -2.3"},
      {{"D", FieldType::kDate, 8, 0}, "19940131", "19940131"},
      {{"D", FieldType::kDate, 8, 0}, "19940231", "        "},
      {{"D", FieldType::kDate, 8, 0}, "1994013 ", "        "},
      {{"D", FieldType::kDate, 8, 0}, "31.01.94", "        "},
      {{"L", FieldType::kLogical, 1, 0}, "T", "T"},
      {{"L", FieldType::kLogical, 1, 0}, "t", "T"},
      {{"L", FieldType::kLogical, 1, 0}, "Y", "T"},
      {{"L", FieldType::kLogical, 1, 0}, "y", "T"},
      {{"L", FieldType::kLogical, 1, 0}, "F", "F"},
      {{"L", FieldType::kLogical, 1, 0}, "N", "F"},
      {{"L", FieldType::kLogical, 1, 0}, " ", "F"},
      {{"L", FieldType::kLogical, 1, 0}, "1", "F"},
      {{"L", FieldType::kLogical, 3, 0}, "yes", "T  "},
      {{"M", FieldType::kMemo, 10, 0}, "0000000012", "          "},
  };
  for (const Case& c : cases) {
    std::string field = c.read;
    ConvertReadField(c.desc, field.data());
    EXPECT_EQ(field, c.want) << static_cast<char>(c.desc.type) << " '" << c.read << "'";
  }
}

}  // namespace
}  // namespace rostelle
