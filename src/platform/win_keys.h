// Virtual-key codes and the state of the modifier keys.
#ifndef ROSTELLE_PLATFORM_WIN_KEYS_H_
#define ROSTELLE_PLATFORM_WIN_KEYS_H_

#include "platform/win_types.h"

namespace win {

// Letters are their upper-case character codes (65-90) and digits theirs (48-57).
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 160;
constexpr int VK_CONTROL = 161;
constexpr int VK_MENU = 162;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 150;
constexpr int VK_UP = 151;
constexpr int VK_RIGHT = 152;
constexpr int VK_DOWN = 153;
constexpr int VK_INSERT = 154;
constexpr int VK_DELETE = 155;
constexpr int VK_F1 = 112;  // F2 ... F12 follow
constexpr int VK_PLUS = 186;
constexpr int VK_COMMA = 188;
constexpr int VK_MINUS = 187;
constexpr int VK_PERIOD = 190;

// High bit (0x8000) set while the key is down. Knows VK_CONTROL, VK_SHIFT and VK_MENU.
short GetKeyState(int virtual_key);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_KEYS_H_
