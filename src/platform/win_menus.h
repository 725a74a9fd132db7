// Menus: resources, the menu of a window, greying and ticks.
#ifndef ROSTELLE_PLATFORM_WIN_MENUS_H_
#define ROSTELLE_PLATFORM_WIN_MENUS_H_

#include "platform/win_types.h"

namespace win {

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0100;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0004;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0020;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT kMenuError = 0xFFFFFFFFu;  // EnableMenuItem/CheckMenuItem for a missing item

// A menu resource: popups with items; an item with MF_POPUP has sub-items. Text after "\t" is
// shown right-aligned as text only; no shortcut is installed for it.
struct MenuItemTemplate {
  UINT id = 0;
  const char* text = "";
  UINT flags = MF_STRING;
  std::vector<MenuItemTemplate> items;
};
struct MenuTemplate {
  std::vector<MenuItemTemplate> popups;  // the bar: each one MF_POPUP implied
};

HMENU LoadMenu(HINSTANCE instance, const MenuTemplate* tmpl);  // a new copy each call
BOOL DestroyMenu(HMENU menu);
BOOL SetMenu(HWND window, HMENU menu);  // the window then owns the menu
HMENU GetMenu(HWND window);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // MF_* bits, kMenuError when missing
// Both return the previous state (MF_GRAYED / MF_CHECKED bits) or kMenuError.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char* text);
BOOL SetMenuItemText(HMENU menu, UINT item, UINT flags, const char* text);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
BOOL DrawMenuBar(HWND window);
// Acts as if the user chose the item `id` of the window's menu (sends WM_COMMAND(id, 0)), or
// opened the popup at `position` (sends WM_INITMENUPOPUP(popup, position)). For tests and scripts.
BOOL ChooseMenuItem(HWND window, UINT id);
BOOL OpenMenuPopup(HWND window, int position);

}  // namespace win

#endif  // ROSTELLE_PLATFORM_WIN_MENUS_H_
