// The report engine's definition reader: parses a report definition file (labels on sheets or a
// list) into a ReportDefinition, with error messages that name the line. Pure C++ (no Qt); the
// result is a plain value owned by the caller.
//
// Report definition format, version 1 (agreed between the engine, the label styles and the tool)
//
// A report definition is a text file (UTF-8, or code page 437 bytes when it is not valid UTF-8;
// LF or CR LF line ends) that may end with one 0x1A byte, which is ignored.
// - The first non-blank line is `ROSTELLE-REPORT 1` (magic and version). Anything else is the
//   error "not a report definition".
// - Then one `key = value` per line. Blank lines and lines whose first non-blank character is `#`
//   are skipped. Keys are ASCII, compared without regard to case; so are the keywords of values
//   (letter, yes, portrait ...). An unknown key, or a key given twice (list.column excepted), is
//   an error naming the line.
// - Strings are written in double quotes; a string runs to the LAST double quote on the line (so
//   a return-address text holding a quote still reads). Inside it `\\` is one backslash; any
//   other backslash is kept as it is, so paths appear with doubled backslashes
//   (`data = "c:\\zud\\ABXLBL.PRO"`).
// - Lengths: a decimal number with the unit `mm`, `in` or `pt` (1/72 in) written right after it,
//   e.g. `66.675mm`, `2.625in`; a bare `0` is also accepted. Pairs are two lengths separated by
//   blanks (x then y / width then height); boxes are four lengths: x y width height.
//
// Keys (default in brackets):
//   name               string: the style's own name, shown after the engine's window title [""]
//   kind               `labels` or `list` [labels]
//   page               letter, legal, a4, a5, envelope-10, envelope-dl, envelope-c5, or a pair
//                      (width height) [letter; on a printer, the Paper of its calibration]
//   orientation        portrait or landscape; landscape swaps the page pair [portrait]
//   data               string: path of the label data table [required]
//   lines              1..12: how many LINEn columns are drawn per label or row [all LINE fields]
//   font               string family, size in pt, optionally `bold`: "Helvetica" 10 bold
//                      ["Helvetica" 10]
//   align              left or center: the lines inside the text box [left]
//   valign             top or middle [middle]; middle centres the lines up to the last one
//                      that is not blank
//   upper              yes/no: draw in upper case [no]
//   label.size         pair: label width height [required for labels]
//   label.origin       pair: left and top edge of the first (top-left) label [required for labels]
//   label.pitch        pair: from one label's left/top edge to the next across/down [label.size]
//   label.grid         two integers: across down [1 1]
//   label.radius       length: corner radius of the outline drawn in the preview only [0mm]
//   label.padding      pair: inner margin left/right and top/bottom [1.5mm 1.5mm]
//   label.order        across (row by row) or down (column by column) [across]
//   text.box           box inside the label (from its top-left) where the lines go
//                      [the label less its padding]
//   text.shrink        yes/no: a line wider than its box (text.box or return.box) is drawn
//                      smaller to fit it, down to 0.6 of the font's size [no]. Whatever still
//                      does not fit is cut at the label's right edge, and lines below its
//                      bottom edge are left out: no text runs onto the next label.
//   barcode            imb, rm4scc, kix, auspost, code128, qr, or postal: a barcode on each
//                      label; postal takes each label's symbology from its field BARTYPE
//                      (one of the four postal names, or blank for none) [none]
//   barcode.data       the data table fields it encodes, in order, e.g. BARCODE or LINE6
//                      LINE7; their values (trailing blanks removed) are joined, for imb with
//                      a "-" between the tracking code and the routing code [BARCODE]
//   barcode.at         pair: the symbol's top-left corner inside the label [required with
//                      barcode]
//   barcode.height     length: the symbol's height; its width follows from the symbology's
//                      standard bar pitch [imb 0.145in, rm4scc and kix 5mm, auspost 4.5mm,
//                      code128 10mm, qr 15mm]
//                      Data that cannot be encoded, or a symbol that would not fit inside the
//                      label, prints the label without it; the bars are drawn as filled
//                      rectangles.
//   bitmap             string: path of a bitmap (BMP/PNG/JPEG); an empty, missing or
//                      unreadable one prints without it [none]
//   bitmap.box         box inside the label; the picture is scaled to fit, keeping its aspect
//                      [required with bitmap]
//   return.1..return.9 string: return-address lines [none]
//   return.box         box inside the label where the return lines go [required with return.n]
//   return.font        like font [font at 0.8 size]
//   list.title         string: printed at the top of each page of a list [""]
//   list.margins       four lengths: top right bottom left [15mm 15mm 15mm 15mm]
//   list.row           length: height of one row [1.3 x line height]
//   list.column        string heading, width length, line number: "Name" 70mm 1; repeatable,
//                      in order [at least one required for list]
//   list.rule          yes/no: a thin line under each row [no]
//   list.page-numbers  yes/no: "Page n of m" at the foot [yes]
//
// A label sheet: each row of the data table is one label (blank rows give empty labels, with no
// bitmap or return address either: that is how the starting label works); labels fill the grid
// in label.order, then a new page starts.
// A data table with a field PRESORT (a presorted bulk mailing) prints its text, when not blank,
// small in the top-right corner of the label: the mark on the first label of each group.
// A list: one row per data row; a heading line under the title on each page; rows whose LINE
// fields are all blank are still rows. Rows are taken in file order, every stored row.
//
// Calibration (per printer): RAZEZUZU.INI in the Windows directory holds one section per printer
// name (as in WIN.INI [windows] device, or `PDF` for PDF output) with the keys `Offset X` and
// `Offset Y` (millimetres, decimal, may be negative; added to every position on the page) and
// `Scale X`, `Scale Y` (factors about the page's top-left corner). Missing or unreadable values
// read as 0 and 1. They apply to everything printed and to the preview; the calibration sheet
// (a 10 mm grid, millimetre ticks along the edges, crosshairs at the label corners of a style) is
// printed without them so the user can measure the error.
//
// Output: WIN.INI [windows] device = "name,driver,port" names the printer (a CUPS queue as Qt
// lists it; empty or unknown gives the system default printer). The name `PDF` prints to the
// file named by the port (device=PDF,pdf,/path/out.pdf). A port that is an ipp:// or http://
// printer URI sends the job straight to that IPP printer (device=Office,ipp,ipp://host:631/ipp/print).
// `RAZEZUZU --pdf OUT.pdf DEFINITION` renders a definition to a PDF file with no window and no
// DDE; `RAZEZUZU --calibration-pdf OUT.pdf [DEFINITION]` writes the calibration sheet.
#ifndef ROSTELLE_ENGINE_REPORT_DEFINITION_H_
#define ROSTELLE_ENGINE_REPORT_DEFINITION_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle::engine {

inline constexpr char kReportMagic[] = "ROSTELLE-REPORT";
inline constexpr int kReportVersion = 1;
inline constexpr int kMaxLines = 12;
inline constexpr int kReturnLines = 9;
inline constexpr char kPostalBarcode[] = "postal";
inline constexpr char kBarcodeField[] = "BARCODE";
inline constexpr char kBarcodeTypeField[] = "BARTYPE";
inline constexpr char kPresortField[] = "PRESORT";
inline constexpr double kPointsPerMm = 72.0 / 25.4;

// Every length is held in points (1/72 inch).
struct SizePt {
  double width = 0, height = 0;
  bool operator==(const SizePt&) const = default;
};
struct PointPt {
  double x = 0, y = 0;
  bool operator==(const PointPt&) const = default;
};
struct BoxPt {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const BoxPt&) const = default;
};

struct FontStyle {
  std::string family = "Helvetica";
  double size = 10;  // points
  bool bold = false;
  bool operator==(const FontStyle&) const = default;
};

enum class ReportKind { kLabels, kList };
enum class HAlign { kLeft, kCenter };
enum class VAlign { kTop, kMiddle };
enum class FillOrder { kAcross, kDown };

struct ListColumn {
  std::string heading;
  double width = 0;  // points
  int line = 1;      // 1-based LINEn
  bool operator==(const ListColumn&) const = default;
};

struct ReportDefinition {
  std::string name;
  ReportKind kind = ReportKind::kLabels;
  SizePt page{612, 792};  // after orientation
  bool page_given = false;  // the definition has a page key
  bool landscape = false;
  std::string data_path;
  int lines = 0;  // 0: every LINE field of the table
  FontStyle font;
  HAlign align = HAlign::kLeft;
  VAlign valign = VAlign::kMiddle;
  bool upper = false;

  SizePt label_size;
  PointPt label_origin;
  SizePt label_pitch;  // filled from label_size when not given
  int across = 1, down = 1;
  double radius = 0;
  SizePt padding{1.5 * kPointsPerMm, 1.5 * kPointsPerMm};
  FillOrder order = FillOrder::kAcross;
  BoxPt text_box;  // filled from the label and padding when not given
  bool shrink = false;  // over-long lines are drawn smaller to fit their box

  std::string barcode;  // empty: none; else a symbology's name or "postal"
  std::vector<std::string> barcode_fields;  // upper case
  PointPt barcode_at;
  double barcode_height = 0;  // 0: the symbology's standard height

  std::string bitmap_path;
  BoxPt bitmap_box;
  std::array<std::string, kReturnLines> return_lines;
  bool has_return = false;  // some return.n was given
  BoxPt return_box;
  FontStyle return_font;  // filled from font when not given

  std::string list_title;
  double margin_top = 15 * kPointsPerMm, margin_right = 15 * kPointsPerMm,
         margin_bottom = 15 * kPointsPerMm, margin_left = 15 * kPointsPerMm;
  double list_row = 0;  // 0: 1.3 x the line height of the font
  std::vector<ListColumn> columns;
  bool list_rule = false;
  bool page_numbers = true;

  int LabelsPerPage() const { return across * down; }
};

struct DefinitionError {
  int line = 0;  // 1-based; 0 when the error is not about one line
  std::string message;
  // "R$120000.ret: line 4: unknown key "pgae"" (or without the line part).
  std::string ToString(std::string_view source) const;
};

// Parses a whole definition text. On failure returns false and fills *error.
bool ParseReportDefinition(std::string_view text, ReportDefinition* definition,
                           DefinitionError* error);

// Reads and parses the file at `path`; a file that cannot be read is an error of line 0.
bool ReadReportDefinitionFile(const std::string& path, ReportDefinition* definition,
                              DefinitionError* error);

// The named page sizes ("letter", "a4" ...) in points, portrait; nullopt for an unknown name.
std::optional<SizePt> NamedPageSize(std::string_view name);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_REPORT_DEFINITION_H_
