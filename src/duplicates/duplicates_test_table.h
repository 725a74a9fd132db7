// For the duplicate finder's tests: Address Book tables in a temporary directory, filled from
// rows of field values, and the contacts fixture (testdata/contacts.txt) with its known groups.
#ifndef ROSTELLE_DUPLICATES_DUPLICATES_TEST_TABLE_H_
#define ROSTELLE_DUPLICATES_DUPLICATES_TEST_TABLE_H_

#include <map>
#include <string>
#include <vector>

#include "tables/table.h"

namespace rostelle::testing {

// Field values by name (UTF-8, converted to code page 437), the rest blank.
using ContactRow = std::map<std::string, std::string>;

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Creates an Address Book table at `path` holding `rows` in order (record n = rows[n - 1]).
void MakeContactTable(const std::string& path, const std::vector<ContactRow>& rows);

// The record bytes of a table file (everything after its header), to compare byte for byte.
std::string RecordBytes(const std::string& dbf);

// The fixture: its rows, and for each row its group label ("" for a person recorded once).
struct ContactFixture {
  std::vector<ContactRow> rows;
  std::vector<std::string> groups;
};
ContactFixture LoadContactFixture();

}  // namespace rostelle::testing

#endif  // ROSTELLE_DUPLICATES_DUPLICATES_TEST_TABLE_H_
