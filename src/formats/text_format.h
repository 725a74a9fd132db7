// The two text formats that records are exported to and imported from: comma-delimited and
// fixed-length. This header describes both formats byte for byte and holds what their writer
// (text_writer.h) and readers (text_reader.h) share.
//
// Both formats hold one line per record, the fields in layout order with memo fields left out
// completely, every line ended by CR LF (0x0D 0x0A). After the last record the file holds one
// end-of-file byte 0x1A; a file of no records has zero bytes. Field text is copied byte for
// byte (the tables' OEM bytes); nothing is converted. (For other programs the writer also
// writes the delimited format in UTF-8 with an optional heading row and no 0x1A, and the
// readers take options for such text: see TextWriter::SetForOtherPrograms, TextReadOptions.)
//
// Comma-delimited line: the values separated by single commas, none after the last.
//   character  '"' + the text without its trailing blanks + '"'; a quote inside is doubled
//   date       eight digits YYYYMMDD, unquoted; the empty date gives nothing
//   logical    T or F, unquoted
//   numeric    the number in the field's width and decimals, leading blanks removed, unquoted
//   Example (FIRST C 13, LAST C 18, LIST1 L 1, DATE D 8): "John","Smith",F,19940131 CR LF
//
// Fixed-length line: every value in exactly its field's width, nothing between them.
//   character  the text padded with blanks     date     YYYYMMDD or eight blanks
//   logical    T or F                          numeric  right-aligned with the field's decimals
//
// Reading a comma-delimited line (quote and separator characters are parameters):
//   - blanks and NUL bytes before a value are skipped;
//   - a value starting with the quote is quoted: inside it a doubled quote is one quote, and a
//     quote closes the value only when blanks and then the separator, CR, LF, 0x1A or the end of
//     the file follow it (any other quote is text); separators and line ends inside the quotes
//     belong to the value. The same holds for every field type, so quoted numbers, dates and
//     logicals read as unquoted ones do;
//   - a line end inside the quotes of a character field's value stops the read with a problem
//     naming the field: character fields never take CR or LF (unless the read keeps it);
//   - an unquoted value runs to the next separator, inner and trailing blanks included;
//   - a value longer than its field is cut at the field's width;
//   - outside quotes, CR or LF ends the line; after a CR everything up to and including the next
//     LF is skipped; missing values leave their fields blank, values beyond the last field are
//     ignored; an empty line is a record of blank fields;
//   - 0x1A or the end of the file ends the file (inside quotes too); a partial line before it is
//     a record when at least one byte of it was stored into a field.
// Reading a fixed-length line: bytes fill the fields position by position; NUL bytes are skipped
// without taking a position, every other byte except CR, LF and 0x1A is stored; bytes beyond the
// total width are skipped; CR, LF, 0x1A and the end of the file work as above.
// Stored values are then converted to the field types: character as read (blank padded),
// numeric read as a number and written right-aligned, date valid YYYYMMDD or eight blanks,
// logical T when the first byte is T, t, Y or y, otherwise F. Memo fields stay blank.
#ifndef ROSTELLE_FORMATS_TEXT_FORMAT_H_
#define ROSTELLE_FORMATS_TEXT_FORMAT_H_

#include <string>
#include <string_view>

namespace rostelle {

enum class TextKind {
  kDelimited,    // comma-delimited
  kFixedLength,  // fixed-length
};

constexpr char kTextEndOfFile = 0x1A;

// The name a text file is written and read under: `path` with ".TXT" appended when its file
// name (the part after the last '/') has no extension.
std::string TextFilePath(std::string_view path);

// The characters of the delimited format.
struct DelimitedSyntax {
  char quote = '"';
  char separator = ',';
};

}  // namespace rostelle

#endif  // ROSTELLE_FORMATS_TEXT_FORMAT_H_
