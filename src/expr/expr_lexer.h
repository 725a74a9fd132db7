// Splits a condition text into tokens. Tokens refer into the text by offset and view, so the text
// must outlive them. Blanks between tokens are skipped; inside a literal they count.
#ifndef ROSTELLE_EXPR_EXPR_LEXER_H_
#define ROSTELLE_EXPR_EXPR_LEXER_H_

#include <string_view>
#include <vector>

#include "expr/expr_error.h"

namespace rostelle::expr {

enum class TokenKind {
  kEnd,         // after the last token
  kIdentifier,  // a field or function name: a letter or "_", then letters, digits, "_"
  kString,      // "..." (text holds the characters between the quotes, "" for each quote)
  kNumber,      // decimal digits
  kTrue,        // .T. in either case
  kFalse,       // .F.
  kAnd,         // .AND.
  kOr,          // .OR.
  kNot,         // !
  kContains,    // $
  kEqual,       // =
  kNotEqual,    // <>
  kLess,        // <
  kLessEqual,   // <=
  kGreater,     // >
  kGreaterEqual,  // >=
  kLeftParen,
  kRightParen,
  kComma,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  int offset = 0;         // where the token starts in the text
  std::string_view text;  // identifier, digits, or the literal's contents; otherwise the token
};

// Fills *tokens (ending with one kEnd token) and returns no error, or returns the first fault.
ExprError Tokenize(std::string_view text, std::vector<Token>* tokens);

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_LEXER_H_
