// The tables' OEM character set against the interface's.
#ifndef ROSTELLE_PLATFORM_WIN_CHARSETS_H_
#define ROSTELLE_PLATFORM_WIN_CHARSETS_H_

#include "platform/win_types.h"

namespace win {

// The tables' OEM set (code page 437) against the interface's set (UTF-8 here). A character the
// OEM set lacks becomes "?".
std::string OemToAnsi(const std::string& oem);
std::string AnsiToOem(const std::string& ansi);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_CHARSETS_H_
