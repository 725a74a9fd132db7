// Field values as the text formats render and read them: numbers in a field's width and
// decimals, and the conversion of read bytes to a field's stored form. Pure functions.
#ifndef ROSTELLE_FORMATS_TEXT_VALUE_H_
#define ROSTELLE_FORMATS_TEXT_VALUE_H_

#include <string>
#include <string_view>

#include "tables/field.h"

namespace rostelle {

// Reads a number from `text` (leading blanks, an optional sign, digits, an optional point and
// more digits; whatever follows is ignored; no digits read as 0) and appends it right-aligned
// in `width` with `decimals` digits after the point, rounded half away from zero. A number
// that does not fit gives `width` asterisks.
void AppendNumberField(std::string_view text, int width, int decimals, std::string* out);
std::string FormatNumberField(std::string_view text, int width, int decimals);

// True for the bytes that read as a true logical: T, t, Y, y.
inline bool IsTrueLogical(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

// Rewrites `field` (the field's stored bytes, exactly desc.width long) from the bytes a reader
// stored into it, blank padded, to the stored form of the field's type.
void ConvertReadField(const FieldDescriptor& desc, char* field);

}  // namespace rostelle

#endif  // ROSTELLE_FORMATS_TEXT_VALUE_H_
