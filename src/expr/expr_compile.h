// Turns a parsed condition into a Program for one record format: resolves field names (without
// regard to case), checks the types of every operator and function, folds constants (upper of a
// literal, chr(), ctod() read in the given date format).
#ifndef ROSTELLE_EXPR_EXPR_COMPILE_H_
#define ROSTELLE_EXPR_EXPR_COMPILE_H_

#include "expr/expr_error.h"
#include "expr/expr_parser.h"
#include "expr/expr_program.h"
#include "tables/date.h"
#include "tables/field.h"

namespace rostelle::expr {

// `this_year` fixes the century of two-digit years in ctod() (0: the current year). On error
// *program is left in an unspecified state.
ExprError CompileTree(const Node& root, const RecordFormat& format, DateFormat date_format,
                      int this_year, Program* program);

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_COMPILE_H_
