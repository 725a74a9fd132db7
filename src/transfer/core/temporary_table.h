// The temporary table an import reads a text file, a Cardfile, a DOS list or a vCard file into:
// "T$hhmmss.dbf" in the open table's directory, created exclusively (never through a link, a
// taken name moving on to the next free second); with a memo field, its memo file "T$hhmmss.dbt"
// is made exclusively beside it too (a table name whose memo name is taken is passed over).
// Both are removed when the object goes, on every way out. Every later open is by name, so each
// is checked to have found the file made (its device and inode): a name swapped meanwhile for a
// link or another file is refused.
#ifndef ROSTELLE_TRANSFER_CORE_TEMPORARY_TABLE_H_
#define ROSTELLE_TRANSFER_CORE_TEMPORARY_TABLE_H_

#include <sys/types.h>

#include <string>

#include "tables/field.h"
#include "tables/table.h"
#include "tables/temp_file.h"

namespace rostelle {

class TemporaryTable {
 public:
  TemporaryTable() = default;
  TemporaryTable(TemporaryTable&&) = default;
  TemporaryTable& operator=(TemporaryTable&&) = default;

  // Creates the empty table in `dir`. Failures go to RaiseError (EG_CREATE, EG_WRITE); false
  // after one.
  bool Create(const std::string& dir, const FieldList& fields);
  bool valid() const { return file_.valid(); }
  const std::string& path() const { return file_.path(); }
  // Removes the table now (the destructor does it otherwise).
  void Remove() {
    memo_ = TempFile();
    file_ = TempFile();
  }

  // Whether path() still names the file Create made.
  bool NamesItsFile() const;
  // For `table` just opened by path(): true when it is the file made; otherwise closes it and
  // raises EG_OPEN, and returns false.
  bool CheckOpened(Table& table) const;

 private:
  TempFile file_;
  TempFile memo_;  // invalid when no field is a memo field
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_TEMPORARY_TABLE_H_
