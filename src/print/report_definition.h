// The report definition file handed to the report engine: a style's definition text with its
// placeholders filled in, followed by one byte 0x1A.
//
// Placeholders, matched exactly (letter case included), each occurrence replaced:
//   c:\\zud\\ABXLBL.PRO      (kDefaultLabelFile) the label data table's path, each backslash
//                            doubled; always
//   C:\\ZUD\\ZUD.BMP         (kDefaultBitmapFile) the bitmap's path, each backslash doubled;
//                            when the style uses a bitmap
//   VELR Return Address 1..9 the return-address lines 1..9, unchanged, in that order; when the
//                            style prints a return address
// (Each placeholder path holds two backslash characters at each of its two separators.)
#ifndef ROSTELLE_PRINT_REPORT_DEFINITION_H_
#define ROSTELLE_PRINT_REPORT_DEFINITION_H_

#include <array>
#include <string>
#include <string_view>

#include "print/label_styles.h"

namespace rostelle {

inline constexpr char kDefaultLabelFile[] = "c:\\\\zud\\\\ABXLBL.PRO";
inline constexpr char kDefaultBitmapFile[] = "C:\\\\ZUD\\\\ZUD.BMP";
inline constexpr char kReturnAddressPlaceholder[] = "VELR Return Address ";
inline constexpr int kReturnAddressLines = 9;
inline constexpr char kDefinitionEnd = '\x1A';

using ReturnAddress = std::array<std::string, kReturnAddressLines>;

// "Return Print Def T1".."T9" of section "ZUD" (missing keys empty).
ReturnAddress ReadReturnAddress(const std::string& settings_path);

// `path` with every backslash doubled.
std::string DoubledBackslashes(std::string_view path);

// The style's definition text with the placeholders replaced (without the final 0x1A).
std::string DefinitionText(const LabelStyle& style, std::string_view data_path,
                           std::string_view bitmap_path, const ReturnAddress& return_address);

// Writes `text` and 0x1A as the whole file at `path` (created 0600 when missing, emptied when
// there; never through a link). False when it cannot be written.
bool WriteReportDefinition(const std::string& path, std::string_view text);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_REPORT_DEFINITION_H_
