// The fault a condition text can have: what kind, where it is (a byte offset into the text) and
// a one-line message. Produced by the lexer, the parser and the compiler; plain data.
#ifndef ROSTELLE_EXPR_EXPR_ERROR_H_
#define ROSTELLE_EXPR_EXPR_ERROR_H_

#include <string>

namespace rostelle::expr {

enum class ExprErrorKind {
  kNone,
  kSyntax,           // malformed text: a stray character, a missing ")", an unterminated literal
  kUnknownField,     // a name that is not a field of the record format
  kUnknownFunction,  // a call of a function the language does not have
  kTypeMismatch,     // operands whose types the operator does not take
  kBadArgument,      // wrong argument count, chr() out of range, ctod() of a non-constant
  kTooComplex,       // nesting deeper than the evaluator allows
};

struct ExprError {
  ExprErrorKind kind = ExprErrorKind::kNone;
  int offset = 0;  // 0-based byte offset of the fault in the condition text
  std::string message;

  bool ok() const { return kind == ExprErrorKind::kNone; }
};

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_ERROR_H_
