// Text operations of the condition language.
#include "expr/expr_text.h"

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

inline const unsigned char* MapOf(TextRef text) { return CaseMap(text.upper); }

inline unsigned char Byte(std::string_view bytes, size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

}  // namespace

const unsigned char* CaseMap(bool upper) { return upper ? kOemUpperTable.data() : kIdentity.map; }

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
