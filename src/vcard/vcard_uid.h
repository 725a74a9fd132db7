// The UID a record's card is written with: a UID line its memo holds (from an earlier import),
// else one derived from the table's name and the record's name, company and date, so that the
// same record exports under the same UID as long as those stay as they are. Pure.
#ifndef ROSTELLE_VCARD_VCARD_UID_H_
#define ROSTELLE_VCARD_VCARD_UID_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vcard/vcard_card_text.h"

namespace rostelle {

// Made once for the records of one table.
class VcardUidMaker {
 public:
  explicit VcardUidMaker(std::string_view table_name);

  // The most bytes Put writes for `record`.
  static size_t MaxBytes(const VcardRecordView& record);
  // Writes the UID of `record` at p, in UTF-8; returns the end.
  char* Put(const VcardRecordView& record, char* p) const;

 private:
  // The derived UID's two 64-bit halves (FNV-1a from two seeds) once the table's name is in.
  uint64_t seeded_[2];
};

}  // namespace rostelle

#endif  // ROSTELLE_VCARD_VCARD_UID_H_
