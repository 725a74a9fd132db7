// Tree-walking evaluator of compiled conditions.
#include "expr/expr_eval.h"

#include "expr/expr_text.h"

namespace rostelle::expr {
namespace {

bool Decide(CompareOp op, int order) {
  switch (op) {
    case CompareOp::kEqual: return order == 0;
    case CompareOp::kNotEqual: return order != 0;
    case CompareOp::kLess: return order < 0;
    case CompareOp::kLessEqual: return order <= 0;
    case CompareOp::kGreater: return order > 0;
    case CompareOp::kGreaterEqual: return order >= 0;
    case CompareOp::kContains: return false;  // never a plain comparison
  }
  return false;
}

// Stored logicals: T, t, Y, y are true; F, f, N, n, blank, "?" and anything else false.
bool StoredLogical(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

class Evaluator {
 public:
  Evaluator(const Program& program, std::string_view record, const MemoReader* memo)
      : program_(program), record_(record), memo_(memo) {}

  bool Logical(int index) const {
    const Instr& in = program_.code[index];
    switch (in.op) {
      case Op::kConstLogical: return in.logical;
      case Op::kDeleted: return record_[0] == '*';
      case Op::kLogicalField: return StoredLogical(record_[in.offset]);
      case Op::kNot: return !Logical(in.first);
      case Op::kAnd:
        for (int k = 0; k < in.count; ++k) {
          if (!Logical(program_.operands[in.first + k])) return false;
        }
        return true;
      case Op::kOr:
        for (int k = 0; k < in.count; ++k) {
          if (Logical(program_.operands[in.first + k])) return true;
        }
        return false;
      case Op::kEmptyText: return IsBlank(Text(in.first).bytes);
      case Op::kEmptyDate: return DateOf(in.first).empty();
      case Op::kEmptyLogical: return !Logical(in.first);
      case Op::kCompareText:
        return Decide(in.compare, ComparePrefix(Text(in.first), Text(in.second)));
      case Op::kContains: return Contains(Text(in.first), Text(in.second));
      case Op::kCompareDate: {
        const auto order = DateOf(in.first) <=> DateOf(in.second);
        return Decide(in.compare, order < 0 ? -1 : order > 0 ? 1 : 0);
      }
      case Op::kCompareLogical:
        return Decide(in.compare, Logical(in.first) == Logical(in.second) ? 0 : 1);
      default: return false;  // the compiler never puts another kind here
    }
  }

 private:
  TextRef Text(int index) const {
    const Instr& in = program_.code[index];
    switch (in.op) {
      case Op::kCharField: return TextRef{record_.substr(in.offset, in.width), false};
      case Op::kMemoField:
        if (memo_ == nullptr || !*memo_) return TextRef{};
        return TextRef{(*memo_)(in.position, record_.substr(in.offset, in.width)), false};
      case Op::kConstText:
        return TextRef{std::string_view(program_.pool).substr(in.text_begin, in.text_size), false};
      case Op::kUpper: {
        TextRef inner = Text(in.first);
        inner.upper = true;
        return inner;
      }
      default: return TextRef{};
    }
  }

  Date DateOf(int index) const {
    const Instr& in = program_.code[index];
    if (in.op == Op::kConstDate) return in.date;
    if (in.op == Op::kDateField) return DateFromStored(record_.substr(in.offset, in.width));
    return Date{};
  }

  const Program& program_;
  std::string_view record_;
  const MemoReader* memo_;
};

}  // namespace

bool Evaluate(const Program& program, std::string_view record, const MemoReader* memo) {
  if (program.root < 0 || record.size() < static_cast<size_t>(program.record_length)) {
    return false;
  }
  return Evaluator(program, record, memo).Logical(program.root);
}

}  // namespace rostelle::expr
