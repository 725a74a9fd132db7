// The card of an Address Book record on export, written straight into an output buffer: each
// value from its bytes in one pass (stripped, in UTF-8, escaped), a line folded where it passes
// 75 octets, CR LF. vcard_contact.h tells which property each field becomes. Pure.
#ifndef ROSTELLE_VCARD_VCARD_CARD_WRITER_H_
#define ROSTELLE_VCARD_VCARD_CARD_WRITER_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "vcard/vcard_card_text.h"
#include "vcard/vcard_uid.h"

namespace rostelle {

enum class VcardVersion { k30, k40 };

// Made once for the records of one table.
class VcardCardWriter {
 public:
  // `rev` is the REV ("20270105T120000Z"), `sublists` the names of the three sublists written
  // as CATEGORIES (UTF-8), `table_name` the table's file name the derived UIDs start from.
  VcardCardWriter(VcardVersion version, std::string_view rev,
                  const std::array<std::string, 3>& sublists, std::string_view table_name);

  // The most bytes the card of `record` takes, its UID (from its memo or derived) included.
  size_t MaxCardBytes(const VcardRecordView& record) const;
  // Writes the card of `record` at p, which has room for MaxCardBytes; returns its end.
  char* PutCard(const VcardRecordView& record, char* p);
  // The same with the UID given (UTF-8); room for MaxCardBytes and the UID's escaped bytes.
  char* PutCard(const VcardRecordView& record, std::string_view uid, char* p);

 private:
  bool v4_;
  std::string rev_;
  std::array<std::string, 3> sublists_;  // stripped
  VcardUidMaker uid_;
  std::string fold_scratch_;  // a long line while it is folded
};

}  // namespace rostelle

#endif  // ROSTELLE_VCARD_VCARD_CARD_WRITER_H_
