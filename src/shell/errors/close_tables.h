// Closes both table slots for the error handling.
#ifndef ROSTELLE_SHELL_ERRORS_CLOSE_TABLES_H_
#define ROSTELLE_SHELL_ERRORS_CLOSE_TABLES_H_

namespace rostelle {

// Closes every open table (both slots) and selects slot "1".
void CloseAllTables();

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_ERRORS_CLOSE_TABLES_H_
