// The code pages of other programs' tables, and text against code page 437 (the set our tables
// hold): which page a table's language-driver byte (header byte 29) names, the conversion of a
// foreign table's text into code page 437, and the check that UTF-8 text fits code page 437.
// Pure functions over constant tables.
#ifndef ROSTELLE_TRANSFER_CORE_CODE_PAGES_H_
#define ROSTELLE_TRANSFER_CORE_CODE_PAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rostelle {

constexpr int kCodePage437 = 437;

// The code page a language-driver byte names: 437 for 0x00 (no driver given) and for the bytes
// of code page 437, 0 for a byte we do not know.
int CodePageOfDriver(uint8_t driver);

// Whether text of `code_page` can be converted: 437 and the single-byte pages 737, 850, 852,
// 857, 860, 861, 863, 865, 866, 1250 to 1254, 1257 and 10000 (Macintosh).
bool CanConvertCodePage(int code_page);

// Converts `text` of `code_page` into code page 437 bytes. Bytes below 0x80 are the same in
// every page. Returns the position of the first byte whose character code page 437 lacks (the
// output then holds the text before it), or std::string_view::npos when all of it converted.
size_t ConvertToOem(std::string_view text, int code_page, std::string* out);

// The character (as UTF-8) of byte `byte` in `code_page`, for messages; "?" when undefined.
std::string CharacterOf(uint8_t byte, int code_page);

// The position of the first character of UTF-8 `text` that code page 437 lacks (or of a byte
// that is not valid UTF-8), npos when all of it fits. *character (optional) gets it.
size_t FirstCharacterOemLacks(std::string_view text, std::string* character = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_CODE_PAGES_H_
