// The record view's status bar: the text of the record position, kept apart from the painting
// so that it can be checked on its own. The painting routines are declared in shell/services/shell_services.h.
#ifndef ROSTELLE_SHELL_SERVICES_STATUS_BAR_H_
#define ROSTELLE_SHELL_SERVICES_STATUS_BAR_H_

#include <cstdint>
#include <string>

#include "platform/win.h"

namespace rostelle {

// Height of the strip at the bottom of the record view's client area.
inline constexpr int kStatusBarHeight = 26;

// "Record" + the number padded to ten + " of" + the count padded to ten, with the deleted or new
// record remark. `count` is the number of records in the table; `record` the physical number.
std::string RecordPositionText(bool new_record, std::uint32_t record, std::uint32_t count,
                               bool deleted);

// The rectangle the text is centred in, for a client rectangle `client`.
win::RECT StatusTextRect(const win::RECT& client);

// The last text XMESSAGE showed (what the bar says now, for the scripted command channel).
const std::string& LastStatusText();

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_SERVICES_STATUS_BAR_H_
