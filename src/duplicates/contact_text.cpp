// Folding, phonetic keys and the small parsers of contact fields.
#include "duplicates/contact_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace rostelle {
namespace {

// The ASCII letters of the accented letters of code page 437 (0x80-0xA5), "" for the rest.
constexpr std::array<const char*, 38> kAccentedLetters = {
    "c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a", "e", "ae", "ae",
    "o", "o", "o", "u", "u", "y", "o", "u", "", "", "", "", "", "a", "i", "o", "u", "n", "n"};

// Appends the folded letters of one stored byte; false for a word break.
bool AppendLetters(unsigned char c, std::string* out) {
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
    out->push_back(static_cast<char>(c));
  } else if (c >= 'A' && c <= 'Z') {
    out->push_back(static_cast<char>(c - 'A' + 'a'));
  } else if (c >= 0x80 && c <= 0xA5 && *kAccentedLetters[c - 0x80] != 0) {
    out->append(kAccentedLetters[c - 0x80]);
  } else if (c == 0xE1) {
    out->append("ss");
  } else {
    return false;
  }
  return true;
}

char SoundCode(char c) {
  switch (c) {
    case 'b': case 'f': case 'p': case 'v':
      return '1';
    case 'c': case 'g': case 'j': case 'k': case 'q': case 's': case 'x': case 'z':
      return '2';
    case 'd': case 't':
      return '3';
    case 'l':
      return '4';
    case 'm': case 'n':
      return '5';
    case 'r':
      return '6';
    case 'h': case 'w':
      return 'h';  // neither a code nor a break between equal codes
    default:
      return '0';  // vowels: a break between equal codes
  }
}

// Street types written out and their usual short forms, each with the form compared.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kStreetTypes = {{
    {"street", "st"}, {"road", "rd"}, {"avenue", "ave"}, {"av", "ave"}, {"lane", "ln"},
    {"drive", "dr"}, {"close", "cl"}, {"place", "pl"}, {"court", "ct"}, {"crescent", "cres"},
    {"cresc", "cres"}, {"grove", "gr"}, {"gardens", "gdns"}, {"gdn", "gdns"}, {"terrace", "ter"},
    {"terr", "ter"}, {"square", "sq"}, {"boulevard", "blvd"}, {"parkway", "pkwy"},
    {"highway", "hwy"}, {"mount", "mt"}, {"saint", "st"}}};

}  // namespace

std::string FoldText(std::string_view oem) {
  std::string out;
  out.reserve(oem.size());
  bool pending_blank = false;
  for (char ch : oem) {
    size_t before = out.size();
    if (pending_blank && !out.empty()) out.push_back(' ');
    if (!AppendLetters(static_cast<unsigned char>(ch), &out)) {
      out.resize(before);
      pending_blank = true;
      continue;
    }
    pending_blank = false;
  }
  return out;
}

std::vector<std::string_view> Words(std::string_view folded) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < folded.size()) {
    size_t end = folded.find(' ', start);
    if (end == std::string_view::npos) end = folded.size();
    if (end > start) words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string PhoneticKey(std::string_view folded) {
  std::string key;
  char last = 0;
  for (char c : folded) {
    if (c < 'a' || c > 'z') continue;
    char code = SoundCode(c);
    if (key.empty()) {
      key.push_back(static_cast<char>(c - 'a' + 'A'));
      last = code;
      continue;
    }
    if (code == 'h') continue;
    if (code != '0' && code != last) key.push_back(code);
    last = code;
    if (key.size() == 4) break;
  }
  if (!key.empty()) key.resize(4, '0');
  return key;
}

uint64_t PhoneKey(std::string_view oem) {
  std::string digits;
  for (char c : oem) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.size() < 7) return 0;
  if (digits.size() > 9) digits.erase(0, digits.size() - 9);
  // A leading 1 keeps "0123456" apart from "123456".
  return std::stoull("1" + digits);
}

uint32_t HouseNumber(std::string_view oem) {
  uint32_t value = 0;
  bool in_digits = false;
  for (char c : oem) {
    if (c >= '0' && c <= '9') {
      in_digits = true;
      if (value < 100000000) value = value * 10 + static_cast<uint32_t>(c - '0');
    } else if (in_digits) {
      break;
    }
  }
  return value;
}

std::string PostcodeKey(std::string_view oem) {
  std::string key;
  for (char c : oem) {
    if (c >= 'a' && c <= 'z') key.push_back(static_cast<char>(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key.push_back(c);
  }
  return key;
}

std::vector<std::string_view> StreetWords(std::string_view folded) {
  std::vector<std::string_view> words;
  for (std::string_view w : Words(folded)) {
    if (w[0] >= '0' && w[0] <= '9') continue;
    for (const auto& [long_form, short_form] : kStreetTypes) {
      if (w == long_form) {
        w = short_form;
        break;
      }
    }
    words.push_back(w);
  }
  return words;
}

std::string AddressKey(std::string_view oem) {
  std::string folded = FoldText(oem);
  std::string key;
  for (std::string_view w : Words(folded)) {
    for (const auto& [long_form, short_form] : kStreetTypes) {
      if (w == long_form) {
        w = short_form;
        break;
      }
    }
    if (!key.empty()) key.push_back(' ');
    key.append(w);
  }
  return key;
}

double WordOverlap(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  if (a.empty() || b.empty()) return 0;
  const auto& small = a.size() <= b.size() ? a : b;
  const auto& large = a.size() <= b.size() ? b : a;
  int found = 0;
  for (std::string_view w : small) {
    for (std::string_view v : large) {
      if (w == v || (w.size() >= 5 && EditDistance(w, v, 1) <= 1)) {
        ++found;
        break;
      }
    }
  }
  return static_cast<double>(found) / static_cast<double>(small.size());
}

bool WithinOneEdit(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;  // equal, or one letter added at the end
  if (a.size() == b.size()) {
    if (a.substr(i + 1) == b.substr(i + 1)) return true;  // one letter changed
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);  // two swapped
  }
  return a.substr(i) == b.substr(i + 1);  // one letter added
}

int EditDistance(std::string_view a, std::string_view b, int limit) {
  int n = static_cast<int>(a.size());
  int m = static_cast<int>(b.size());
  if (std::abs(n - m) > limit) return limit + 1;
  // Three rows of the optimal-string-alignment table; names fit the fixed rows, longer texts
  // are cut to them.
  constexpr int kMax = 63;
  n = std::min(n, kMax);
  m = std::min(m, kMax);
  int rows[3][kMax + 1];
  int* two = rows[0];
  int* one = rows[1];
  int* row = rows[2];
  for (int j = 0; j <= m; ++j) one[j] = j;
  for (int i = 1; i <= n; ++i) {
    row[0] = i;
    int best = row[0];
    for (int j = 1; j <= m; ++j) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      int v = std::min({one[j] + 1, row[j - 1] + 1, one[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        v = std::min(v, two[j - 2] + 1);
      }
      row[j] = v;
      best = std::min(best, v);
    }
    if (best > limit) return limit + 1;
    int* spare = two;
    two = one;
    one = row;
    row = spare;
  }
  return std::min(one[m], limit + 1);
}

}  // namespace rostelle
