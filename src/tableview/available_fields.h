// The Available Fields dialog: the table's fields in a list, one of them chosen for the table view
// to insert as a column.
#ifndef ROSTELLE_TABLEVIEW_AVAILABLE_FIELDS_H_
#define ROSTELLE_TABLEVIEW_AVAILABLE_FIELDS_H_

#include <string>
#include <vector>

#include "platform/win.h"

namespace rostelle {

// Shows the dialog over `owner` with `fields`: the chosen field name, or "" for Cancel or no
// choice. `fields` must stay as it is while the dialog runs.
std::string PICKFIELD(win::HWND owner, const std::vector<std::string>& fields);
win::BOOL PICKLISTMO(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                     win::LPARAM lParam);

// The template of the dialog and the id of its list.
extern const win::DialogTemplate PICK_LIST;
inline constexpr int kPickList = 6007;

}  // namespace rostelle

#endif  // ROSTELLE_TABLEVIEW_AVAILABLE_FIELDS_H_
