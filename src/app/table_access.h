// The table layer as the shell's files include it. table.h names its process-wide query of the
// hidden-deleted switch HideDeleted(), the same name the shell state gives its flag; the shell
// reads only the flag, so the query is renamed for these files. Include this before any header
// that brings in tables/table.h.
#ifndef ROSTELLE_APP_TABLE_ACCESS_H_
#define ROSTELLE_APP_TABLE_ACCESS_H_

#define HideDeleted TableLayerHidesDeleted
#include "tables/sort_orders.h"
#include "tables/table.h"
#include "tables/table_layer.h"
#undef HideDeleted

#endif  // ROSTELLE_APP_TABLE_ACCESS_H_
