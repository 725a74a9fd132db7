// Closing the tables before the report or the end of the program.
#include "shell/errors/close_tables.h"

#include "tables/table_layer.h"

namespace rostelle {

void CloseAllTables() { Tables().CloseAll(); }

}  // namespace rostelle
