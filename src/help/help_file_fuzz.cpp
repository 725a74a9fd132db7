// Fuzzes the help file reader: any input must parse or fail with a message, and every topic of
// a file that parses must render and answer the lookups.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "help/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rostelle::HelpParseResult result = rostelle::HelpFile::Parse(text);
  if (!result.ok()) {
    if (result.error.message.empty()) __builtin_trap();
    return 0;
  }
  const rostelle::HelpFile& file = result.file;
  for (const rostelle::HelpTopic& topic : file.topics()) {
    file.RenderHtml(topic);
    if (file.FindById(topic.id) != &topic) __builtin_trap();
    for (int context : topic.contexts) {
      if (file.FindByContext(context) != &topic) __builtin_trap();
    }
  }
  file.SearchKeywords(text.substr(0, 3));
  file.BrokenLinks();
  return 0;
}
