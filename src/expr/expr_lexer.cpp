// Tokenizer of the condition language.
#include "expr/expr_lexer.h"

#include <string>

namespace rostelle::expr {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameWord(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (Upper(word[i]) != upper[i]) return false;
  }
  return true;
}

ExprError Fault(int offset, std::string message) {
  return ExprError{ExprErrorKind::kSyntax, offset, std::move(message)};
}

}  // namespace

ExprError Tokenize(std::string_view text, std::vector<Token>* tokens) {
  tokens->clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    const int at = static_cast<int>(i);
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (IsLetter(c)) {
      size_t end = i + 1;
      while (end < n && (IsLetter(text[end]) || IsDigit(text[end]))) ++end;
      tokens->push_back({TokenKind::kIdentifier, at, text.substr(i, end - i)});
      i = end;
      continue;
    }
    if (IsDigit(c)) {
      size_t end = i + 1;
      while (end < n && IsDigit(text[end])) ++end;
      tokens->push_back({TokenKind::kNumber, at, text.substr(i, end - i)});
      i = end;
      continue;
    }
    if (c == '"') {
      // A doubled quote inside a literal stands for one quote; two literals never stand side
      // by side in a valid condition, so this reads no valid text differently.
      size_t close = text.find('"', i + 1);
      while (close != std::string_view::npos && close + 1 < n && text[close + 1] == '"') {
        close = text.find('"', close + 2);
      }
      if (close == std::string_view::npos) return Fault(at, "text literal without closing quote");
      tokens->push_back({TokenKind::kString, at, text.substr(i + 1, close - i - 1)});
      i = close + 1;
      continue;
    }
    if (c == '.') {
      // .T. .F. .AND. .OR.: a word between two dots.
      size_t end = i + 1;
      while (end < n && IsLetter(text[end])) ++end;
      std::string_view word = text.substr(i + 1, end - i - 1);
      if (end >= n || text[end] != '.' || word.empty()) return Fault(at, "stray \".\"");
      TokenKind kind;
      if (SameWord(word, "T")) {
        kind = TokenKind::kTrue;
      } else if (SameWord(word, "F")) {
        kind = TokenKind::kFalse;
      } else if (SameWord(word, "AND")) {
        kind = TokenKind::kAnd;
      } else if (SameWord(word, "OR")) {
        kind = TokenKind::kOr;
      } else {
        return Fault(at, "unknown word ." + std::string(word) + ".");
      }
      tokens->push_back({kind, at, text.substr(i, end + 1 - i)});
      i = end + 1;
      continue;
    }
    TokenKind kind;
    size_t length = 1;
    const char next = i + 1 < n ? text[i + 1] : '\0';
    switch (c) {
      case '!': kind = TokenKind::kNot; break;
      case '$': kind = TokenKind::kContains; break;
      case '=': kind = TokenKind::kEqual; break;
      case '(': kind = TokenKind::kLeftParen; break;
      case ')': kind = TokenKind::kRightParen; break;
      case ',': kind = TokenKind::kComma; break;
      case '<':
        if (next == '=') {
          kind = TokenKind::kLessEqual;
          length = 2;
        } else if (next == '>') {
          kind = TokenKind::kNotEqual;
          length = 2;
        } else {
          kind = TokenKind::kLess;
        }
        break;
      case '>':
        if (next == '=') {
          kind = TokenKind::kGreaterEqual;
          length = 2;
        } else {
          kind = TokenKind::kGreater;
        }
        break;
      default:
        return Fault(at, "unexpected character");
    }
    tokens->push_back({kind, at, text.substr(i, length)});
    i += length;
  }
  tokens->push_back({TokenKind::kEnd, static_cast<int>(n), {}});
  return {};
}

}  // namespace rostelle::expr
