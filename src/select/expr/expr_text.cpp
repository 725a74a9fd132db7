// Text operations of the condition language.
#include "select/expr/expr_text.h"

#include <algorithm>

namespace rostelle::expr {
namespace {

inline unsigned char At(TextRef text, size_t i) {
  return text.upper ? UpperByte(text.bytes[i]) : static_cast<unsigned char>(text.bytes[i]);
}

}  // namespace

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperByte(c));
  return out;
}

int ComparePrefix(TextRef left, TextRef right) {
  const size_t common = std::min(left.bytes.size(), right.bytes.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char a = At(left, i), b = At(right, i);
    if (a != b) return a < b ? -1 : 1;
  }
  return right.bytes.size() > left.bytes.size() ? -1 : 0;
}

bool Contains(TextRef needle, TextRef haystack) {
  const size_t n = needle.bytes.size(), h = haystack.bytes.size();
  if (n == 0) return true;
  if (n > h) return false;
  const unsigned char first = At(needle, 0);
  for (size_t start = 0; start + n <= h; ++start) {
    if (At(haystack, start) != first) continue;
    size_t k = 1;
    while (k < n && At(haystack, start + k) == At(needle, k)) ++k;
    if (k == n) return true;
  }
  return false;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace rostelle::expr
