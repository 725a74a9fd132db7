// Compilation entry point and the error record of a faulty condition.
#include "expr/filter.h"

#include "expr/expr_compile.h"
#include "expr/expr_eval.h"
#include "expr/expr_parser.h"

namespace rostelle::expr {

bool Filter::Matches(std::string_view record, const MemoReader& memo) const {
  return Evaluate(program_, record, &memo);
}

CompileResult Compile(std::string_view text, const RecordFormat& format, DateFormat date_format,
                      int this_year) {
  CompileResult result;
  ParseResult parsed = Parse(text);
  if (!parsed.error.ok()) {
    result.error = std::move(parsed.error);
    return result;
  }
  Filter filter;
  result.error = CompileTree(*parsed.root, format, date_format, this_year, &filter.program_);
  if (!result.error.ok()) return result;
  filter.text_ = std::string(text);
  result.filter = std::move(filter);
  return result;
}

ErrorRecord ToErrorRecord(const ExprError& error, std::string_view text) {
  ErrorRecord record;
  record.sub_system = "BASE";
  record.operation = "condition";
  record.args.emplace_back(std::string(text));
  record.description = error.message;
  record.sub_code = error.offset + 1;  // the 1-based character position of the fault
  switch (error.kind) {
    case ExprErrorKind::kUnknownField: record.gen_code = kEgNoVar; break;
    case ExprErrorKind::kUnknownFunction: record.gen_code = kEgNoFunc; break;
    case ExprErrorKind::kTypeMismatch: record.gen_code = kEgDataType; break;
    case ExprErrorKind::kBadArgument: record.gen_code = kEgArg; break;
    case ExprErrorKind::kTooComplex: record.gen_code = kEgComplexity; break;
    default: record.gen_code = kEgSyntax; break;
  }
  return record;
}

}  // namespace rostelle::expr
