// The output file of an export: written under a temporary name beside it ("E$hhmmss.tmp",
// created exclusively, never through a link, with the source table's permission bits), synced,
// and renamed over the target when complete, so that a reader never finds half a file. The
// temporary file is removed on every way out but a kill. Failures go to RaiseError.
#ifndef ROSTELLE_ORDERS_EXPORT_FILE_H_
#define ROSTELLE_ORDERS_EXPORT_FILE_H_

#include <functional>
#include <string>

#include "tables/table.h"

namespace rostelle {

// Writes `final_path` through `write`, which fills the open temporary file `fd` (and raises its
// own failures); false after a failure.
bool ExportThroughTemporary(Table& source, const std::string& final_path,
                            const std::function<bool(int fd)>& write);

}  // namespace rostelle

#endif  // ROSTELLE_ORDERS_EXPORT_FILE_H_
