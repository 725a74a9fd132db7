// Windows Cardfile files as the import reads them: the card titles and texts, and the text cut
// into the lines of the Cardfile temporary table. Pure functions over the file's bytes.
//
// All numbers little-endian. Two flavours, told apart by the signature:
//   "MGC" (text and pictures): 0 "MGC", 3 card count N (2), 5 the index;
//   "RRG" (cards with objects): 0 "RRG", 3 last object id (4), 7 card count N (2), 9 the index.
// The index holds one 52-byte entry per card, in file order: 0 reserved (6), 6 file position of
// the card's data (4), 10 flag byte, 11 the title (41 bytes, ended by a NUL; no NUL: empty).
// Card data of an MGC file: picture size S (2); when S is not 0, the picture's width, height, x
// and y (2 each) and S bytes of picture; then the text length L (2) and L bytes of text, lines
// separated by CR LF.
// Card data of an RRG file: an object flag (2); when not 0, the object: its id (4), the object
// itself in the OLE 1 stream form (below), its character width and height (2 each), its
// rectangle (4 x 2) and its kind (2); then the text length L (2) and the text.
// OLE 1 stream: version (4), format (4: 0 none, 1 linked, 2 embedded, 3 static, 5 presentation);
// strings are a 4-byte length and that many bytes. Linked and embedded: class, topic and item
// strings; embedded then a 4-byte size and the native data, linked a network-name string and
// two 4-byte words; both then a presentation object (version, format, and unless the format is
// 0 a class string and, for the classes METAFILEPICT, BITMAP and DIB, width and height (4 each),
// or else a clipboard format (4, 0 followed by its name string); then a 4-byte size and the
// data). Static: a class string, then as a presentation of that class. Objects are skipped by
// these sizes; a size or offset that runs past the end makes the file unreadable.
#ifndef ROSTELLE_TRANSFER_CORE_CARDFILE_H_
#define ROSTELLE_TRANSFER_CORE_CARDFILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/field.h"

namespace rostelle {

struct Card {
  uint32_t offset = 0;  // file position of the card's data
  std::string title;
  std::string text;
};

enum class CardfileStatus { kRead, kNotCardfile, kEmpty, kDamaged };

// Reads the cards of a Cardfile. kNotCardfile: no MGC or RRG signature (or too short for one);
// kEmpty: a card count of 0; kDamaged: an index entry, a card's data or an object runs past the
// end of the file.
CardfileStatus ReadCardfile(std::string_view bytes, std::vector<Card>* cards);

// The first `max_lines` lines of a card's text, each at most `width` characters: CR LF (or a CR
// or LF alone) ends a line, a longer line wraps after its last blank that lets it fit (a word
// longer than `width` is cut), a tab counts as one blank.
std::vector<std::string> CardLines(std::string_view text, size_t width = 40, size_t max_lines = 11);

// The Cardfile temporary table: OFFSET N 6, KEY C 40, LINE01 to LINE11 C 40.
FieldList CardfileFields();
// The record of that table for one card (deleted flag first).
std::string CardfileRecord(const RecordFormat& format, const Card& card);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_CARDFILE_H_
