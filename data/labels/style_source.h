// The readable source of the shipped print styles and the report definitions built from it.
// ParseLabelStyles reads the block format described at the top of label_styles.txt and checks
// what a definition needs; DefinitionText writes one style's definition with the placeholders
// the print dialog fills in. Pure functions, no files.
#ifndef ROSTELLE_DATA_LABELS_STYLE_SOURCE_H_
#define ROSTELLE_DATA_LABELS_STYLE_SOURCE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rostelle::labels {

// The placeholders of a definition text, as the print dialog matches them (two backslashes at
// each separator, as written in the definition).
inline constexpr std::string_view kDataPlaceholder = R"(c:\\zud\\ABXLBL.PRO)";
inline constexpr std::string_view kBitmapPlaceholder = R"(C:\\ZUD\\ZUD.BMP)";
inline constexpr std::string_view kReturnPlaceholder = "VELR Return Address ";  // + digit 1..9
inline constexpr int kReturnLines = 9;

inline constexpr std::string_view kDefinitionMagic = "ROSTELLE-REPORT 1";
inline constexpr int kMaxNameLength = 50;
inline constexpr int kMinLines = 1;
inline constexpr int kMaxLines = 12;

struct LabelStyle {
  int line = 0;              // line of the source where the block starts
  std::string name;          // the list entry
  std::string product;       // "Avery 5160", or empty
  std::string glabels;       // "checked", "absent", or empty without product
  std::vector<std::string> sources;
  std::string used;
  bool uses_bitmap = false;
  bool uses_return = false;
  bool is_list = false;
  int across = 1;
  int down = 1;
  int lines = 0;
  std::string page_type;     // the page keyword, or "custom" for a page given as a pair
  char orientation = 'P';    // 'P' portrait, 'L' landscape
  // The definition keys of the block, in source order, values as written.
  std::vector<std::pair<std::string, std::string>> definition;
};

// Parses the whole source. False with `*error` = "LINE: what is wrong" on the first fault;
// `*styles` then holds the blocks read before it.
bool ParseLabelStyles(std::string_view text, std::vector<LabelStyle>* styles, std::string* error);

// The report definition of `style`: the magic line, its name, the data placeholder, its
// definition keys, then the bitmap and return-address placeholders its flags call for. Lines end
// in LF; no end-of-file byte (the print dialog adds it to the file it writes).
std::string DefinitionText(const LabelStyle& style);

}  // namespace rostelle::labels

#endif  // ROSTELLE_DATA_LABELS_STYLE_SOURCE_H_
