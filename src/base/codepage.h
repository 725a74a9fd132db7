// Code page 437 (the OEM set the tables hold) against UTF-8 (the set the user interface works
// in), the glyphs drawn for OEM bytes, and OEM upper-casing for index keys. Pure functions over
// constant tables; safe from any thread.
#ifndef ROSTELLE_BASE_CODEPAGE_H_
#define ROSTELLE_BASE_CODEPAGE_H_

#include <array>
#include <string>
#include <string_view>

namespace rostelle {

// Text side: OEM bytes 0x00-0x1F and 0x7F are control characters and pass unchanged; 0x20-0x7E
// are ASCII; 0x80-0xFF become their UTF-8 characters.
std::string OemToUtf8(std::string_view oem);
// The same appended to *out (for writers that reuse one buffer).
void AppendOemToUtf8(std::string_view oem, std::string* out);
// Appends the UTF-8 bytes of `c` (a character of the Basic Multilingual Plane) to *out.
void AppendUtf8(char32_t c, std::string* out);

// The reverse. A character code page 437 lacks, and every byte that is not part of a valid UTF-8
// sequence, becomes "?".
std::string Utf8ToOem(std::string_view utf8);

// Whether `text` is wholly valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The same conversions on a string in place (the user interface's "ANSI" set is UTF-8 here).
void OemToAnsiInPlace(std::string* text);
void AnsiToOemInPlace(std::string* text);

// Drawing side: the Unicode character shown for an OEM byte, including the symbols of
// 0x01-0x1F and 0x7F (0x00 is drawn as a blank) and the box-drawing set of 0xB0-0xDF.
char32_t OemGlyph(unsigned char oem);

// Upper case for OEM text: a-z and the national letters whose capital code page 437 also holds
// (0x81 -> 0x9A, 0x84 -> 0x8E ...); every other byte unchanged.
extern const std::array<unsigned char, 256> kOemUpperTable;
inline char OemUpper(char c) {
  return static_cast<char>(kOemUpperTable[static_cast<unsigned char>(c)]);
}

}  // namespace rostelle

#endif  // ROSTELLE_BASE_CODEPAGE_H_
