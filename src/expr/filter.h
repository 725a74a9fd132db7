// The public face of the condition language used by Select Records and Find: compile a condition
// text once against a record format, then test stored records with it. A Filter is a plain value
// (copyable, no references into the text or the format) and is safe to share between readers.
#ifndef ROSTELLE_EXPR_FILTER_H_
#define ROSTELLE_EXPR_FILTER_H_

#include <optional>
#include <string>
#include <string_view>

#include "expr/expr_error.h"
#include "expr/expr_program.h"
#include "tables/date.h"
#include "tables/error.h"
#include "tables/field.h"

namespace rostelle::expr {

struct CompileResult;

class Filter {
 public:
  // Whether `record` (the deleted flag and the fields, as stored) satisfies the condition. A
  // record shorter than the format's record length never does. `memo` is asked for memo text
  // only by conditions on memo fields (uses_memo()); without it memo text reads as empty.
  bool Matches(std::string_view record, const MemoReader& memo = {}) const;

  const std::string& text() const { return text_; }
  bool uses_memo() const { return program_.uses_memo; }
  // The compiled form, for tests over many records at once (expr_scan.h).
  const Program& program() const { return program_; }

 private:
  friend CompileResult Compile(std::string_view text, const RecordFormat& format,
                               DateFormat date_format, int this_year);
  Program program_;
  std::string text_;
};

struct CompileResult {
  std::optional<Filter> filter;  // set exactly when error.ok()
  ExprError error;

  bool ok() const { return filter.has_value(); }
};

// Compiles `text` for records of `format`; ctod() literals are read in `date_format`, two-digit
// years placed around `this_year` (0: the current year). Never throws for any text.
CompileResult Compile(std::string_view text, const RecordFormat& format, DateFormat date_format,
                      int this_year = 0);

// The error record for a condition that does not compile, for the run-time error handler:
// generic code EG_SYNTAX, EG_NOVAR, EG_NOFUNC, EG_DATATYPE or EG_ARG, the text as argument.
ErrorRecord ToErrorRecord(const ExprError& error, std::string_view text);

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_FILTER_H_
