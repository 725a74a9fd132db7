// The print layout: per table kind, twelve lines of a fixed text and a report field, kept in the
// settings file; the default layout stored the first time a kind is printed; the combined report
// fields of an Address Book table. Pure functions over the settings file (base/profile.h).
//
// Settings file keys, section "ZUD" for Address Book tables and "GEN" for Generic tables:
//   Custom Print Def Set       "1" once a layout has been stored; missing or "0": none yet
//   Custom Print Def T1..T12   text of line n, printed before the field value
//   Custom Print Def D1..D12   report field of line n: empty, a field name of the table, or
//                              (Address Book only) a combined field such as "FIRST+LAST"
// A missing key reads as empty.
#ifndef ROSTELLE_PRINT_PRINT_LAYOUT_H_
#define ROSTELLE_PRINT_PRINT_LAYOUT_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle {

inline constexpr int kLayoutLines = 12;

struct PrintLayout {
  std::array<std::string, kLayoutLines> texts;   // T1..T12
  std::array<std::string, kLayoutLines> fields;  // D1..D12
  bool operator==(const PrintLayout&) const = default;
};

// A combined report field of an Address Book table: the values of the fields at `positions`
// (1-based, trailing blanks removed) joined with one blank. Its name is their field names joined
// with "+".
struct CombinedField {
  std::string name;
  std::vector<int> positions;
};

// The six combined fields, in the order the Layout dialog lists them: FIRST+LAST,
// MR_MS+FIRST+LAST, TOWN+COUNTY+POSTCODE, TOWN+COUNTY, COUNTY+POSTCODE, POSTCODE+TOWN.
const std::vector<CombinedField>& CombinedFields();

// "ZUD" for an Address Book table, "GEN" for a Generic one.
std::string_view LayoutSection(int kind);

// Whether the kind's "Custom Print Def Set" is not 0.
bool LayoutStored(const std::string& settings_path, int kind);

// T1..T12 and D1..D12 of the kind's section, as stored (missing keys empty).
PrintLayout ReadPrintLayout(const std::string& settings_path, int kind);

// Address Book: D1..D6 = MAIL_NAME, TITLE, COMPANY, ADDRESS1, ADDRESS2, TOWN+COUNTY+POSTCODE;
// Generic: D1..D6 = LINE1..LINE6; every text and the other fields empty.
PrintLayout DefaultLayout(int kind);

// Stores the default layout of `kind`: D1..D6 written, T1..T12 and D7..D12 removed, then
// "Custom Print Def Set" = "1" last, so that a layout cut short by a kill is stored again.
// False when the settings file cannot be written.
bool DOSETLAYOU(const std::string& settings_path, int kind);

// The layout a print uses: the stored one, or the default one while none is stored (nothing is
// written: for callers that only read the settings, such as rostelle-tool).
PrintLayout LayoutForPrinting(const std::string& settings_path, int kind);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_PRINT_LAYOUT_H_
