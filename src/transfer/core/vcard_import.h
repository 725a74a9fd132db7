// vCard files as an import source: the cards read into a temporary table of the vCard fields
// (vcard/vcard_contact.h: N_GIVEN, ADR_CITY, TEL_CELL, NOTE ...), each value converted from
// UTF-8 into code page 437 with nearest letters noted, then imported through joins like any
// other table. Cards the reader refuses are listed; the import of the others is the user's
// choice. Pure: messages are returned, never shown.
#ifndef ROSTELLE_TRANSFER_CORE_VCARD_IMPORT_H_
#define ROSTELLE_TRANSFER_CORE_VCARD_IMPORT_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/field.h"
#include "transfer/core/field_match.h"
#include "transfer/core/temporary_table.h"
#include "vcard/vcard_reader.h"

namespace rostelle {

// The temporary table's fields, in the order the match dialog shows them.
FieldList VcardSourceFields();
// The joins an import starts from: each vCard field to the field of a table of `kind`
// (Address Book or Generic) it stands for.
ImportJoins VcardDefaultJoins(int kind);

struct VcardImportReport {
  std::vector<VcardRefusal> refused;      // cards that could not be read, in file order
  int64_t cards = 0;                       // cards read into the temporary table
  int64_t values_lacking = 0;              // values holding characters 437 lacks
  std::vector<int64_t> records_lacking;    // their temporary records, ascending
  std::string first_character;             // the first such character (UTF-8)
  std::string first;                       // "\"ø\" in N_FAMILY of card 4"
};

// "card 2 (line 5): ...", one line per refused card.
std::vector<std::string> RefusalLines(const VcardImportReport& report);

// Reads every card of `path` into a new temporary table in `dir`. `sublists` are the names of
// the target's sublists (CATEGORIES naming one set its flag). False with *problem when the file
// cannot be read or is no vCard file, or after a raised failure; the table is then removed.
// Cards that cannot be read do not stop the reading: they are in report->refused.
bool BuildVcardTable(const std::string& path, const std::array<std::string, 3>& sublists,
                     const std::string& dir, TemporaryTable* table, VcardImportReport* report,
                     std::string* problem);

// BuildVcardTable, then what the user settles: refused cards (settings.accept_partial, asked
// with their lines; without it, or when it answers false, nothing is imported) and characters
// 437 lacks (ChooseUnrepresentable). *used gets `settings` with what the matched import of the
// table needs. False with *problem, the table removed.
bool BuildVcardImport(const std::string& path, const std::string& dir,
                      const ImportSettings& settings, TemporaryTable* table,
                      VcardImportReport* report, ImportSettings* used, std::string* problem);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_VCARD_IMPORT_H_
