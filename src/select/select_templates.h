// The dialog templates of Find ("DialogFind") and Select Records ("SimpleZUDMask",
// "SimpleGENMask", "AdvancedMask") and the ids of their controls. Constant data in dialog units,
// owned by the dialogs beside them.
#ifndef ROSTELLE_SELECT_SELECT_TEMPLATES_H_
#define ROSTELLE_SELECT_SELECT_TEMPLATES_H_

#include "platform/win.h"

namespace rostelle::sel {

// Find.
inline constexpr int kFindText = 5801;
inline constexpr int kFindFields = 6001;
inline constexpr int kFindAnywhere = 8202;
inline constexpr int kFindAtBeginning = 8203;
// Shared by Find and both Select Records dialogs.
inline constexpr int kMatchCase = 8201;
inline constexpr int kHelp = 8003;
// Select Records.
inline constexpr int kValueText = 5802;
inline constexpr int kFieldList = 6002;
inline constexpr int kDeletedOnly = 8215;
inline constexpr int kSublistGroup = 301;
inline constexpr int kSublist1 = 8212;  // 8213, 8214
inline constexpr int kAdvanced = 8011;
inline constexpr int kSimple = 8012;
inline constexpr int kOperators = 6003;
inline constexpr int kLines = 6004;
inline constexpr int kAddTerm = 8006;
inline constexpr int kStartGroup = 8013;
inline constexpr int kAnd = 8004;
inline constexpr int kOr = 8005;
inline constexpr int kEndGroup = 8014;
inline constexpr int kNewExpression = 8007;

}  // namespace rostelle::sel

namespace rostelle {

// Items in tab order: each box after its label, the buttons last.
extern const win::DialogTemplate DialogFind;
extern const win::DialogTemplate SimpleZUDMask;
extern const win::DialogTemplate SimpleGENMask;
extern const win::DialogTemplate AdvancedMask;

}  // namespace rostelle

#endif  // ROSTELLE_SELECT_SELECT_TEMPLATES_H_
