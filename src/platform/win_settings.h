// Settings files in the profile format: reading and writing keys.
#ifndef ROSTELLE_PLATFORM_WIN_SETTINGS_H_
#define ROSTELLE_PLATFORM_WIN_SETTINGS_H_

#include "platform/win_types.h"

namespace win {

// A file name without a directory lives in the Windows directory. Values are cut to 159
// characters (and to size - 1). A null value to Write deletes the key, a null key the section.
int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, int size, const char* file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
int GetProfileString(const char* section, const char* key, const char* default_value,
                     char* buffer, int size);  // WIN.INI
UINT GetWindowsDirectory(char* buffer, UINT size);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_SETTINGS_H_
