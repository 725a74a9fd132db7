// The normal forms the duplicate finder compares: names folded to lower-case ASCII (accents of
// code page 437 dropped), a phonetic key of a name, phone digits, house numbers, postcodes and
// street words. Pure functions over the stored (code page 437) bytes of a field.
#ifndef ROSTELLE_DUPLICATES_CONTACT_TEXT_H_
#define ROSTELLE_DUPLICATES_CONTACT_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle {

// Lower-case ASCII letters and digits; accented letters lose their accents (0x82 e-acute -> e,
// 0xE1 sharp s -> ss); every other byte is a word break; words are joined by one blank.
std::string FoldText(std::string_view oem);

// The words of a folded text.
std::vector<std::string_view> Words(std::string_view folded);

// A four-character phonetic key (letter and three digits) of a folded name's letters, so that
// spellings that sound alike (Smith, Smyth; Meyer, Maier) share a block; empty for no letters.
std::string PhoneticKey(std::string_view folded);

// The last nine digits of a phone number as a number, 0 when it has fewer than seven digits
// (too short to tell two people apart).
uint64_t PhoneKey(std::string_view oem);

// The first run of digits of an address line ("12a High St" -> 12), 0 for none.
uint32_t HouseNumber(std::string_view oem);

// A postcode's letters and digits in upper case, blanks and punctuation dropped ("ls1 4ab" ->
// "LS14AB").
std::string PostcodeKey(std::string_view oem);

// The words of a folded address line that are not numbers, street types in one short form
// ("street" and "st" both "st", "road" "rd", "avenue" "ave" ...).
std::vector<std::string_view> StreetWords(std::string_view folded);

// An address line for comparing whole: its folded words, street types in their short form,
// numbers kept ("12, High Street" -> "12 high st").
std::string AddressKey(std::string_view oem);

// The share (0 to 1) of the smaller word list found in the larger one; 0 when either is empty.
double WordOverlap(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b);

// Whether `a` becomes `b` by at most one edit: a letter changed, added or dropped, or two
// neighbours swapped. Linear, for the many pairs of a block.
bool WithinOneEdit(std::string_view a, std::string_view b);

// The edit distance with adjacent transpositions, or `limit` + 1 once it exceeds `limit`.
int EditDistance(std::string_view a, std::string_view b, int limit);

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_CONTACT_TEXT_H_
