// The program-wide state of Find and Select Records. It lives until the program ends (nothing
// is stored in the settings file) and is shared by both table kinds; one thread owns it.
#ifndef ROSTELLE_SELECT_SELECT_STATE_H_
#define ROSTELLE_SELECT_SELECT_STATE_H_

#include <string>

namespace rostelle {

// Find.
extern std::string FindText;       // the search text as last typed (UTF-8)
extern std::string FindField;      // name of the field last chosen, or "< All Fields >"
extern char FindFieldType;         // type of the chosen field: 'C', 'M', 'D', 'L' or 0
extern bool FindMatchCase;         // compare letters exactly
extern bool FindAtBeginning;       // character fields: match at the start of the field
extern std::string FindCondition;  // the condition of the last field search (OEM)

// Select Records.
extern std::string FilterExpression;  // the expression of the last selection built (UTF-8)
extern int SelectDialogKind;          // 0 simple, 1 advanced: the dialog Select Records opens

// Puts the state above, and the dialogs' remembered inputs, back to their start values.
void ResetSelectState();

}  // namespace rostelle

#endif  // ROSTELLE_SELECT_SELECT_STATE_H_
