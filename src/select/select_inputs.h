// What the simple and the advanced Select Records dialogs do alike: the field list, the value
// box and the two check boxes on opening, the commands both answer, and the help topic. Internal
// to the select library.
#ifndef ROSTELLE_SELECT_SELECT_INPUTS_H_
#define ROSTELLE_SELECT_SELECT_INPUTS_H_

#include <string>
#include <vector>

#include "platform/win.h"
#include "select/condition_text.h"
#include "select/dialog_support.h"

namespace rostelle::sel {

// The part of a dialog's memory (select_memory.h) both dialogs keep.
struct SelectInputs {
  std::vector<FieldEntry> fields;  // made at the first use for the kind
  int field = 0;                   // list position of the field last taken
  bool match_case = false;
  bool deleted_only = false;
};

inline select::MatchCase MatchCaseOf(const SelectInputs& inputs) {
  return inputs.match_case ? select::MatchCase::kExact : select::MatchCase::kIgnore;
}
inline select::DeletedOnly DeletedOnlyOf(const SelectInputs& inputs) {
  return inputs.deleted_only ? select::DeletedOnly::kYes : select::DeletedOnly::kNo;
}

// On opening: makes the field list at its first use (from the table in slot 1; `skip_flags`
// leaves out the logical fields), fills the dialog's list with it and selects the remembered
// field, puts `value` into the value box and sets both check boxes. True when the field list
// was made now.
bool ShowInputs(win::HWND dialog, SelectInputs& inputs, bool skip_flags, const std::string& value);

// Cancel, the button `other_dialog` (which ends the dialog to open the other one), Help, and the
// two check boxes, which change `inputs` at once. False for any other command.
bool SharedCommand(win::HWND dialog, int id, int other_dialog, SelectInputs& inputs);

}  // namespace rostelle::sel

#endif  // ROSTELLE_SELECT_SELECT_INPUTS_H_
