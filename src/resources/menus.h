// The menu resources of the record views: MAIN_MENU for the two Address Book views and
// GENMAIN_MENU for the Generic view. Constant data; each view loads its own copy (LoadMenu).
#ifndef ROSTELLE_RESOURCES_MENUS_H_
#define ROSTELLE_RESOURCES_MENUS_H_

#include "platform/win.h"

namespace rostelle::res {

// Popups, in bar order: File, Edit, View, Sort, Tools, Help. Show All Records and Record Order
// start ticked.
extern const win::MenuTemplate MAIN_MENU;
// The same without Zoom, with only the Record Order and Line1 sort items and "Generic..." for
// the import and export of the table's own kind.
extern const win::MenuTemplate GENMAIN_MENU;

}  // namespace rostelle::res

#endif  // ROSTELLE_RESOURCES_MENUS_H_
