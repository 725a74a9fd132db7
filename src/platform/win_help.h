// Help: the help viewer on a help file.
#ifndef ROSTELLE_PLATFORM_WIN_HELP_H_
#define ROSTELLE_PLATFORM_WIN_HELP_H_

#include "platform/win_types.h"

namespace win {

constexpr UINT HELP_CONTEXT = 1;       // data: the context number of the topic to show
constexpr UINT HELP_QUIT = 2;          // closes the help viewer
constexpr UINT HELP_CONTENTS = 3;      // shows the contents topic
constexpr UINT HELP_HELPONHELP = 4;    // shows the file's topic on using Help
constexpr UINT HELP_PARTIALKEY = 261;  // opens the keyword search (nothing typed yet)
// Opens the help viewer on `help_file` (or brings it forward; a different file replaces the
// one shown) and carries out `command`. The viewer is a window of its own, not owned by
// `window`; it stays open until HELP_QUIT. A help file that is missing or malformed, or a topic
// the file lacks, is reported in a message box owned by `window`, and FALSE is returned.
BOOL WinHelp(HWND window, const char* help_file, UINT command, DWORD data);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_HELP_H_
