// Fuzz target: any bytes as the stored fields of a record (code page 437) or as UTF-8 texts,
// written as a card into a buffer of exactly the room the writer asks for.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcard/vcard_card_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rostelle;
  FuzzedDataProvider input(data, size);
  VcardRecordView r;
  r.set = input.ConsumeBool() ? VcardTextSet::kOem : VcardTextSet::kUtf8;
  const VcardVersion version = input.ConsumeBool() ? VcardVersion::k40 : VcardVersion::k30;
  r.lists = {input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool()};
  const std::array<std::string, 3> sublists = {input.ConsumeRandomLengthString(64),
                                               input.ConsumeRandomLengthString(64),
                                               input.ConsumeRandomLengthString(64)};
  std::vector<std::string> values;
  values.reserve(std::size(kVcardRecordTexts));
  for (auto text : kVcardRecordTexts) {
    values.push_back(values.size() + 1 < std::size(kVcardRecordTexts)
                         ? input.ConsumeRandomLengthString(300)
                         : input.ConsumeRemainingBytesAsString());
    r.*text = values.back();
  }
  VcardCardWriter writer(version, "20270101T000000Z", sublists, "t.dbf");
  const size_t room = writer.MaxCardBytes(r);
  std::unique_ptr<char[]> card(new char[room]);
  char* end = writer.PutCard(r, card.get());
  if (end > card.get() + room) __builtin_trap();
  return 0;
}
