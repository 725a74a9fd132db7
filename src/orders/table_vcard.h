// Copying a table's visible records to a vCard file: one card per record, in the active order,
// UTF-8 with CR LF, written through a temporary file renamed into place (orders/export_file.h).
// Failures go to RaiseError.
#ifndef ROSTELLE_ORDERS_TABLE_VCARD_H_
#define ROSTELLE_ORDERS_TABLE_VCARD_H_

#include <array>
#include <cstdint>
#include <string>

#include "tables/table.h"
#include "vcard/vcard_contact.h"

namespace rostelle {

struct VcardExportOptions {
  VcardVersion version = VcardVersion::k30;
  std::array<std::string, 3> sublists;  // the names written as CATEGORIES for LIST1..3
  std::string rev;                      // the REV of every card; empty: now, in UTC
};

// Writes every visible record of `source` (an Address Book table; any other table gives its
// first character field as the name and the others in the note). *written (optional) gets the
// number of cards.
bool CopyToVcard(Table& source, const std::string& path, const VcardExportOptions& options,
                 uint64_t* written = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_TABLE_VCARD_H_
