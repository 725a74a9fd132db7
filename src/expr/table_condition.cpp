// Compiling a condition text into a table's filter.
#include "expr/table_condition.h"

#include <utility>

#include "expr/filter.h"
#include "expr/table_filter.h"

namespace rostelle {

bool TableCondition::Set(Table& table, std::string_view text, DateFormat date_format) {
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    Clear(table);
    return true;
  }
  expr::CompileResult result = expr::Compile(text, table.format(), date_format);
  if (!result.ok()) {
    RaiseError(expr::ToErrorRecord(result.error, text));
    return false;
  }
  table.SetFilter(expr::MakeRecordFilter(std::move(*result.filter), table.file()));
  text_ = std::string(text);
  return true;
}

void TableCondition::Clear(Table& table) {
  table.SetFilter(nullptr);
  text_.clear();
}

}  // namespace rostelle
