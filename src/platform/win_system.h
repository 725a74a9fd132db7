// The system: module file name, clocks, free space, the start-up show command, starting
// programs, and modules.
#ifndef ROSTELLE_PLATFORM_WIN_SYSTEM_H_
#define ROSTELLE_PLATFORM_WIN_SYSTEM_H_

#include "platform/win_types.h"

namespace win {

int GetModuleFileName(HMODULE module, char* buffer, int size);  // the executable's real path
DWORD GetTickCount();          // milliseconds since an arbitrary start, monotonic
UINT GetDoubleClickTime();     // milliseconds
// Free bytes for an unprivileged user on the file system holding `path` (an existing file or
// directory, or a path whose directory exists); -1 when that cannot be found.
long long GetDiskFreeSpace(const char* path);
// The show command the program was started with: SW_SHOWMINNOACTIVE when the environment has
// ROSTELLE_START_MINIMIZED=1, else SW_SHOWNORMAL.
int StartupShowCommand();
UINT SetHandleCount(UINT count);  // returns `count`; file handles are not rationed here
// Starts a program without a shell: the command line is split at blanks (double quotes group)
// into the program and its arguments. >= 32 on success, < 32 on failure (2: not found).
UINT WinExec(const char* command_line, int show);

// Modules. "knx3d.dll" is the plugin file in the program directory; "KRNL386.EXE" is a built-in
// module with GlobalCompact; a ".drv" name is the printer pseudo-driver. A result below 32 is a
// failure code.
HINSTANCE LoadLibrary(const char* name);
FARPROC GetProcAddress(HINSTANCE module, const char* name);
BOOL FreeLibrary(HINSTANCE module);
inline bool LoadFailed(HINSTANCE module) {
  return reinterpret_cast<std::uintptr_t>(module) < 32;
}
DWORD GlobalCompact(DWORD bytes);  // how much could be free; nothing is actually moved

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_SYSTEM_H_
