// The table view's column list, kept in the settings file per table kind (section "ZUD" for an
// Address Book, "GEN" for a Generic table): "Table Columns" holds the count, "Table Column n" the
// field name of column n. Without a saved list every field of the table is a column.
#ifndef ROSTELLE_TABLEVIEW_TABLE_COLUMNS_H_
#define ROSTELLE_TABLEVIEW_TABLE_COLUMNS_H_

#include <string>
#include <vector>

#include "tables/field.h"
#include "tableview/grid.h"

namespace rostelle {

// Fills `layout`'s columns from the saved list of `kind` over the table's `fields` (a saved name
// the table lacks is left out) and makes the first one current; `all_fields` gets every field
// name of the table, in its order.
void ReadColumns(int kind, const FieldList& fields, grid::Layout* layout,
                 std::vector<std::string>* all_fields);

// Saves `layout`'s columns as the list of `kind`.
void WriteColumns(int kind, const grid::Layout& layout);

}  // namespace rostelle

#endif  // ROSTELLE_TABLEVIEW_TABLE_COLUMNS_H_
