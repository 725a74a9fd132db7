// Joins the condition language to the table layer: a compiled condition becomes the table's
// visibility filter, reading memo text from the table's memo file when the condition needs it.
#ifndef ROSTELLE_EXPR_TABLE_FILTER_H_
#define ROSTELLE_EXPR_TABLE_FILTER_H_

#include "expr/filter.h"
#include "tables/dbf_file.h"
#include "tables/table.h"

namespace rostelle::expr {

// The filter for Table::SetFilter. `file` (the filtered table's file, Table::file()) must outlive
// the returned filter. Each memo field is read at most once per record tested; a bad memo
// reference or a failed read goes to RaiseError and the memo then counts as empty.
RecordFilter MakeRecordFilter(Filter filter, const DbfFile& file);

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_TABLE_FILTER_H_
