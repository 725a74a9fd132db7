// Copying a table's visible records to the two text formats and appending records read from
// them (the formats are described in formats/text_format.h). Memo fields are never
// written or read. Failures go to RaiseError.
#ifndef ROSTELLE_ORDERS_TABLE_TEXT_H_
#define ROSTELLE_ORDERS_TABLE_TEXT_H_

#include <cstdint>
#include <string>

#include "formats/text_format.h"
#include "tables/table.h"

namespace rostelle {

// Writes every visible record of `source`, in its active order, to TextFilePath(path). The
// file is written under a temporary name beside it ("E$hhmmss.tmp", created exclusively, never
// through a link, with the source table's permission bits), synced and renamed over it when
// complete; the temporary file is removed on every way out but a kill. With `for_others` the
// delimited text is written as other programs read it (UTF-8, no end-of-file byte, with
// `headings` a first line of field names); otherwise byte for byte as DOS programs read it.
struct TextExportOptions {
  bool for_others = false;
  bool headings = false;
};
bool CopyToText(Table& source, const std::string& path, TextKind kind,
                TextExportOptions options = {});

// Appends one record to `target` per line of TextFilePath(path), read in the layout of
// `target`. Nothing is appended when the file cannot be read. *appended gets the count. The
// appended records are committed to disk at the end.
bool AppendFromText(Table& target, const std::string& path, TextKind kind,
                    uint64_t* appended = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_TEXT_H_
