// Table helpers for the print tests, pure (no Qt): label style tables made from a few rows, and
// any table read back as text. Shared by the print core's tests and the print dialogs' fixture.
#ifndef ROSTELLE_PRINT_PRINT_CORE_TEST_SUPPORT_H_
#define ROSTELLE_PRINT_PRINT_CORE_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "tables/field.h"

namespace rostelle::testing {

// One row of a label style table (see print/label_styles.h for the fields).
struct StyleRow {
  const char* name;
  const char* def;
  bool bitmap, ret;
  int across, down, lines;
};

// The fields of a label style table, in the order the shipped table has them.
FieldList LabelStyleFields();
// Creates the table at `path` with `fields` and appends `rows` (fields the rows fill must be
// among `fields`); a failure fails the test.
void MakeLabelStyles(const std::string& path, const FieldList& fields,
                     const std::vector<StyleRow>& rows);

// Every record of the table at `path` in record order, each field's text without trailing
// blanks; empty when it cannot be opened.
std::vector<std::vector<std::string>> TableRows(const std::string& path);

}  // namespace rostelle::testing

#endif  // ROSTELLE_PRINT_PRINT_CORE_TEST_SUPPORT_H_
