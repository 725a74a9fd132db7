// Feeds arbitrary bytes to the Cardfile reader and the line cutting: no crash, no read past the
// end, and every card read gives a record of the temporary table's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer/core/cardfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const rostelle::RecordFormat format(rostelle::CardfileFields());
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<rostelle::Card> cards;
  if (rostelle::ReadCardfile(bytes, &cards) != rostelle::CardfileStatus::kRead) {
    if (!cards.empty()) std::abort();
    return 0;
  }
  for (const rostelle::Card& card : cards) {
    if (rostelle::CardfileRecord(format, card).size() !=
        static_cast<size_t>(format.record_length())) {
      std::abort();
    }
    for (const std::string& line : rostelle::CardLines(card.text)) {
      if (line.size() > 40) std::abort();
    }
  }
  return 0;
}
