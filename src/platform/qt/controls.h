// The control classes EDIT, BUTTON, STATIC, LISTBOX and COMBOBOX: their Qt widgets, the
// notifications they send their parent, and their own window procedures (the procedure a
// subclassing procedure passes messages on to).
#ifndef ROSTELLE_PLATFORM_QT_CONTROLS_H_
#define ROSTELLE_PLATFORM_QT_CONTROLS_H_

#include <QString>
#include <QWidget>
#include <string>

#include "platform/qt/window_table.h"

namespace win::backend {

// The kind for a control class name (any case); kPlain when it is not a control class.
Kind ControlKind(const std::string& class_name);
// Makes the control's widget inside `parent_client` and connects its notifications.
QWidget* CreateControlWidget(Window* control, QWidget* parent_client, const char* text);
WNDPROC ControlProc(Kind kind);
// Sends WM_COMMAND(id, MAKELONG(control, code)) to the control's parent.
void Notify(Window* control, UINT code);
// The list box property holding the item its last LBN_SELCHANGE (or the program's own
// LB_SETCURSEL) chose, -1 for none: a notification goes out only when the choice changes.
inline constexpr const char* kNotifiedRow = "rostelle_notified_row";
// LB_SETTABSTOPS: stops in dialog units (none: every 32).
void SetTabStops(HWND list, const int* stops, int count);

// Text of an edit control as the program sees it (CR LF line breaks) and its length in
// characters as EM_LIMITTEXT counts them.
std::string EditText(Window* edit);
int EditLength(Window* edit);

// The UTF-8 text an lParam points at (null: empty).
QString FromUtf8(LPARAM p);
// Copies `text` into the caller's buffer of `size` bytes, never splitting a character; returns
// the bytes copied.
LRESULT CopyOut(const std::string& text, WPARAM size, LPARAM buffer);
// The same for a buffer the caller sized from a *_GETTEXTLEN answer.
LRESULT CopyUnbounded(const std::string& text, LPARAM buffer);
// The EDIT class's own procedure (edit_proc.cpp).
LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_CONTROLS_H_
