// The File menu's table commands: New Address Book, New Generic, Open Address Book and Open
// Generic. Each replaces the table in slot 1 and sets the shell state that belongs to it; the
// record view's command handler does the steps around them (sort orders, view switch, form).
#ifndef ROSTELLE_TABLE_COMMANDS_TABLE_COMMANDS_H_
#define ROSTELLE_TABLE_COMMANDS_TABLE_COMMANDS_H_

#include <string>

namespace rostelle {

// Ask for a file name, create an empty table of the kind there and make it the current table
// (CurrentTablePath, the record view's caption). True when a table was created, false when the
// user cancelled or the table could not be made (the previous table is then open again).
// Neither remembers the table in VELR.INI nor reloads the display names.
bool DONEWABX();
bool DONEWGEN();

// The Save dialog of the New commands for kind 0 (Address Book) or 1 (Generic): the chosen
// path, or "" on Cancel.
std::string DOSAVEABX(int kind);

// Ask for an existing table, check it and make it the current table: display names of the new
// alias, caption, LastDbfName / LastDbfType. True when the table was opened; false when
// cancelled, rejected or failed (a message has then been shown and the previous table is the
// current one).
bool DOUSEABX();
bool DOUSEGEN();

// True when `path` names drive A or B ("A:..."), whose tables are not remembered. Paths on
// this system have no drive letters, so an absolute path is always remembered.
bool OnRemovableDrive(const std::string& path);

}  // namespace rostelle

#endif  // ROSTELLE_TABLE_COMMANDS_TABLE_COMMANDS_H_
