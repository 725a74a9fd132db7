// The compiled form of a condition: a small tree of instructions with field names resolved to
// byte offsets and constants folded. Built by the compiler, walked by the evaluator; it holds no
// pointers, so it can be copied and moved freely.
#ifndef ROSTELLE_EXPR_EXPR_PROGRAM_H_
#define ROSTELLE_EXPR_EXPR_PROGRAM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/expr_parser.h"
#include "tables/date.h"

namespace rostelle::expr {

// Supplies the text of memo field `position` (1-based) of the record being evaluated; `stored` is
// the field's bytes in the record (the memo block reference). The view must stay valid until the
// evaluation returns. The evaluator may ask more than once per record.
using MemoReader = std::function<std::string_view(int position, std::string_view stored)>;

enum class Op : std::uint8_t {
  // Logical results.
  kConstLogical,    // logical
  kDeleted,         // the record's deleted flag
  kLogicalField,    // offset
  kNot,             // first
  kAnd,             // operands[first .. first + count)
  kOr,              // operands[first .. first + count)
  kEmptyText,       // first: a text instruction
  kEmptyDate,       // first: a date instruction
  kEmptyLogical,    // first: a logical instruction
  kCompareText,     // compare, first, second: text instructions
  kContains,        // first occurs in second
  kCompareDate,     // compare, first, second: date instructions
  kCompareLogical,  // compare (= or <>), first, second: logical instructions
  // Text results.
  kCharField,   // offset, width
  kMemoField,   // position, offset, width
  kConstText,   // text_begin, text_size in the pool
  kUpper,       // first: a text instruction
  // Date results.
  kDateField,   // offset
  kConstDate,   // date
};

struct Instr {
  Op op = Op::kConstLogical;
  CompareOp compare = CompareOp::kEqual;
  bool logical = false;
  int first = -1;
  int second = -1;
  int count = 0;
  int offset = 0;
  int width = 0;
  int position = 0;
  int text_begin = 0;
  int text_size = 0;
  Date date;
};

struct Program {
  std::vector<Instr> code;
  std::vector<int> operands;  // operand lists of kAnd and kOr
  std::string pool;           // the bytes of every constant text
  int root = -1;
  int record_length = 1;      // records shorter than this never match
  bool uses_memo = false;
};

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_PROGRAM_H_
