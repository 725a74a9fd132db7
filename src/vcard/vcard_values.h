// The values of vCard properties: escapes ("\n", "\,", "\;", "\\"), structured values split at
// ";" (N, ADR) and lists split at "," (CATEGORIES, a component's several values). Pure.
#ifndef ROSTELLE_VCARD_VCARD_VALUES_H_
#define ROSTELLE_VCARD_VCARD_VALUES_H_

#include <string>
#include <string_view>
#include <vector>

namespace rostelle {

// Undoes the escapes of a text value: "\n" and "\N" become a line feed, "\," "\;" "\:" and "\\"
// their character; a backslash before anything else stays.
std::string VcardUnescape(std::string_view value);
// Splits at every `separator` that no backslash escapes, then unescapes each part.
std::vector<std::string> VcardSplit(std::string_view value, char separator);
// The same without unescaping, for a structured value whose components split again at ",".
std::vector<std::string> VcardSplitRaw(std::string_view value, char separator);
// Escapes a text for writing: backslash, comma, semicolon, and line ends as "\n".
std::string VcardEscape(std::string_view text);
// The same appended to *out.
void AppendVcardEscaped(std::string_view text, std::string* out);

}  // namespace rostelle

#endif  // ROSTELLE_VCARD_VCARD_VALUES_H_
