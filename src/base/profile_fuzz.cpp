// Fuzz target for the settings-file parser and editor and the code page conversions. Input:
// content, section, key and value separated by NUL bytes. Besides not crashing, an edit must
// always read back as written, and a deletion must leave the key missing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/profile.h"

namespace {

std::string_view Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() < 3) {
    size_t nul = input.find('\0', start);
    if (nul == std::string::npos) break;
    parts.push_back(input.substr(start, nul - start));
    start = nul + 1;
  }
  parts.push_back(input.substr(start));
  while (parts.size() < 4) parts.emplace_back("K");
  const std::string& content = parts[0];
  const std::string& section = parts[1];
  const std::string& key = parts[2];
  const std::string& value = parts[3];

  rostelle::FindProfileValue(content, section, key);
  if (auto edited = rostelle::EditProfileContent(content, section, key, &value)) {
    std::string_view expected(value);
    expected = Trim(expected.substr(0, expected.find_first_of("\r\n")));
    expected = expected.substr(0, rostelle::kProfileValueBuffer - 1);
    auto read = rostelle::FindProfileValue(*edited, section, key);
    if (!read || *read != expected) std::abort();
    auto removed = rostelle::EditProfileContent(*edited, section, key, nullptr);
    if (!removed || rostelle::FindProfileValue(*removed, section, key)) std::abort();
  }

  std::string oem = rostelle::Utf8ToOem(input);
  if (rostelle::Utf8ToOem(rostelle::OemToUtf8(oem)) != oem) std::abort();
  for (char c : content) rostelle::OemUpper(c);
  return 0;
}
