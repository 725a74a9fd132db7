// The dialog templates of the three record views: DIALOG_1 (full Address Book view), DIALOG_2
// (short Address Book view) and DIALOG_3 (Generic view). Constant data in dialog units; the
// bottom strip of each is left free for the status bar the shell paints there.
#ifndef ROSTELLE_RESOURCES_DIALOGS_H_
#define ROSTELLE_RESOURCES_DIALOGS_H_

#include "platform/win.h"

namespace rostelle::res {

// Items are listed in tab order: each field's label just before its box, the buttons last.
extern const win::DialogTemplate DIALOG_1;
extern const win::DialogTemplate DIALOG_2;
extern const win::DialogTemplate DIALOG_3;

// Height in dialog units of the strip kept free at the bottom of every record view (26 pixels
// at the metrics of the templates' font).
inline constexpr int kStatusStripHeight = 14;

}  // namespace rostelle::res

#endif  // ROSTELLE_RESOURCES_DIALOGS_H_
