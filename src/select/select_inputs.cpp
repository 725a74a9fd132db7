// The inputs and commands both Select Records dialogs share.
#include "select/select_inputs.h"

#include "select/select_records.h"
#include "select/select_templates.h"
#include "tables/table_layer.h"

namespace rostelle::sel {
namespace {

// Fills the controls the two dialogs have in common from a remembered SelectInputs and carries the
// user's changes back into it. ShowInputs works from the memory to the controls; SharedCommand
// then takes the commands and returns false for those left to the calling dialog, IDOK among them.
// Both need the templates to give the shared controls the same ids.
constexpr win::DWORD kSelectHelpContext = 4202;

}  // namespace

bool ShowInputs(win::HWND dialog, SelectInputs& inputs, bool skip_flags, const std::string& value) {
  // A list already made is kept, so `skip_flags` counts only while `fields` is empty.
  const bool made = inputs.fields.empty();
  if (made) inputs.fields = TableFields(Tables().slot(1), skip_flags);
  std::vector<std::string> names;
  for (const FieldEntry& f : inputs.fields) names.push_back(f.name);
  FillCombo(dialog, kFieldList, names);
  // A remembered position outside the list falls back to the first entry: with 5 names, 5 or -1
  // becomes 0, while 4 stays.
  if (inputs.field < 0 || inputs.field >= static_cast<int>(names.size())) inputs.field = 0;
  win::SendDlgItemMessage(dialog, kFieldList, win::CB_SETCURSEL, inputs.field, 0);
  win::SetDlgItemText(dialog, kValueText, value.c_str());
  SetCheck(dialog, kMatchCase, inputs.match_case);
  SetCheck(dialog, kDeletedOnly, inputs.deleted_only);
  return made;
}

bool SharedCommand(win::HWND dialog, int id, int other_dialog, SelectInputs& inputs) {
  if (id == win::IDCANCEL) {
    win::EndDialog(dialog, kSelectCancel);
  } else if (id == other_dialog) {
    win::EndDialog(dialog, kSelectSwitch);
  } else if (id == kHelp) {
    ShowHelp(dialog, kSelectHelpContext);
  } else if (id == kMatchCase) {
    // The box is set from the flipped flag, so the two agree although an auto check box also
    // toggles itself. Cancel does not undo the flip here.
    inputs.match_case = !inputs.match_case;
    SetCheck(dialog, id, inputs.match_case);
  } else if (id == kDeletedOnly) {
    inputs.deleted_only = !inputs.deleted_only;
    SetCheck(dialog, id, inputs.deleted_only);
  } else {
    return false;
  }
  return true;
}

}  // namespace rostelle::sel
