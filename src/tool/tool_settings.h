// rostelle-tool's reading of the program's settings file VELR.INI: where it is, and the names
// the Preferences keep for a table's sublists, so that the tool names them as the program does.
#ifndef ROSTELLE_TOOL_TOOL_SETTINGS_H_
#define ROSTELLE_TOOL_TOOL_SETTINGS_H_

#include <array>
#include <string>

#include "tables/table.h"

namespace rostelle::tool {

// The settings file the program reads (VELR.INI in the profile directory).
std::string ToolSettingsPath();

// The display names of sublists 1 to 3 of `table` (UTF-8), from section "ZUD LIST NAMES
// <alias>" of `settings`, the built-in names where none is kept.
std::array<std::string, 3> SublistNames(const std::string& settings, const Table& table);

}  // namespace rostelle::tool

#endif  // ROSTELLE_TOOL_TOOL_SETTINGS_H_
