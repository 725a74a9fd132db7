// Message boxes whose caption, and text where given by id, come from the string table: the one
// way the form and the subsystems tell the user of a refusal or a result.
#ifndef ROSTELLE_SHELL_SERVICES_TELL_H_
#define ROSTELLE_SHELL_SERVICES_TELL_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// Shows `text` over `owner` with the caption `caption_id` and `style` (MB_ICON..., buttons);
// returns the button chosen.
int Tell(win::HWND owner, const std::string& text, int caption_id, win::UINT style);
int Tell(win::HWND owner, int text_id, int caption_id, win::UINT style);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_SERVICES_TELL_H_
