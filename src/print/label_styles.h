// The label style table lbl_us.def (with its memo file) in the program directory: one row per
// print style, in the order of the style list. Read only, opened shared and read-only.
//
// Fields read (others, such as PAGETYPE and ORIENT, are present and ignored):
//   LBLNAME    C  style name shown in the list (trailing blanks removed)
//   DEF        M  report definition text for the engine, with the placeholders of
//                 report_definition.h
//   USEBITMAP  L  the style prints a bitmap
//   RETURNADD  L  the style prints a return address
//   ACROSS     N  labels across a page (shown only)
//   DOWN       N  labels down a page (shown only)
//   LINES      N  lines per label, 1 to 12: columns of the label data table
#ifndef ROSTELLE_PRINT_LABEL_STYLES_H_
#define ROSTELLE_PRINT_LABEL_STYLES_H_

#include <string>
#include <string_view>
#include <vector>

namespace rostelle {

inline constexpr char kLabelStyleFile[] = "lbl_us.def";

struct LabelStyle {
  std::string name;
  std::string definition;  // empty unless read by ReadLabelStyle
  bool use_bitmap = false;
  bool return_address = false;
  int across = 0;
  int down = 0;
  int lines = 0;
  // The definition has a line "barcode = postal": each label may get its post's barcode.
  bool postal_barcode = false;
};

// Every row of the table at `path` in file order (entry i is row i + 1), without the definition
// texts (they are read only to see whether the style has a postal barcode). A table that cannot be
// opened, or lacks one of the fields above, is raised as an error record; the result is then false.
bool ReadLabelStyles(const std::string& path, std::vector<LabelStyle>* styles);

// Row `row` (1-based) with its definition text; a row outside the table is raised (EG_BOUND).
bool ReadLabelStyle(const std::string& path, int row, LabelStyle* style);

// Whether a definition text has the line "barcode = postal" (blanks and letter case aside).
bool HasPostalBarcode(std::string_view definition);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_LABEL_STYLES_H_
