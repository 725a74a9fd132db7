// The string table: every message, caption, field name and field width the program shows or
// uses, by id (9001 to 9248). Layouts are built from it, so a localised build edits only this.
#ifndef ROSTELLE_RESOURCES_STRINGS_H_
#define ROSTELLE_RESOURCES_STRINGS_H_

#include <string>

namespace rostelle::res {

// The text of string `id`; empty for an id the table does not hold.
const std::string& String(int id);

// The numeric value of the leading digits of string `id` (0 when there are none).
int StringNumber(int id);

}  // namespace rostelle::res

#endif  // ROSTELLE_RESOURCES_STRINGS_H_
