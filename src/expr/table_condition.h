// TableCondition: the selection condition of one table, its text compiled into the table's
// record filter.
#ifndef ROSTELLE_EXPR_TABLE_CONDITION_H_
#define ROSTELLE_EXPR_TABLE_CONDITION_H_

#include <string>
#include <string_view>

#include "tables/date.h"
#include "tables/table.h"

namespace rostelle {

// The selection condition of one table: its text and the filter compiled from it.
class TableCondition {
 public:
  // Compiles `text` against the table's fields (ctod() in `date_format`) and makes it the
  // table's filter; the empty text clears it. A text that does not compile is an error record
  // (its sub_code the 1-based position of the fault) and leaves the condition as it was.
  bool Set(Table& table, std::string_view text, DateFormat date_format);
  void Clear(Table& table);
  // The empty text when there is no condition.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace rostelle

#endif  // ROSTELLE_EXPR_TABLE_CONDITION_H_
