// Composing the printed lines of one record from the print layout: the text of each line, the
// value of its report field (a field, a combined field, the date in the current date format, a
// sublist flag), the blank rules of Address Book tables and upper case. Pure: the record comes
// in as its stored bytes, memo texts through a callback.
//
// How a report field prints, per line n with text T and field D:
//   D empty, or naming no field of the table (nor, for Address Book, a combined field): T alone.
//   A character or numeric field: its stored bytes (trailing blanks kept).
//   A date field: the date in the current format; an empty date is blanks with separators.
//   A combined field: its parts without trailing blanks, joined by one blank.
//   LIST1..LIST3 of an Address Book table: the sublist's display name when true, nothing when
//     false.
//   A memo field: the first line of its text.
// The line is T + " " + value when T is not empty, else the value. Then, Address Book only, every
// two consecutive blanks become one in one pass and leading and trailing blanks go; with upper
// case every letter is upper-cased (code page 437), texts included.
#ifndef ROSTELLE_PRINT_LABEL_LINES_H_
#define ROSTELLE_PRINT_LABEL_LINES_H_

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "print/print_layout.h"
#include "tables/date.h"
#include "tables/field.h"

namespace rostelle {

// What the lines read besides the record.
struct LabelTexts {
  DateFormat date_format = DateFormat::kAmerican;
  // The display names of sublists 1 to 3 (UTF-8, as the user interface holds them); printed in
  // code page 437 like the rest of the label.
  std::array<std::string, 3> list_names = {"LIST1", "LIST2", "LIST3"};
};

// Bulk Mail: every line in upper case.
enum class LetterCase { kAsStored, kUpper };

using LabelLines = std::array<std::string, kLayoutLines>;

// The memo text of the field at a 1-based position of the record being composed.
using MemoReader = std::function<std::string(int position)>;

class LabelLineComposer {
 public:
  // Resolves the layout's report fields against the fields of `format` (names compared without
  // regard to case) once, for a table of `kind` (kAddressBook or kGeneric).
  LabelLineComposer(int kind, const PrintLayout& layout, const RecordFormat& format,
                    const LabelTexts& texts, LetterCase letter_case);

  // The first `count` (of twelve) lines of `record` (the stored bytes of a record of `format`);
  // the lines after them are left empty. `memo` is called only for a memo field the layout
  // names on those lines.
  void Compose(std::string_view record, const MemoReader& memo, int count,
               LabelLines* lines) const;

 private:
  enum class Source { kNone, kStored, kDate, kCombined, kListFlag, kMemo };
  struct Line {
    std::string text;
    Source source = Source::kNone;
    int position = 0;  // the field (kStored, kDate, kListFlag, kMemo) or combined field index
  };
  void AppendValue(const Line& line, std::string_view record, const MemoReader& memo,
                   std::string* out) const;

  bool address_book_;
  LetterCase letter_case_;
  DateFormat date_format_;
  std::array<std::string, 3> list_names_;  // code page 437
  RecordFormat format_;
  std::array<Line, kLayoutLines> lines_;
};

// Every two consecutive blanks become one in a single left-to-right pass (a run of k blanks
// becomes ceil(k/2)), then leading and trailing blanks are removed.
void HalveBlanks(std::string* line);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_LABEL_LINES_H_
