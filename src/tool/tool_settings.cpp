// The settings file as rostelle-tool reads it: its path and the sublist names.
#include "tool/tool_settings.h"

#include "base/profile.h"
#include "resources/string_ids.h"
#include "resources/strings.h"

namespace rostelle::tool {

std::string ToolSettingsPath() { return ResolveProfilePath(res::String(res::kIdsSettingsFile)); }

std::array<std::string, 3> SublistNames(const std::string& settings, const Table& table) {
  static const int kDefaults[] = {res::kIdsList1Name, res::kIdsList2Name, res::kIdsList3Name};
  std::array<std::string, 3> names;
  for (int n = 0; n < 3; ++n) {
    names[n] = GetProfileText(settings, "ZUD LIST NAMES " + table.alias(),
                              "List" + std::to_string(n + 1) + "Name", res::String(kDefaults[n]));
  }
  return names;
}

}  // namespace rostelle::tool
