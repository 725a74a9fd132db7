// Small helpers shared by the Find and Select Records dialogs: reading controls, the date
// format in force, the message boxes and the help topic. Internal to the select library.
#ifndef ROSTELLE_SELECT_DIALOG_SUPPORT_H_
#define ROSTELLE_SELECT_DIALOG_SUPPORT_H_

#include <string>
#include <vector>

#include "platform/win.h"
#include "tables/date.h"
#include "tables/field.h"
#include "tables/table.h"

namespace rostelle::sel {

// One entry of a dialog's field list.
struct FieldEntry {
  std::string name;
  FieldType type;
};

// The fields of `table` in position order; `skip_flags` leaves out the logical fields.
std::vector<FieldEntry> TableFields(const Table& table, bool skip_flags);

bool Checked(win::HWND dialog, int id);
void SetCheck(win::HWND dialog, int id, bool on);
std::string ItemText(win::HWND dialog, int id);
int ComboSelection(win::HWND dialog, int id);  // -1 for none
std::string ComboText(win::HWND dialog, int id, int index);
void FillCombo(win::HWND dialog, int id, const std::vector<std::string>& entries);

// The help topic with context number `context` from the program's help file, in `program_dir`
// (with its trailing "/") or, without it, in ProgramDir.
void ShowHelp(win::HWND dialog, win::DWORD context);
void ShowHelp(win::HWND dialog, win::DWORD context, const std::string& program_dir);

}  // namespace rostelle::sel

#endif  // ROSTELLE_SELECT_DIALOG_SUPPORT_H_
