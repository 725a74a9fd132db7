// One label per household in the Print Records dialog: the count of labels saved, shown before
// anything is printed, and the label data table of the households.
#include <string>

#include "print/household_labels.h"
#include "print/print_dialog.h"
#include "print/print_session.h"

namespace rostelle {

bool MakeHouseholdPrint(win::HWND dialog, const LabelSource& source, const LabelOptions& options,
                        const std::string& path, bool* made) {
  Households households;
  {
    win::WaitCursor wait;
    households = FindHouseholds(source.table);
  }
  std::string text = std::to_string(households.records) + " records print as " +
                     std::to_string(households.members.size()) + " household labels: " +
                     std::to_string(households.labels_saved()) + " labels saved.";
  if (win::MessageBox(dialog, text.c_str(), "One Label per Household",
                      win::MB_OKCANCEL | win::MB_ICONINFORMATION) != win::IDOK) {
    return false;
  }
  win::WaitCursor wait;
  *made = MakeHouseholdLabels(source, options, PrintHeld.household_naming, path, nullptr);
  return true;
}

}  // namespace rostelle
