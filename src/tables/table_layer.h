// The two table slots: "1" holds the current table, "2" is the scratch slot that a command
// opens and closes within itself. Operations act on the selected slot's Table. One process-wide
// TableLayer (Tables()); the hidden-deleted switch is process-wide too (table.h).
#ifndef ROSTELLE_TABLES_TABLE_LAYER_H_
#define ROSTELLE_TABLES_TABLE_LAYER_H_

#include <array>
#include <string>
#include <string_view>

#include "tables/table.h"

namespace rostelle {

class TableLayer {
 public:
  TableLayer() = default;
  TableLayer(const TableLayer&) = delete;
  TableLayer& operator=(const TableLayer&) = delete;

  // Selects slot "1" or "2"; any other name raises EG_BADALIAS and keeps the selection.
  bool Select(std::string_view slot);
  int selected() const { return selected_; }

  // The selected slot's table, open or not (operations on a closed one raise EG_NOTABLE).
  Table& table() { return slots_[selected_ - 1]; }
  Table& slot(int number) { return slots_[number == 2 ? 1 : 0]; }

  // Opens `path` in the selected slot, closing what was there.
  bool Open(const std::string& path, OpenMode mode, Access access);
  // Set after an open that failed because another program holds the table.
  bool open_failed_for_sharing() const { return open_failed_for_sharing_; }
  void Close() { table().Close(); }
  // Closes both slots and selects slot "1".
  void CloseAll();
  // Writes the changes of both slots to disk.
  bool CommitAll();

 private:
  std::array<Table, 2> slots_;
  int selected_ = 1;
  bool open_failed_for_sharing_ = false;
};

// The process-wide table layer.
TableLayer& Tables();

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_TABLE_LAYER_H_
