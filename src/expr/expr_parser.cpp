// Recursive-descent parser of the condition language.
#include "expr/expr_parser.h"

#include <string>

#include "expr/expr_lexer.h"

namespace rostelle::expr {
namespace {

// Numbers beyond this are refused (chr() takes 0 to 255, nothing else takes numbers).
constexpr long kMaxNumber = 99999;

class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

  std::unique_ptr<Node> ParseAll() {
    std::unique_ptr<Node> root = ParseOr();
    if (root && Peek().kind != TokenKind::kEnd) {
      return Fail(Peek().offset, Peek().kind == TokenKind::kRightParen ? "unmatched \")\""
                                                                       : "expected .AND. or .OR.");
    }
    return root;
  }

  ExprError& error() { return error_; }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  const Token& Take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

  std::unique_ptr<Node> Fail(int offset, std::string message,
                             ExprErrorKind kind = ExprErrorKind::kSyntax) {
    if (error_.ok()) error_ = ExprError{kind, offset, std::move(message)};
    return nullptr;
  }

  // .AND. and .OR. chains become one node with all operands, so long chains stay shallow.
  std::unique_ptr<Node> ParseChain(NodeKind kind, TokenKind connective) {
    std::unique_ptr<Node> first =
        kind == NodeKind::kOr ? ParseChain(NodeKind::kAnd, TokenKind::kAnd) : ParseUnary();
    if (!first || Peek().kind != connective) return first;
    auto chain = std::make_unique<Node>();
    chain->kind = kind;
    chain->offset = first->offset;
    chain->children.push_back(std::move(first));
    while (Peek().kind == connective) {
      Take();
      std::unique_ptr<Node> next =
          kind == NodeKind::kOr ? ParseChain(NodeKind::kAnd, TokenKind::kAnd) : ParseUnary();
      if (!next) return nullptr;
      chain->children.push_back(std::move(next));
    }
    return chain;
  }

  std::unique_ptr<Node> ParseOr() { return ParseChain(NodeKind::kOr, TokenKind::kOr); }

  std::unique_ptr<Node> ParseUnary() {
    if (Peek().kind != TokenKind::kNot) return ParseCompare();
    const Token& bang = Take();
    if (++depth_ > kMaxNesting) return Fail(bang.offset, "too deeply nested", ExprErrorKind::kTooComplex);
    std::unique_ptr<Node> operand = ParseUnary();
    --depth_;
    if (!operand) return nullptr;
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::kNot;
    node->offset = bang.offset;
    node->children.push_back(std::move(operand));
    return node;
  }

  static bool IsCompareOp(TokenKind kind, CompareOp* op) {
    switch (kind) {
      case TokenKind::kEqual: *op = CompareOp::kEqual; return true;
      case TokenKind::kNotEqual: *op = CompareOp::kNotEqual; return true;
      case TokenKind::kLess: *op = CompareOp::kLess; return true;
      case TokenKind::kLessEqual: *op = CompareOp::kLessEqual; return true;
      case TokenKind::kGreater: *op = CompareOp::kGreater; return true;
      case TokenKind::kGreaterEqual: *op = CompareOp::kGreaterEqual; return true;
      case TokenKind::kContains: *op = CompareOp::kContains; return true;
      default: return false;
    }
  }

  std::unique_ptr<Node> ParseCompare() {
    std::unique_ptr<Node> left = ParseOperand();
    CompareOp op;
    if (!left || !IsCompareOp(Peek().kind, &op)) return left;
    const Token& symbol = Take();
    std::unique_ptr<Node> right = ParseOperand();
    if (!right) return nullptr;
    CompareOp again;
    if (IsCompareOp(Peek().kind, &again)) {
      return Fail(Peek().offset, "comparisons cannot be chained");
    }
    auto node = std::make_unique<Node>();
    node->kind = NodeKind::kCompare;
    node->offset = symbol.offset;
    node->op = op;
    node->children.push_back(std::move(left));
    node->children.push_back(std::move(right));
    return node;
  }

  std::unique_ptr<Node> ParseOperand() {
    const Token& token = Take();
    auto node = std::make_unique<Node>();
    node->offset = token.offset;
    node->text = token.text;
    switch (token.kind) {
      case TokenKind::kString:
        node->kind = NodeKind::kString;
        return node;
      case TokenKind::kNumber:
        if (token.text.size() > 5 || std::stol(std::string(token.text)) > kMaxNumber) {
          return Fail(token.offset, "number too large", ExprErrorKind::kBadArgument);
        }
        node->kind = NodeKind::kNumber;
        node->number = std::stol(std::string(token.text));
        return node;
      case TokenKind::kTrue:
      case TokenKind::kFalse:
        node->kind = NodeKind::kLogical;
        node->logical = token.kind == TokenKind::kTrue;
        return node;
      case TokenKind::kLeftParen: {
        if (++depth_ > kMaxNesting) {
          return Fail(token.offset, "too deeply nested", ExprErrorKind::kTooComplex);
        }
        std::unique_ptr<Node> inner = ParseOr();
        --depth_;
        if (!inner) return nullptr;
        if (Peek().kind != TokenKind::kRightParen) return Fail(Peek().offset, "expected \")\"");
        Take();
        return inner;
      }
      case TokenKind::kIdentifier:
        if (Peek().kind != TokenKind::kLeftParen) {
          node->kind = NodeKind::kField;
          return node;
        }
        return ParseCallArguments(std::move(node));
      case TokenKind::kEnd:
        return Fail(token.offset, "condition ends too early");
      default:
        return Fail(token.offset, "expected a field, a literal or a function");
    }
  }

  std::unique_ptr<Node> ParseCallArguments(std::unique_ptr<Node> call) {
    call->kind = NodeKind::kCall;
    const Token& open = Take();
    if (++depth_ > kMaxNesting) return Fail(open.offset, "too deeply nested", ExprErrorKind::kTooComplex);
    if (Peek().kind != TokenKind::kRightParen) {
      while (true) {
        std::unique_ptr<Node> argument = ParseOr();
        if (!argument) return nullptr;
        call->children.push_back(std::move(argument));
        if (Peek().kind != TokenKind::kComma) break;
        Take();
      }
    }
    --depth_;
    if (Peek().kind != TokenKind::kRightParen) return Fail(Peek().offset, "expected \")\"");
    Take();
    return call;
  }

  const std::vector<Token>& tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
  ExprError error_;
};

}  // namespace

ParseResult Parse(std::string_view text) {
  ParseResult result;
  std::vector<Token> tokens;
  result.error = Tokenize(text, &tokens);
  if (!result.error.ok()) return result;
  Parser parser(tokens);
  result.root = parser.ParseAll();
  if (!parser.error().ok()) {
    result.error = std::move(parser.error());
    result.root.reset();
  }
  return result;
}

}  // namespace rostelle::expr
