// Parser: the shape of the tree (precedence, grouping, calls) and the syntax faults it reports.
#include "expr/expr_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace rostelle::expr {
namespace {

const char* OpName(CompareOp op) {
  switch (op) {
    case CompareOp::kEqual: return "=";
    case CompareOp::kNotEqual: return "<>";
    case CompareOp::kLess: return "<";
    case CompareOp::kLessEqual: return "<=";
    case CompareOp::kGreater: return ">";
    case CompareOp::kGreaterEqual: return ">=";
    case CompareOp::kContains: return "$";
  }
  return "?";
}

// Prefix form: (or a (and b c)), (= F "x"), (upper F), .T.
std::string Render(const Node& node) {
  std::string out;
  auto list = [&](std::string_view head) {
    out.append("(").append(head);
    for (const auto& child : node.children) out.append(" ").append(Render(*child));
    out.append(")");
  };
  switch (node.kind) {
    case NodeKind::kField: out.append(node.text); break;
    case NodeKind::kString: out.append("\"").append(node.text).append("\""); break;
    case NodeKind::kNumber: out = std::to_string(node.number); break;
    case NodeKind::kLogical: out = node.logical ? ".T." : ".F."; break;
    case NodeKind::kCall: list(node.text); break;
    case NodeKind::kCompare: list(OpName(node.op)); break;
    case NodeKind::kNot: list("!"); break;
    case NodeKind::kAnd: list("and"); break;
    case NodeKind::kOr: list("or"); break;
  }
  return out;
}

std::string ParseToText(std::string_view text) {
  ParseResult result = Parse(text);
  if (!result.error.ok()) return "error at " + std::to_string(result.error.offset);
  return Render(*result.root);
}

TEST(ExprParserTest, TreeShapes) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"upper(\"smith\")$upper(LAST)", "($ (upper \"smith\") (upper LAST))"},
      {"a.OR.b.AND.c", "(or a (and b c))"},
      {"a.AND.b.OR.c", "(or (and a b) c)"},
      {"a.AND.b.AND.c.OR.d.OR.e", "(or (and a b c) d e)"},
      {"(a.OR.b).AND.c", "(and (or a b) c)"},
      {"upper(LAST)=upper(\"S\").AND.(LIST1=.T..OR.LIST2=.T.)",
       "(and (= (upper LAST) (upper \"S\")) (or (= LIST1 .T.) (= LIST2 .T.)))"},
      {"list2=.t..and.deleted()", "(and (= list2 .T.) (deleted))"},
      {"!empty(COMPANY)", "(! (empty COMPANY))"},
      {"!a=b", "(! (= a b))"},  // ! binds more loosely than a comparison
      {"!a.AND.b", "(and (! a) b)"},
      {"!!deleted()", "(! (! (deleted)))"},
      {"DATE<>ctod(\"31/02/93\")", "(<> DATE (ctod \"31/02/93\"))"},
      {"chr(34)$F", "($ (chr 34) F)"},
      {"F=chr(34)", "(= F (chr 34))"},
      {"((a))", "a"},
      {"f(a,b)", "(f a b)"},
      {".F.", ".F."},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseToText(c.text), c.tree) << c.text;
}

TEST(ExprParserTest, SyntaxFaultsNameTheirOffset) {
  struct Case {
    const char* text;
    int offset;
    ExprErrorKind kind;
  } cases[] = {
      {"", 0, ExprErrorKind::kSyntax},                        // nothing at all
      {"LAST=", 5, ExprErrorKind::kSyntax},                   // operand missing at the end
      {"=\"x\"", 0, ExprErrorKind::kSyntax},                  // operand missing at the start
      {"(a.OR.b", 7, ExprErrorKind::kSyntax},                 // ")" missing
      {"a.OR.b)", 6, ExprErrorKind::kSyntax},                 // ")" too many
      {"a.AND.", 6, ExprErrorKind::kSyntax},                  // connective without operand
      {".OR.a", 0, ExprErrorKind::kSyntax},
      {"a=b=c", 3, ExprErrorKind::kSyntax},                   // chained comparison
      {"LAST \"x\"", 5, ExprErrorKind::kSyntax},              // operator missing
      {"empty(LAST", 10, ExprErrorKind::kSyntax},             // call not closed
      {"upper(,)", 6, ExprErrorKind::kSyntax},
      {"chr(123456)", 4, ExprErrorKind::kBadArgument},        // number out of any range
      {"LAST==\"x\"", 5, ExprErrorKind::kSyntax},
      {"()", 1, ExprErrorKind::kSyntax},
      {"a=\"x", 2, ExprErrorKind::kSyntax},                   // lexer fault passes through
  };
  for (const Case& c : cases) {
    ParseResult result = Parse(c.text);
    EXPECT_EQ(result.root, nullptr) << c.text;
    EXPECT_EQ(result.error.kind, c.kind) << c.text;
    EXPECT_EQ(result.error.offset, c.offset) << c.text;
  }
}

TEST(ExprParserTest, NestingIsBounded) {
  const std::string ok = std::string(kMaxNesting, '(') + "a" + std::string(kMaxNesting, ')');
  EXPECT_TRUE(Parse(ok).error.ok());

  const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
  EXPECT_EQ(Parse(deep).error.kind, ExprErrorKind::kTooComplex);
  EXPECT_EQ(Parse(std::string(100000, '!') + "a").error.kind, ExprErrorKind::kTooComplex);

  // Long chains are flat, not deep.
  std::string chain = "a";
  for (int i = 0; i < 20000; ++i) chain += ".OR.b.AND.c";
  ParseResult result = Parse(chain);
  ASSERT_TRUE(result.error.ok());
  EXPECT_EQ(result.root->children.size(), 20001u);
}

}  // namespace
}  // namespace rostelle::expr
