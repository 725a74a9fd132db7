// The two record layouts (Address Book, Generic), built from the string table, the structure
// check that tells them apart, creating an empty Address Book table, and the directory part of
// a path. Application-facing routines keep their program names (XCHKSTRU, XMKABX, XGETCUR).
#ifndef ROSTELLE_TABLES_LAYOUTS_H_
#define ROSTELLE_TABLES_LAYOUTS_H_

#include <string>

#include "tables/field.h"

namespace rostelle {

// Table kinds, as the settings store them.
enum TableKind : int { kAddressBook = 0, kGeneric = 1, kOtherTable = -1 };

// Field positions (1-based) the program addresses directly.
inline constexpr int kAddressBookFieldCount = 26;
inline constexpr int kGenericFieldCount = 8;

// The layouts, read from the string table each time (a localised build changes only that).
FieldList AddressBookLayout();
FieldList GenericLayout();
// The layout of kind 0 or 1 (any other kind gives the Address Book layout).
FieldList LayoutOfKind(int kind);

// 0 when `fields` is exactly the Address Book layout, 1 when exactly the Generic one, else -1.
int StructureKind(const FieldList& fields);

// The kind of the table open in the selected slot (-1 when none is open).
int XCHKSTRU();

// Creates an empty Address Book table (with its memo file) at `path`, after checking with a
// probe file "C$hhmmss.tmp" that its directory is writable. No message: the caller tests
// afterwards whether the table exists.
void XMKABX(const std::string& path);

// The directory part of `path`: everything before the last "/", without it; empty when none.
std::string XGETCUR(const std::string& path);

// The directory a path without one stands for: the user's home directory.
std::string DefaultDirectory();

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_LAYOUTS_H_
