// The templates of the import dialogs, IMPORT_MATCH ("Import Match Fields"), SDF_IMPORT ("SDF
// Import Structure"), TEXT_IMPORT ("Text Import": a text file's character set, separator and
// heading row) and LACKING_CHARS (the choice for characters the table cannot hold), and the ids
// of their controls. Constant data in dialog units, owned by the
// dialogs beside them.
#ifndef ROSTELLE_TRANSFER_COMMANDS_TRANSFER_TEMPLATES_H_
#define ROSTELLE_TRANSFER_COMMANDS_TRANSFER_TEMPLATES_H_

#include "platform/win.h"

namespace rostelle::xfer {

// Import Match Fields.
inline constexpr int kSourceList = 6008;
inline constexpr int kTargetList = 6009;
inline constexpr int kJoinList = 6010;
inline constexpr int kMatchAll = 8010;
inline constexpr int kJoinField = 8015;
inline constexpr int kRemoveJoin = 8008;
inline constexpr int kShowNames = 8210;
inline constexpr int kShowContent = 8211;
inline constexpr int kNextSample = 8125;
inline constexpr int kPreviousSample = 8126;
inline constexpr int kMatchStatus = 7007;

// SDF Import Structure.
inline constexpr int kSampleEdit = 5912;
inline constexpr int kSampleList = 6011;
inline constexpr int kSelectField = 8006;
inline constexpr int kSdfHelp = 8003;

// Text Import.
inline constexpr int kCharsetCombo = 6030;
inline constexpr int kSeparatorCombo = 6031;
inline constexpr int kPreviewList = 6032;
inline constexpr int kHeadingsCheck = 8220;

// Characters the table cannot hold.
inline constexpr int kLackingText = 7030;
inline constexpr int kNearestLetters = 8221;
inline constexpr int kSkipRecords = 8222;

}  // namespace rostelle::xfer

namespace rostelle {

extern const win::DialogTemplate IMPORT_MATCH;
extern const win::DialogTemplate SDF_IMPORT;
extern const win::DialogTemplate TEXT_IMPORT;
extern const win::DialogTemplate LACKING_CHARS;

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_COMMANDS_TRANSFER_TEMPLATES_H_
