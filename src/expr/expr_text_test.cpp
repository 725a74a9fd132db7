// Text operations: the prefix comparison in both directions, containment, upper case.
#include "expr/expr_text.h"

#include <gtest/gtest.h>

namespace rostelle::expr {
namespace {

TEST(ExprTextTest, PrefixComparison) {
  struct Case {
    const char* left;
    const char* right;
    bool upper;
    int want;  // sign
  } cases[] = {
      {"Smith", "Smi", false, 0},            // right shorter: only its length counts
      {"Smi", "Smith", false, -1},           // right longer: left is smaller
      {"Smith", "Smith", false, 0},
      {"Smith   ", "Smith", false, 0},       // padded field against a literal
      {"Smith", "Smith   ", false, -1},      // typed trailing blanks take part
      {"Smith   ", "Smith ", false, 0},
      {"Smithers", "Smith ", false, 1},      // 'e' > ' '
      {"anything", "", false, 0},            // an empty right text equals everything
      {"", "", false, 0},
      {"", "a", false, -1},
      {"Abc", "Abd", false, -1},
      {"Abd", "Abc", false, 1},
      {"abc", "ABC", false, 1},              // exact: lower case letters have higher codes
      {"abc", "ABC", true, 0},
      {"\x81", "\x9A", true, 0},             // national letter with its capital (OEM)
      {"\xE1x", "\x7Fx", false, 1},          // bytes compare unsigned
  };
  for (const Case& c : cases) {
    int got = ComparePrefix(TextRef{c.left, c.upper}, TextRef{c.right, c.upper});
    int sign = got < 0 ? -1 : got > 0 ? 1 : 0;
    EXPECT_EQ(sign, c.want) << '"' << c.left << "\" vs \"" << c.right << '"';
  }
}

TEST(ExprTextTest, Containment) {
  struct Case {
    const char* needle;
    const char* haystack;
    bool upper;
    bool want;
  } cases[] = {
      {"smith", "Goldsmith         ", false, true},
      {"Smith", "Goldsmith         ", false, false},
      {"SMITH", "Goldsmith         ", true, true},
      {"smith", "Smit", true, false},     // needle longer than what is left
      {"th  ", "Smith   ", false, true},  // blanks of the padding count
      {"", "anything", false, true},      // the empty text occurs everywhere
      {"", "", false, true},
      {"a", "", false, false},
      {"ss", "sss", false, true},
      {"aab", "aaab", false, true},       // restart after a partial match
      {"\"", "O\"Brien", false, true},
      {"\x9A" "BER", "gr\x81\x81 \x81" "ber", true, true},  // national letters, upper
      {"\x9A" "BER", "gr\x81\x81 \x81" "ber", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Contains(TextRef{c.needle, c.upper}, TextRef{c.haystack, c.upper}), c.want)
        << '"' << c.needle << "\" in \"" << c.haystack << '"';
  }
}

TEST(ExprTextTest, ContainmentInLongTexts) {
  // Memo-sized texts take another path than field-sized ones; both must agree.
  for (size_t length : {size_t{20}, size_t{255}, size_t{256}, size_t{257}, size_t{5000}}) {
    std::string memo(length - 4, 'x');
    memo += "fAiR";
    EXPECT_TRUE(Contains(TextRef{"FAIR", false}, TextRef{memo, true})) << length;
    EXPECT_TRUE(Contains(TextRef{"fair", true}, TextRef{memo, true})) << length;
    EXPECT_FALSE(Contains(TextRef{"FAIR", false}, TextRef{memo, false})) << length;
    EXPECT_TRUE(Contains(TextRef{"xfAiR", false}, TextRef{memo, false})) << length;
    EXPECT_FALSE(Contains(TextRef{"FAIRE", true}, TextRef{memo, true})) << length;
    memo[length - 1] = '\x81';
    EXPECT_FALSE(Contains(TextRef{"FAIR", false}, TextRef{memo, true})) << length;
    EXPECT_TRUE(Contains(TextRef{"FAI\x9A", false}, TextRef{memo, true})) << length;
  }
}

TEST(ExprTextTest, UpperAndBlank) {
  EXPECT_EQ(UpperText("Smith, o'Neil 12"), "SMITH, O'NEIL 12");
  EXPECT_EQ(UpperText("\x84\x94\x81"), "\x8E\x99\x9A");  // umlauts of code page 437
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank("    "));
  EXPECT_FALSE(IsBlank("  x "));
  EXPECT_FALSE(IsBlank("\t"));
}

}  // namespace
}  // namespace rostelle::expr
