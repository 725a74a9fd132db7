// Comparison of names without regard to the case of the letters a to z: field names, settings
// sections and keys, companion file names. Other bytes compare exactly.
#ifndef ROSTELLE_PLATFORM_ASCII_H_
#define ROSTELLE_PLATFORM_ASCII_H_

#include <string>
#include <string_view>

namespace rostelle {

inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline std::string AsciiUpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace rostelle

#endif  // ROSTELLE_PLATFORM_ASCII_H_
