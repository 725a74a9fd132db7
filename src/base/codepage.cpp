// Code page 437 tables and the UTF-8 coding around them. The upper half of the page is one
// table; its reverse is a sorted copy searched by code point.
#include "base/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace rostelle {
namespace {

// Unicode characters of OEM bytes 0x80-0xFF.
constexpr char16_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Symbols drawn for the control bytes 0x00-0x1F.
constexpr char16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char16_t kDeleteGlyph = 0x2302;

using Reverse = std::array<std::pair<char16_t, unsigned char>, 128>;

const Reverse& ReverseTable() {
  static const Reverse table = [] {
    Reverse r{};
    for (int i = 0; i < 128; ++i) r[i] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(r.begin(), r.end());
    return r;
  }();
  return table;
}

// Decodes one UTF-8 character at s[*i] and advances *i past it. Returns -1 (advancing one byte)
// for a byte that does not start a valid, shortest-form sequence.
int32_t DecodeUtf8(std::string_view s, size_t* i) {
  unsigned char lead = s[*i];
  int length;
  int32_t c;
  if (lead < 0x80) {
    ++*i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    ++*i;
    return -1;
  }
  if (*i + length > s.size()) {
    ++*i;
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    unsigned char next = s[*i + k];
    if ((next & 0xC0) != 0x80) {
      ++*i;
      return -1;
    }
    c = (c << 6) | (next & 0x3F);
  }
  bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (overlong || surrogate || c > 0x10FFFF) {
    ++*i;
    return -1;
  }
  *i += length;
  return c;
}

unsigned char OemOf(int32_t c) {
  if (c >= 0 && c < 0x80) return static_cast<unsigned char>(c);
  const Reverse& table = ReverseTable();
  auto it = std::lower_bound(table.begin(), table.end(), c,
                             [](const auto& entry, int32_t code) { return entry.first < code; });
  return it != table.end() && it->first == c ? it->second : '?';
}

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
  constexpr std::pair<unsigned char, unsigned char> kNational[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},  // ü é ä å
      {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},  // ç æ ö ñ
  };
  for (auto [lower, upper] : kNational) t[lower] = upper;
  return t;
}

}  // namespace

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

constinit const std::array<unsigned char, 256> kOemUpperTable = MakeUpperTable();

void AppendOemToUtf8(std::string_view oem, std::string* out) {
  size_t run = 0;  // the start of the ASCII bytes not yet copied
  for (size_t i = 0; i < oem.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(oem[i]);
    if (b < 0x80) continue;
    out->append(oem.substr(run, i - run));
    AppendUtf8(kHighHalf[b - 0x80], out);
    run = i + 1;
  }
  out->append(oem.substr(run));
}

std::string OemToUtf8(std::string_view oem) {
  std::string out;
  out.reserve(oem.size());
  AppendOemToUtf8(oem, &out);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (DecodeUtf8(text, &i) < 0) return false;
  }
  return true;
}

std::string Utf8ToOem(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    int32_t c = DecodeUtf8(utf8, &i);
    out.push_back(static_cast<char>(c < 0 ? '?' : OemOf(c)));
  }
  return out;
}

void OemToAnsiInPlace(std::string* text) { *text = OemToUtf8(*text); }

void AnsiToOemInPlace(std::string* text) { *text = Utf8ToOem(*text); }

char32_t OemGlyph(unsigned char oem) {
  if (oem < 0x20) return kControlGlyphs[oem];
  if (oem == 0x7F) return kDeleteGlyph;
  if (oem < 0x80) return oem;
  return kHighHalf[oem - 0x80];
}

}  // namespace rostelle
