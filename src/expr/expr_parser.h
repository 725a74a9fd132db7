// Parses a condition text into a tree. The tree keeps the text's offsets for error reports and
// views into the text, which must outlive it. Grammar, loosest binding first:
//   or      := and { ".OR." and }
//   and     := unary { ".AND." unary }
//   unary   := "!" unary | compare
//   compare := operand [ ("$" | "=" | "<>" | "<" | "<=" | ">" | ">=") operand ]
//   operand := "(" or ")" | text literal | number | ".T." | ".F." | name "(" [ or { "," or } ] ")"
//            | name
#ifndef ROSTELLE_EXPR_EXPR_PARSER_H_
#define ROSTELLE_EXPR_EXPR_PARSER_H_

#include <memory>
#include <string_view>
#include <vector>

#include "expr/expr_error.h"

namespace rostelle::expr {

enum class NodeKind {
  kField,    // text: the name
  kString,   // text: the literal's contents
  kNumber,   // number
  kLogical,  // logical
  kCall,     // text: the function name; children: the arguments
  kCompare,  // op; children: left, right
  kNot,      // children: the operand
  kAnd,      // children: two or more operands, left to right
  kOr,
};

enum class CompareOp { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual, kContains };

struct Node {
  NodeKind kind = NodeKind::kLogical;
  int offset = 0;  // where the node's first token (for kCompare: the operator) starts
  std::string_view text;
  long number = 0;
  bool logical = false;
  CompareOp op = CompareOp::kEqual;
  std::vector<std::unique_ptr<Node>> children;
};

// Parentheses and "!" may nest this deep; deeper input is refused rather than risking the stack.
constexpr int kMaxNesting = 64;

struct ParseResult {
  std::unique_ptr<Node> root;  // null when error is set
  ExprError error;
};

ParseResult Parse(std::string_view text);

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_PARSER_H_
