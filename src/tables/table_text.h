// Copying a table's visible records to the two text formats and appending records read from
// them (the formats are described in transfer/formats/text_format.h). Memo fields are never
// written or read. Failures go to RaiseError.
#ifndef ROSTELLE_TABLES_TABLE_TEXT_H_
#define ROSTELLE_TABLES_TABLE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/table.h"
#include "transfer/formats/text_format.h"

namespace rostelle {

// Writes every visible record of `source`, in its active order, to TextFilePath(path). The
// file is written under a temporary name beside it ("E$hhmmss.tmp", created exclusively, never
// through a link, with the source table's permission bits), synced and renamed over it when
// complete; the temporary file is removed on every way out but a kill.
bool CopyToText(Table& source, const std::string& path, TextKind kind);

// Appends one record to `target` per line of TextFilePath(path), read in the layout of
// `target`. The file is read whole (its records held in memory) before the first append, so
// that nothing is appended when it cannot be read or the reader refuses it. *appended gets the
// count. The appended records are committed to disk at the end.
bool AppendFromText(Table& target, const std::string& path, TextKind kind,
                    uint64_t* appended = nullptr);

// Reads TextFilePath(path) whole in the layout of `target` into *records, its records back to
// back as a RecordSink receives them. False (after RaiseError) when it cannot be read or the
// reader refuses it.
bool ReadTextRecords(const Table& target, const std::string& path, TextKind kind,
                     std::string* records);
// Appends the records of `records` (as ReadTextRecords gives them) to `target`; *appended gets
// the count. The appended records are committed to disk at the end.
bool AppendRecords(Table& target, std::string_view records, uint64_t* appended = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_TABLE_TEXT_H_
