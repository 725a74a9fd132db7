// Text operations of the condition language.
#include "select/expr/expr_text.h"

#include <algorithm>

namespace rostelle::expr {
namespace {

struct IdentityTable {
  unsigned char map[256];
  constexpr IdentityTable() : map() {
    for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
  }
};
constexpr IdentityTable kIdentity;

// The byte map that reads `text` as the comparison sees it; a table lookup per byte keeps the
// inner loops free of branches on the upper flag.
inline const unsigned char* MapOf(TextRef text) {
  return text.upper ? kOemUpperTable.data() : kIdentity.map;
}

// Texts up to this length (every character field) are searched through stack buffers.
constexpr size_t kShortText = 256;

inline unsigned char Byte(std::string_view bytes, size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// `text` as the comparison reads it: the bytes themselves, or their upper case copied into
// `buffer` (which holds at least text.bytes.size() bytes).
inline std::string_view Mapped(TextRef text, char* buffer) {
  if (!text.upper) return text.bytes;
  const size_t size = text.bytes.size();
  const char* bytes = text.bytes.data();
  unsigned char high = 0;
  for (size_t i = 0; i < size; ++i) high |= static_cast<unsigned char>(bytes[i]);
  if (high < 0x80) {
    // Plain ASCII, the usual case: arithmetic the compiler turns into vector code.
    for (size_t i = 0; i < size; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      buffer[i] = static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0));
    }
  } else {
    for (size_t i = 0; i < size; ++i) {
      buffer[i] = static_cast<char>(kOemUpperTable[static_cast<unsigned char>(bytes[i])]);
    }
  }
  return std::string_view(buffer, size);
}

}  // namespace

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperByte(c));
  return out;
}

int ComparePrefix(TextRef left, TextRef right) {
  const unsigned char* lmap = MapOf(left);
  const unsigned char* rmap = MapOf(right);
  const size_t common = std::min(left.bytes.size(), right.bytes.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char a = lmap[Byte(left.bytes, i)], b = rmap[Byte(right.bytes, i)];
    if (a != b) return a < b ? -1 : 1;
  }
  return right.bytes.size() > left.bytes.size() ? -1 : 0;
}

bool Contains(TextRef needle, TextRef haystack) {
  const size_t n = needle.bytes.size(), h = haystack.bytes.size();
  if (n == 0) return true;
  if (n > h) return false;
  if (h <= kShortText) {
    // Field-sized texts: read both as compared into buffers, then search plain bytes.
    char hay_buffer[kShortText], pin_buffer[kShortText];
    const std::string_view hay = Mapped(haystack, hay_buffer);
    const std::string_view pin = Mapped(needle, pin_buffer);
    const char first = pin[0];
    for (size_t start = 0; start + n <= h; ++start) {
      if (hay[start] != first) continue;
      size_t k = 1;
      while (k < n && hay[start + k] == pin[k]) ++k;
      if (k == n) return true;
    }
    return false;
  }
  const unsigned char* nmap = MapOf(needle);
  const unsigned char* hmap = MapOf(haystack);
  const unsigned char first = nmap[Byte(needle.bytes, 0)];
  for (size_t start = 0; start + n <= h; ++start) {
    if (hmap[Byte(haystack.bytes, start)] != first) continue;
    size_t k = 1;
    while (k < n && hmap[Byte(haystack.bytes, start + k)] == nmap[Byte(needle.bytes, k)]) ++k;
    if (k == n) return true;
  }
  return false;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace rostelle::expr
