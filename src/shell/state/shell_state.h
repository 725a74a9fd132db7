// The program-wide state of the shell, shared by every routine of the program. One thread owns
// it all; defined in shell_state.cpp with the initial values the program starts from.
#ifndef ROSTELLE_SHELL_STATE_SHELL_STATE_H_
#define ROSTELLE_SHELL_STATE_SHELL_STATE_H_

#include <string>

#include "platform/win.h"
#include "tables/date.h"

namespace rostelle {

extern win::HINSTANCE Instance;      // the program instance
extern win::HWND MainWindow;         // the hidden main window
extern win::HWND RecordView;         // the record view that exists now, or null
extern std::string ProgramDir;       // directory of the executable, with a trailing "/"
extern std::string IniFile;          // "VELR.INI"
extern std::string DateFormatCode;   // the `Date Format` setting, "1" to "4"
extern bool MaxReachedWarning;       // show the field-width-reached dialog
extern std::string CurrentTablePath; // full path of the open table (OEM bytes)
extern int TableKind;                // 0 Address Book, 1 Generic
extern bool FullView;                // the full (true) or short Address Book view is in use
extern bool NewRecord;               // the form shows a new record not yet in the table
extern bool RecordLocked;            // the lock taken at the last display succeeded
extern bool FindActive;              // the last Find found a record
extern bool HideDeleted;             // Hide Deleted Records is on
extern bool SortOrdersUnavailable;   // the sort orders cannot be used (disk space)
extern bool TableViewOpen;           // the table view window exists
extern win::HWND TableViewWindow;    // the table view window, or null
extern bool ExitRequested;           // the record view asked the loop to end the program
extern int ViewRequest;              // 0 none, 1 short, 2 full Address Book view, 3 Generic view
extern bool StartMinimized;          // started with SW_SHOWMINNOACTIVE
extern bool NetworkError;            // a quiet open or append-lock failure was settled
// Display names: List1Name..List3Name, User1Name..User3Name, Line1Name..Line6Name.
extern std::string ListNames[3];
extern std::string UserNames[3];
extern std::string LineNames[6];
extern std::string DefaultLabelFile;   // handed to the print command
extern std::string DefaultBitmapFile;  // handed to the print command

// The date format in force, read from DateFormatCode as the settings file reads numbers.
DateFormat DateFormatInForce();

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_STATE_SHELL_STATE_H_
