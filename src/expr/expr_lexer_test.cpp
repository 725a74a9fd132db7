// Tokenizer: the token stream of condition texts and the faults it reports.
#include "expr/expr_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace rostelle::expr {
namespace {

// One letter per token kind, so a whole stream compares as one string.
char Letter(TokenKind kind) {
  switch (kind) {
    case TokenKind::kEnd: return ';';
    case TokenKind::kIdentifier: return 'i';
    case TokenKind::kString: return 's';
    case TokenKind::kNumber: return 'n';
    case TokenKind::kTrue: return 'T';
    case TokenKind::kFalse: return 'F';
    case TokenKind::kAnd: return '&';
    case TokenKind::kOr: return '|';
    case TokenKind::kNot: return '!';
    case TokenKind::kContains: return '$';
    case TokenKind::kEqual: return '=';
    case TokenKind::kNotEqual: return '#';
    case TokenKind::kLess: return '<';
    case TokenKind::kLessEqual: return 'l';
    case TokenKind::kGreater: return '>';
    case TokenKind::kGreaterEqual: return 'g';
    case TokenKind::kLeftParen: return '(';
    case TokenKind::kRightParen: return ')';
    case TokenKind::kComma: return ',';
  }
  return '?';
}

std::string Kinds(std::string_view text) {
  std::vector<Token> tokens;
  ExprError error = Tokenize(text, &tokens);
  if (!error.ok()) return "error";
  std::string out;
  for (const Token& t : tokens) out += Letter(t.kind);
  return out;
}

TEST(ExprLexerTest, TokenStreams) {
  struct Case {
    const char* text;
    const char* kinds;
  } cases[] = {
      {"upper(\"smith\")$upper(LAST)", "i(s)$i(i);"},
      {"list2=.t..and.deleted()", "i=T&i();"},
      {"LIST1=.T..OR.LIST2=.F.", "i=T|i=F;"},
      {"DATE<=ctod(\"01/02/93\")", "ili(s);"},
      {"DATE>=x", "igi;"},
      {"a<>b", "i#i;"},
      {"a<b.And.a>b.oR.c", "i<i&i>i|i;"},
      {"!empty(COMPANY)", "!i(i);"},
      {"chr(34)$F", "i(n)$i;"},
      {"  LAST = \"x\"  ", "i=s;"},
      {"", ";"},
      {"\"a.and.b\"", "s;"},
      {"\"\"", "s;"},
      {"\"\"\"\"", "s;"},                        // one doubled quote inside
      {"\"a\"\"b\"$F", "s$i;"},
      {"\"\"\") .OR. .T. .OR. (\"\"\"$F", "s$i;"},
      {"\"\"$F.OR.\"x\"$F", "s$i|s$i;"},         // an empty literal, then an operator
  };
  for (const Case& c : cases) EXPECT_EQ(Kinds(c.text), c.kinds) << c.text;
}

TEST(ExprLexerTest, LiteralsKeepTheirBytesAndOffsets) {
  std::vector<Token> tokens;
  ASSERT_TRUE(Tokenize("F=\" Smi th \"", &tokens).ok());
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[2].text, " Smi th ");
  EXPECT_EQ(tokens[2].offset, 2);
  EXPECT_EQ(tokens[3].offset, 12);  // the end token sits at the end of the text

  ASSERT_TRUE(Tokenize("\"\x84\xE1\"$MEMO", &tokens).ok());  // OEM bytes inside a literal
  EXPECT_EQ(tokens[0].text, "\x84\xE1");

  // A doubled quote stays doubled in the token; the compiler reads it as one.
  ASSERT_TRUE(Tokenize("\"say \"\"hi\"\"\"=F", &tokens).ok());
  EXPECT_EQ(tokens[0].text, "say \"\"hi\"\"");
  EXPECT_EQ(tokens[1].offset, 12);
}

TEST(ExprLexerTest, FaultsNameTheirOffset) {
  struct Case {
    const char* text;
    int offset;
  } cases[] = {
      {"LAST=\"smith", 5},     // unterminated literal: at its opening quote
      {"LAST=\"smith\"\"", 5},  // the last quote is doubled, so the literal never ends
      {"LIST1=.X.", 6},        // unknown dot word
      {"LIST1=.T", 6},         // dot word without its closing dot
      {"a..b", 1},             // two dots, nothing between
      {"LAST#\"x\"", 4},       // not an operator of the language
      {"LAST=='x'", 6},        // single quotes are not literals
      {"L\xC3\xA9=.T.", 1},    // a byte outside the language's names
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    ExprError error = Tokenize(c.text, &tokens);
    EXPECT_EQ(error.kind, ExprErrorKind::kSyntax) << c.text;
    EXPECT_EQ(error.offset, c.offset) << c.text;
    EXPECT_FALSE(error.message.empty()) << c.text;
  }
}

}  // namespace
}  // namespace rostelle::expr
