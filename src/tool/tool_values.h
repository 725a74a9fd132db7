// Values on rostelle-tool's command line and in its dump: NAME=VALUE assignments checked against
// a table before anything is written, record numbers, and the text form of each field type.
// Command-line and dump text is UTF-8; the tables hold code page 437.
#ifndef ROSTELLE_TOOL_TOOL_VALUES_H_
#define ROSTELLE_TOOL_TOOL_VALUES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/table.h"

namespace rostelle::tool {

struct Assignment {
  int position;  // 1-based field position
  FieldValue value;
};

// Parses args[first..] as NAME=VALUE for `table`: field names without regard to case; C text
// converted to code page 437 (a character it lacks, or a line break, is refused) and no wider
// than the field; N a number that fits; L T/F, Y/N,
// true/false; D YYYY-MM-DD or empty; M text with \n, \t and \\ escapes (code page 437 too).
// Throws ToolFailure.
std::vector<Assignment> ParseAssignments(const Table& table, const std::vector<std::string>& args,
                                         size_t first);
// Writes the values as one change: of the current (locked) record, or with
// Table::RecordEdit::Kind::kNewRecord of a new record that is appended. The record goes to the
// file in one write, then the table is made durable (Table::Commit). Throws ToolFailure (or the
// table's error) when a value or the write is refused; the table is then unchanged.
void ApplyAssignments(Table& table, const std::vector<Assignment>& assignments,
                      Table::RecordEdit::Kind kind);

// A record number of `table` (1 to the record count); throws ToolFailure.
uint32_t ParseRecordNumber(Table& table, const std::string& text);

// One field of the current record as the dump shows it (UTF-8, trailing blanks removed, dates
// YYYY-MM-DD or empty, logicals T/F, tabs, newlines and backslashes escaped).
std::string DumpField(Table& table, int position);

// Escapes for one dump line: "\" -> "\\", tab -> "\t", CR LF or LF -> "\n", lone CR -> "\r".
std::string EscapeText(std::string_view text);
// The reverse for memo values: "\n" becomes CR LF (the memo line end), "\t" a tab, "\\" "\".
std::string UnescapeMemo(std::string_view text);

}  // namespace rostelle::tool

#endif  // ROSTELLE_TOOL_TOOL_VALUES_H_
