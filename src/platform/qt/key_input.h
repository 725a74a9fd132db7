// Keyboard input for the Windows-shaped layer: virtual-key and character codes for Qt key
// events, the Ctrl/Shift state GetKeyState reports, and the filter that sends a control's key
// and focus events through its window procedure before Qt's widget sees them.
#ifndef ROSTELLE_PLATFORM_QT_KEY_INPUT_H_
#define ROSTELLE_PLATFORM_QT_KEY_INPUT_H_

#include <QKeyEvent>
#include <QWidget>

#include "platform/qt/window_table.h"

namespace win::backend {

int VirtualKeyFor(const QKeyEvent* event);  // 0 for keys the layer does not name
int CharacterFor(const QKeyEvent* event);   // the WM_CHAR code, 0 when the key makes none
LPARAM KeyData(const QKeyEvent* event);     // repeat count 1, scan code in bits 16-23
void NoteModifiers(Qt::KeyboardModifiers modifiers);

// Routes the control's key presses and focus changes through its window procedure.
void InstallControlFilter(QWidget* control);

// Used by a control's own procedure for WM_KEYDOWN / WM_CHAR: lets the pending Qt event go on
// when the message is the one it produced, else gives the key to the widget directly.
void PassKeyToWidget(Window* control, UINT message, WPARAM code);

// Puts `ch` into an edit control as if it had been typed (8 deletes back, 10 and 13 break lines).
void InsertCharacter(Window* edit, int ch);

// The dialog manager's keys: Enter and Esc in `dialog` while `focus` has the focus. True when
// the key was taken.
bool DialogManagerKey(Window* dialog, Window* focus, int virtual_key);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_KEY_INPUT_H_
