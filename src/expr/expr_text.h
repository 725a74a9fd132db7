// Text operations of the condition language on stored OEM bytes: upper case, the prefix
// comparison, containment and the blank test. They work on views and never allocate, so they can
// run once per record.
#ifndef ROSTELLE_EXPR_EXPR_TEXT_H_
#define ROSTELLE_EXPR_EXPR_TEXT_H_

#include <string>
#include <string_view>

#include "base/codepage.h"

namespace rostelle::expr {

// A text value: stored bytes, read in upper case when `upper` is set.
struct TextRef {
  std::string_view bytes;
  bool upper = false;
};

// a to z and the OEM national letters that have a capital in the code page.
inline unsigned char UpperByte(char c) { return static_cast<unsigned char>(OemUpper(c)); }

std::string UpperText(std::string_view text);

// The byte map that reads text as the comparisons see it: the upper-case table of the code page,
// or every byte as itself. A table lookup per byte keeps inner loops free of branches.
const unsigned char* CaseMap(bool upper);

// Compares character by character, by code, over the length of the shorter text. The first
// difference decides; without one the texts are equal unless `right` is longer, in which case
// `left` is smaller. Returns <0, 0 or >0. Not symmetric: "Smith" vs "Smi" is equal, "Smi" vs
// "Smith" is less.
int ComparePrefix(TextRef left, TextRef right);

// Whether `needle` occurs as a contiguous part of `haystack`; an empty needle occurs everywhere.
bool Contains(TextRef needle, TextRef haystack);

// Whether the text holds nothing but blanks (the empty text included).
bool IsBlank(std::string_view text);

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_TEXT_H_
