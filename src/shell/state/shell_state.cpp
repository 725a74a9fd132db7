// The program-wide state of the shell with the values the program starts from. Owned by the
// one GUI thread; every subsystem reads and writes it through shell_state.h.
#include "shell/state/shell_state.h"

#include "base/profile.h"

namespace rostelle {

win::HINSTANCE Instance = nullptr;
win::HWND MainWindow = nullptr;
win::HWND RecordView = nullptr;
std::string ProgramDir;
std::string IniFile;
std::string DateFormatCode = "1";
bool MaxReachedWarning = true;
std::string CurrentTablePath;
int TableKind = 0;
bool FullView = true;
bool NewRecord = false;
bool RecordLocked = true;
bool FindActive = false;
bool HideDeleted = false;
bool SortOrdersUnavailable = false;
bool TableViewOpen = false;
win::HWND TableViewWindow = nullptr;
bool ExitRequested = false;
int ViewRequest = 0;
bool StartMinimized = false;
bool NetworkError = false;
std::string ListNames[3];
std::string UserNames[3];
std::string LineNames[6];
// Kept exactly as the print command has always been handed them, doubled backslashes and all.
std::string DefaultLabelFile = "c:\\\\zud\\\\ABXLBL.PRO";
std::string DefaultBitmapFile = "C:\\\\ZUD\\\\ZUD.BMP";

DateFormat DateFormatInForce() { return DateFormatFromCode(ProfileNumber(DateFormatCode)); }

}  // namespace rostelle
