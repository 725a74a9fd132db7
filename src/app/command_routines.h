// The record view's command routines, shared by the id tables of commands.cpp and the files
// that define them (file_edit_commands.cpp, view_commands.cpp), with the common steps around a
// command. Each routine gets the record view, the command id and the WM_COMMAND lParam.
#ifndef ROSTELLE_APP_COMMAND_ROUTINES_H_
#define ROSTELLE_APP_COMMAND_ROUTINES_H_

#include "platform/win.h"

namespace rostelle::cmd {

// Save the form (DOSCATTER); fill it again from the current record and show it.
void Save();
void Reload();
// Ticks or unticks menu item `id` of the record view.
void CheckItem(int id, bool checked);
// Removes the Sort menu's ticks.
void ClearSortTicks();

win::BOOL TableCommand(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Import(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Export(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Print(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Exit(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL UndoField(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Cut(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Copy(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Paste(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL CopyToNew(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL CopyField(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL NewBlankRecord(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL DeleteRecord(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL UndoRecord(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Find(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL FindNext(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Preferences(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL TableView(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Zoom(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL SelectRecords(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL ShowAll(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL HideDeletedRecords(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Sort(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Tools(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Help(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL About(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL Navigate(win::HWND dialog, int id, win::LPARAM lParam);
win::BOOL EditNotification(win::HWND dialog, int id, win::LPARAM lParam);

}  // namespace rostelle::cmd

#endif  // ROSTELLE_APP_COMMAND_ROUTINES_H_
