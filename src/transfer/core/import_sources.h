// The import sources and the temporary tables they are read into: the six source types, the
// DOS list file (a comma-delimited file of 27 values per record with a trailer holding the
// record count), the text, Cardfile and DOS-list temporary tables, and the whole import of one
// source file as the command line runs it. Pure: messages are returned, never shown.
//
// DOS list trailer: the last 137 bytes of the file, with every CR LF pair removed and every pair
// of 0xFF bytes taken as a line end, hold after their last line end the record count as up to
// five characters of decimal text (leading blanks skipped). A file without such a line end is
// not a DOS list.
#ifndef ROSTELLE_TRANSFER_CORE_IMPORT_SOURCES_H_
#define ROSTELLE_TRANSFER_CORE_IMPORT_SOURCES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_format.h"
#include "tables/field.h"
#include "tables/table.h"
#include "transfer/core/cardfile.h"
#include "transfer/core/field_match.h"
#include "transfer/core/temporary_table.h"
#include "transfer/core/text_import.h"

namespace rostelle {

// The source types, with the type texts the commands pass: "ABXGEN", "DBF", "CSV", "SDF",
// "WCRD", "QKL", "VCF".
enum class ImportType {
  kSameKind, kDbase, kDelimited, kFixedLength, kCardfile, kDosList, kVcard
};
bool ImportTypeFromText(std::string_view text, ImportType* type);

constexpr size_t kDosListTrailerBytes = 137;
// The DOS list's 27 fields (the temporary table's layout).
FieldList DosListFields();
// The record count of a DOS list from its last bytes; false when there is no trailer marker.
bool DosListTrailerCount(std::string_view tail, int64_t* count);
// Reads the last kDosListTrailerBytes of the file and its count. False with *problem when the
// file cannot be read or has no trailer marker.
bool ReadDosListTrailer(const std::string& path, int64_t* count, std::string* problem);

// Reads a whole Cardfile, its cards' text converted to code page 437 (CardsToOem). False with
// *problem (and *status) when it cannot be read or its cards are unreadable, and with *problem
// alone (*status kRead) when a card holds a character code page 437 lacks.
bool ReadCardfileFile(const std::string& path, std::vector<Card>* cards, CardfileStatus* status,
                      std::string* problem);

// Cardfile keeps its text in the Windows character set (code page 1252); the tables keep code
// page 437. Converts every card's title and text; false, with *problem naming the card and the
// character, when a card holds one that code page 437 lacks.
inline constexpr int kCardfileCodePage = 1252;
bool CardsToOem(std::vector<Card>* cards, std::string* problem);

// Creates a temporary table of `fields` in `dir` and appends every line of the text file to it
// (TextFilePath(path)). False with *problem (the reader's refusal) or after a raised failure;
// the table is then removed.
// With `layout`, the file is read as the layout says (its set converted into code page 437
// with nearest letters, line breaks in quoted values kept, a heading row left out) and *report
// gets what the reading found; without, byte for byte as the text formats describe.
bool BuildTextTable(const std::string& path, TextKind kind, const FieldList& fields,
                    const std::string& dir, TemporaryTable* table, std::string* problem,
                    const TextLayout* layout = nullptr, TextImportReport* report = nullptr);

// The text imports' reading: the file read into a temporary table by `layout`, then the values
// holding characters code page 437 lacks settled by ChooseUnrepresentable (refused or
// cancelled: the table is removed, false with *problem). *used gets `settings` with what the
// matched import of the table needs (the records to leave out, the report).
bool BuildTextImport(const std::string& path, TextKind kind, const FieldList& fields,
                     const TextLayout& layout, const std::string& dir,
                     const ImportSettings& settings, TemporaryTable* table,
                     TextImportReport* report, ImportSettings* used, std::string* problem);
// The same for the cards of a Cardfile.
bool BuildCardfileTable(const std::vector<Card>& cards, const std::string& dir,
                        TemporaryTable* table);

// Appends the records of a same-kind table (fields by name, memo texts, deleted flags) to
// `target`; a source whose text is not in code page 437 goes through the matched import with
// Match All as an exact copy instead, so that its text is converted and nothing else changes. False with *problem or after a raised failure.
bool ImportSameKind(const std::string& source_path, Table& target,
                    const ImportSettings& settings, ImportOutcome* outcome);

// One import as the command line runs it: the source read into a temporary table where its
// type needs one (a delimited or fixed-length file by the layout FindTextLayout finds) (in the
// target's directory, removed on every way out), then imported through `joins` (empty: Match All
// against the target; refused when that finds no pair; with settings.joins_name_fields a join
// naming a field that is not there is refused by that name), or appended directly for
// kSameKind. For
// kFixedLength, `fixed_widths` gives the fields' widths. False with outcome->problem.
bool ImportFile(ImportType type, const std::string& source_path, Table& target,
                const ImportJoins& joins, const std::vector<int>& fixed_widths,
                const ImportSettings& settings, ImportOutcome* outcome);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_IMPORT_SOURCES_H_
