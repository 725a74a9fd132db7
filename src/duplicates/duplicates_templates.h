// The Find Duplicates dialog's template ("DialogDuplicates") and its control ids: the group's
// reasons, up to three records side by side (a field-name column, one list per record with the
// "keep this record" radio button above it, and the merged record), and the buttons.
#ifndef ROSTELLE_DUPLICATES_DUPLICATES_TEMPLATES_H_
#define ROSTELLE_DUPLICATES_DUPLICATES_TEMPLATES_H_

#include "platform/win.h"

namespace rostelle {
namespace dup {

inline constexpr int kColumns = 3;  // records shown side by side

inline constexpr int kGroupText = 7301;
inline constexpr int kReasonText = 7302;
inline constexpr int kFieldNames = 7303;
inline constexpr int kKeepRadio1 = 7311;  // 7311 .. 7313
inline constexpr int kRecordList1 = 7321;  // 7321 .. 7323
inline constexpr int kMergedList = 7330;
inline constexpr int kMergeButton = 7341;
inline constexpr int kNotDuplicatesButton = 7342;
inline constexpr int kSkipButton = 7343;
inline constexpr int kHelpButton = 7344;

}  // namespace dup

extern const win::DialogTemplate DialogDuplicates;

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_DUPLICATES_TEMPLATES_H_
