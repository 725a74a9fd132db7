// Builders for the program's modal dialog templates: the template itself and the items most of
// them hold. Used by the subsystems that own such dialogs (print, preferences, select, import),
// each of which lays out its own items in dialog units.
#ifndef ROSTELLE_PLATFORM_DIALOG_ITEMS_H_
#define ROSTELLE_PLATFORM_DIALOG_ITEMS_H_

#include <utility>
#include <vector>

#include "platform/win.h"

namespace rostelle::dlg {

// A modal dialog with a caption and a close box.
inline constexpr win::DWORD kModalStyle =
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME;

// A modal template placed at (20, 20) of its owner, in 8-point `font`.
inline win::DialogTemplate ModalTemplate(const char* caption, int cx, int cy,
                                         std::vector<win::DialogItem> items,
                                         const char* font = "Helv") {
  return {caption, 20, 20, cx, cy, font, 8, kModalStyle, std::move(items)};
}

// One line of static text, 8 units high.
inline win::DialogItem Label(const char* text, int x, int y, int cx, int id = -1,
                             win::DWORD align = win::SS_LEFT) {
  return {"STATIC", id, text, x, y, cx, 8, align};
}

// A push button 14 units high that starts a group of its own.
inline win::DialogItem PushButton(int id, const char* text, int x, int y, int cx,
                                  win::DWORD type = win::BS_PUSHBUTTON) {
  return {"BUTTON", id, text, x, y, cx, 14, type | win::WS_TABSTOP | win::WS_GROUP};
}

// A single-line edit box 12 units high that scrolls sideways.
inline win::DialogItem TextBox(int id, int x, int y, int cx) {
  return {"EDIT", id, "", x,
          y,      cx, 12, win::ES_LEFT | win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP};
}

inline win::DialogItem GroupBox(const char* text, int x, int y, int cx, int cy, int id = -1) {
  return {"BUTTON", id, text, x, y, cx, cy, win::BS_GROUPBOX};
}

}  // namespace rostelle::dlg

#endif  // ROSTELLE_PLATFORM_DIALOG_ITEMS_H_
