// How the texts of a record are put into the bytes of its card: from code page 437 (a table's
// field bytes) or UTF-8 into UTF-8, escaped, and the lines folded at 75 octets. Writes at a
// pointer that has room for the result (a writer works out the room first); pure.
#ifndef ROSTELLE_VCARD_VCARD_CARD_TEXT_H_
#define ROSTELLE_VCARD_VCARD_CARD_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rostelle {

// The character set of the texts handed to a card writer.
enum class VcardTextSet { kUtf8, kOem };

// The fields of an Address Book record written on export, by their field names: texts in `set`,
// padding blanks and all; the date's bytes as they are ("YYYYMMDD", or blank).
struct VcardRecordView {
  VcardTextSet set = VcardTextSet::kUtf8;
  std::string_view mr_ms, first, mi, last, honors, mail_name, title, company, address1, address2,
      town, county, postcode, country, phone_home, phone_work, phone_fax, phone_car, user1,
      user2, user3, memo, date;
  std::array<bool, 3> lists{};
};
// Every text of a VcardRecordView, in the order above (memo and date included).
inline constexpr std::string_view VcardRecordView::*kVcardRecordTexts[] = {
    &VcardRecordView::mr_ms,      &VcardRecordView::first,      &VcardRecordView::mi,
    &VcardRecordView::last,       &VcardRecordView::honors,     &VcardRecordView::mail_name,
    &VcardRecordView::title,      &VcardRecordView::company,    &VcardRecordView::address1,
    &VcardRecordView::address2,   &VcardRecordView::town,       &VcardRecordView::county,
    &VcardRecordView::postcode,   &VcardRecordView::country,    &VcardRecordView::phone_home,
    &VcardRecordView::phone_work, &VcardRecordView::phone_fax,  &VcardRecordView::phone_car,
    &VcardRecordView::user1,      &VcardRecordView::user2,      &VcardRecordView::user3,
    &VcardRecordView::memo,       &VcardRecordView::date};

// What one byte of a value becomes in a card: its UTF-8 bytes, escaped where a value needs it
// ("\\,"); length 0 for a line end, which depends on its neighbour (CR LF is one).
struct VcardByteForm {
  char bytes[4];
  uint8_t length;
};
using VcardByteForms = std::array<VcardByteForm, 256>;
const VcardByteForms& EscapedForms(VcardTextSet set);

// Room enough for one byte of text in a card, escaped and folded: up to three bytes of UTF-8
// for a byte of code page 437, and the folds (in text that is not valid UTF-8 a fold may come
// after every byte).
inline constexpr size_t kVcardBytesPerByte = 5;

// Blanks, tabs and line ends off both ends (padding blanks first, a word at a time).
std::string_view VcardStripped(std::string_view text);

// What a line end inside a value becomes: the escape "\n", or a blank (a value made one line).
enum class VcardLineEnd { kEscaped, kBlank };

// Writes `text` at p through `forms`, each CR LF, CR or LF as `line_end`; returns the end. Up to
// three bytes past the end may be overwritten (room is counted per kVcardBytesPerByte).
char* PutVcardEscaped(std::string_view text, const VcardByteForms& forms, VcardLineEnd line_end,
                      char* p);

// Writes `text` at p in UTF-8, unescaped; returns the end.
char* PutVcardUtf8(std::string_view text, VcardTextSet set, char* p);

// The octets a line may take, its CR LF left out; a longer one is folded.
inline constexpr size_t kVcardLineOctets = 75;

// Writes `line` (UTF-8) and CR LF at p, folded so that no line passes 75 octets and no UTF-8
// character is split; returns the end.
char* PutVcardFolded(std::string_view line, char* p);

// The most bytes PutVcardFolded writes for a line of `bytes` bytes.
inline constexpr size_t VcardFoldedBytes(size_t bytes) { return 4 * bytes + 2; }

}  // namespace rostelle

#endif  // ROSTELLE_VCARD_VCARD_CARD_TEXT_H_
