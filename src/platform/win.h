// The platform layer: a small Windows-shaped API of our own (namespace win), implemented on Qt 6
// in platform/qt/. Application code sees only these headers; they include no Qt header. All calls
// are made from the one GUI thread. Text crosses as UTF-8 (const char* / std::string).
// This header gathers every part; each part can also be included alone.
#ifndef ROSTELLE_PLATFORM_WIN_H_
#define ROSTELLE_PLATFORM_WIN_H_

#include "platform/win_types.h"
#include "platform/win_messages.h"
#include "platform/win_keys.h"
#include "platform/win_styles.h"
#include "platform/win_windows.h"
#include "platform/win_queue.h"
#include "platform/win_dialogs.h"
#include "platform/win_menus.h"
#include "platform/win_drawing.h"
#include "platform/win_boxes.h"
#include "platform/win_charsets.h"
#include "platform/win_settings.h"
#include "platform/win_system.h"
#include "platform/win_dde.h"
#include "platform/win_help.h"
#include "platform/win_automation.h"

#endif  // ROSTELLE_PLATFORM_WIN_H_
