// Feeds arbitrary bytes to the DOS list trailer reader and the conversion of foreign code
// pages: no crash, and a conversion never writes more bytes than it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transfer/core/code_pages.h"
#include "transfer/core/import_sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  int64_t count = 0;
  rostelle::DosListTrailerCount(bytes, &count);
  if (count < 0 || count > 99999) std::abort();
  const int page = rostelle::CodePageOfDriver(data[0]);
  std::string out;
  const size_t lacking = rostelle::ConvertToOem(bytes, page == 0 ? 437 : page, &out);
  if (out.size() > bytes.size() || (lacking != std::string_view::npos && lacking != out.size())) {
    std::abort();
  }
  rostelle::FirstCharacterOemLacks(bytes);
  return 0;
}
