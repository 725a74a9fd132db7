// Fuzz target: any bytes as a vCard file, read card by card into contacts and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vcard/vcard_contact.h"
#include "vcard/vcard_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rostelle;
  VcardReader reader;
  reader.OpenText(std::string(reinterpret_cast<const char*>(data), size));
  VcardCard card;
  VcardRefusal refusal;
  const std::array<std::string, 3> sublists = {"A", "B", "C"};
  for (int guard = 0; guard < 10000; ++guard) {
    VcardReader::Next next = reader.Read(&card, &refusal);
    if (next == VcardReader::Next::kEnd) break;
    if (next != VcardReader::Next::kCard) continue;
    VcardContact contact = ContactOfCard(card, sublists);
    VcardRecord record;
    record.first = contact[VcardField::kGiven];
    record.last = contact[VcardField::kFamily];
    record.memo = contact[VcardField::kNote];
    std::string out;
    AppendCard(record, VcardVersion::k40, UidOfRecord(record, "t"), "20270101T000000Z",
               sublists, &out);
  }
  return 0;
}
