// Which controls each record view has: the map from control ids to field positions, the edit
// limits, and the controls whose keys are subclassed. Constant tables; no state.
#ifndef ROSTELLE_FORM_VIEW_CONTROLS_H_
#define ROSTELLE_FORM_VIEW_CONTROLS_H_

#include <string>
#include <vector>

#include "platform/win.h"

namespace rostelle {

enum class ViewKind { kNone, kFull, kShort, kGeneric };

// The kind of record view `dialog` is, told by the controls it has.
ViewKind ViewOf(win::HWND dialog);

// A single-line text control and the 1-based position of its field: in the Address Book layout
// for the two Address Book views, in the Generic layout for the Generic view.
struct FieldControl {
  int id;
  int field;
};

// The view's single-line text controls other than the date, in tab order.
const std::vector<FieldControl>& TextControls(ViewKind view);
// Every edit control of the view (texts, memo, date) with the number of characters it takes.
struct EditLimit {
  int id;
  int limit;
};
std::vector<EditLimit> EditLimits(ViewKind view);

// The controls subclassed for keys, in the order they are subclassed.
std::vector<int> SubclassedControls(int table_kind, ViewKind view);

// Field positions the form addresses directly.
inline constexpr int kAddressTextFields = 21;  // MR_MS .. USER3
inline constexpr int kListField = 22;          // LIST1; LIST2 and LIST3 follow
inline constexpr int kAddressMemoField = 25;
inline constexpr int kAddressDateField = 26;
inline constexpr int kGenericLines = 6;
inline constexpr int kGenericMemoField = 7;
inline constexpr int kGenericDateField = 8;
inline constexpr int kMemoLimit = 5120;

// `text` without its trailing blanks.
std::string TrimRight(std::string text);

}  // namespace rostelle

#endif  // ROSTELLE_FORM_VIEW_CONTROLS_H_
