// Comparison of names without regard to the case of the letters a to z: field names, settings
// sections and keys, companion file names. Other bytes compare exactly. Also the trimming of
// blanks and line ends around a text.
#ifndef ROSTELLE_BASE_ASCII_H_
#define ROSTELLE_BASE_ASCII_H_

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

// `text` without the characters of `chars` (blanks, tabs and line ends unless told) at either
// end. The result points into `text`, also when empty, so offsets can be taken from it.
inline std::string_view TrimAscii(std::string_view text, std::string_view chars = " \t\r\n") {
  size_t first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

}  // namespace rostelle

#endif  // ROSTELLE_BASE_ASCII_H_
