// Comparison of names without regard to the case of the letters a to z: field names, settings
// sections and keys, companion file names. Other bytes compare exactly. Also the trimming of
// blanks and line ends around a text, and of the padding blanks after a field's text.
#ifndef ROSTELLE_BASE_ASCII_H_
#define ROSTELLE_BASE_ASCII_H_

#include <bit>
#include <cstdint>
#include <cstring>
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

// The length of `bytes` without its trailing blanks, eight bytes at a time (a field is mostly
// padding): in a word loaded from the end, the last non-blank byte is the highest differing
// byte (lowest when big-endian).
inline size_t LengthWithoutTrailingBlanks(std::string_view bytes) {
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  size_t n = bytes.size();
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + n - 8, 8);
    const uint64_t differs = word ^ kBlanks;
    if (differs != 0) {
      const int blanks = std::endian::native == std::endian::little ? std::countl_zero(differs)
                                                                    : std::countr_zero(differs);
      return n - static_cast<size_t>(blanks / 8);
    }
    n -= 8;
  }
  while (n > 0 && bytes[n - 1] == ' ') --n;
  return n;
}

}  // namespace rostelle

#endif  // ROSTELLE_BASE_ASCII_H_
