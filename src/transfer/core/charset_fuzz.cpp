// Feeds arbitrary bytes to character-set detection and to the conversion into code page 437
// from the set found and from a fixed few, with and without nearest letters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transfer/core/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const rostelle::CharsetGuess guess = rostelle::DetectCharset(text);
  if (guess.bom_bytes > text.size() || guess.charset.empty()) std::abort();
  std::string out;
  for (const char* set : {guess.charset.c_str(), "UTF-8", "windows-1252", "IBM850", "Shift_JIS"}) {
    rostelle::OemConverter converter;
    if (!converter.Open(set)) continue;
    for (bool nearest : {false, true}) {
      const auto result = converter.Convert(text, nearest, &out);
      if (result == rostelle::OemConverter::Result::kExact &&
          !converter.first_lacking().empty()) {
        std::abort();
      }
    }
  }
  rostelle::NearestAscii(text);
  rostelle::ConvertToUtf8(text, "UTF-16LE", &out);
  return 0;
}
