// The record text: the current record as lines of plain text, each ended by CR LF, in the
// character set the table stores. The clipboard's Copy offers it and Find searches it.
#ifndef ROSTELLE_TABLES_RECORD_TEXT_H_
#define ROSTELLE_TABLES_RECORD_TEXT_H_

#include <string>

#include "tables/date.h"

namespace rostelle {

class Table;

// The record text of `table`'s current record, laid out for table kind 0 (Address Book: the
// name line, the mailing name, title and company when not empty, the address lines, the town
// line, country, phones and user fields, memo, date) or 1 (Generic: six lines, memo, date).
// Character fields lose their trailing blanks; the date is shown in `format`.
std::string XREC2STR(Table& table, int kind, DateFormat format);
// The same into *text (replacing what it held), so a walk over many records reuses one buffer.
void BuildRecordText(Table& table, int kind, DateFormat format, std::string* text);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_RECORD_TEXT_H_
