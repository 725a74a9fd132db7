// Evaluates a compiled condition on one stored record: the deleted-flag byte followed by the
// fields. Works on views of the record and the program's constants; allocates nothing.
#ifndef ROSTELLE_EXPR_EXPR_EVAL_H_
#define ROSTELLE_EXPR_EXPR_EVAL_H_

#include <string_view>

#include "expr/expr_program.h"

namespace rostelle::expr {

// Whether `record` satisfies `program`. A record shorter than program.record_length does not.
// Memo fields read through *memo; without a reader (null or empty) memo text is empty.
bool Evaluate(const Program& program, std::string_view record, const MemoReader* memo);

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_EVAL_H_
