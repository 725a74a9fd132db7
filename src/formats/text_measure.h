// What the text imports measure before they read a file: the pieces of a delimited file's first
// line (which size its temporary table), its line count, and the sample lines of a fixed-length
// file. Pure functions of the file's bytes; the caller reads the bytes and shows the progress.
#ifndef ROSTELLE_FORMATS_TEXT_MEASURE_H_
#define ROSTELLE_FORMATS_TEXT_MEASURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/field.h"

namespace rostelle {

// How many leading bytes of a delimited file are searched for its first line, and how many of
// a fixed-length file give the sample lines.
constexpr size_t kFirstLineSearchBytes = 2000;
constexpr size_t kSampleLineBytes = 4000;
// Added to the longest piece of the first line to give the temporary fields' width.
constexpr int kGuessWidthMargin = 32;

// The number of pieces of `text` cut at every `separator`: occurrences + 1.
int CountPieces(std::string_view text, char separator);
// The length of the longest piece, each piece counted with the separator that ends it and the
// last piece with all that remains.
int LongestPiece(std::string_view text, char separator);

// Lines of text files end with CR LF or, as the readers also take it, LF alone (the usual end on
// this system, and what spreadsheets here write); the measures below count either, so that a
// file's layout is guessed from the same lines the reader then reads.
//
// The first line of a delimited file from its leading bytes: everything up to and including the
// CR of the first CR LF pair, or the first lone LF, that lies within the first
// kFirstLineSearchBytes bytes; empty when there is none.
std::string_view DelimitedFirstLine(std::string_view head);

// The temporary table a delimited file is read into: one character field per comma of the
// first line plus one (quotes are not taken into account), all of width kGuessWidthMargin +
// the longest piece, named FIELD1, FIELD2, ...
struct DelimitedGuess {
  int field_count = 1;
  int width = kGuessWidthMargin;
};
DelimitedGuess GuessDelimitedLayout(std::string_view head, char separator = ',');

// The separator of a delimited file from its first lines (at most kSeparatorSampleLines of
// them within `head`): of comma, semicolon and tab, the one found outside quotes on the most
// lines in the same number, the greater number winning a tie; comma when none is found.
constexpr int kSeparatorSampleLines = 20;
char GuessSeparator(std::string_view head);
FieldList TemporaryFields(int count, int width);
// Field `number` (from 1) of a text file's temporary table: character, named FIELD<number>.
FieldDescriptor TemporaryField(int number, int width);

// The line count of a file: 0 for an empty file, else 1 + the number of line ends (CR LF or LF
// alone). Feed the file's bytes in any number of pieces.
class LineCounter {
 public:
  void Feed(std::string_view bytes);
  int64_t count() const { return any_ ? pairs_ + 1 : 0; }

 private:
  int64_t pairs_ = 0;
  bool any_ = false;
};
int64_t CountLines(std::string_view bytes);

// Reads the file TextFilePath(path) and counts its lines. Open and read failures are handed to
// RaiseError; returns false after one.
bool CountLinesInFile(std::string_view path, int64_t* count);

// The first `limit` bytes of the file TextFilePath(path) (all of it when shorter), for the first
// line and the sample lines. Failures as for CountLinesInFile.
bool ReadFileHead(std::string_view path, size_t limit, std::string* head);

// The sample lines of a fixed-length file: the complete lines (each ended by CR LF or LF) within
// its first kSampleLineBytes bytes, without their line end, in file order.
std::vector<std::string> FixedLengthSampleLines(std::string_view head);

}  // namespace rostelle

#endif  // ROSTELLE_FORMATS_TEXT_MEASURE_H_
