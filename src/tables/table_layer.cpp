// The table slots.
#include "tables/table_layer.h"

namespace rostelle {

// Select takes only the exact names "1" and "2", and the choice then decides which Table Open acts
// on until the next Select or CloseAll. CommitAll and CloseAll go over both slots, whichever is
// selected.
bool TableLayer::Select(std::string_view slot) {
  if (slot == "1" || slot == "2") {
    selected_ = slot == "1" ? 1 : 2;
    return true;
  }
  ErrorRecord record = TableErrorRecord(kEgBadAlias, "Alias does not exist", "", 0, "SELECT");
  record.args.emplace_back(std::string(slot));
  RaiseError(record);
  return false;
}

bool TableLayer::Open(const std::string& path, OpenMode mode, Access access) {
  bool opened = table().Open(path, mode, access);
  open_failed_for_sharing_ = table().open_failed_for_sharing();
  return opened;
}

void TableLayer::CloseAll() {
  for (Table& t : slots_) t.Close();
  selected_ = 1;
}

bool TableLayer::CommitAll() {
  bool ok = true;
  for (Table& t : slots_) {
    // A failed commit does not end the loop, so slot 2 is still written.
    if (t.is_open() && !t.Commit()) ok = false;
  }
  return ok;
}

TableLayer& Tables() {
  static TableLayer layer;
  return layer;
}

}  // namespace rostelle
