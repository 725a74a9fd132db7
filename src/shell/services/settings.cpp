// Reading and writing the program's settings in VELR.INI (IniFile), for every part of the
// program that keeps a setting.
#include "base/profile.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"

namespace rostelle {

std::string ReadSetting(const char* section, const char* key, const char* default_value) {
  char buffer[kProfileValueBuffer];
  win::GetPrivateProfileString(section, key, default_value, buffer, sizeof buffer, IniFile.c_str());
  return buffer;
}

void WriteSetting(const char* section, const char* key, const std::string& value) {
  win::WritePrivateProfileString(section, key, value.c_str(), IniFile.c_str());
}

}  // namespace rostelle
