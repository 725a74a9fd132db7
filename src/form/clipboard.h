// Cut, Copy and Paste of the Edit menu on the focused control, and the Copy to Clipboard dialog
// that Copy shows when nothing is selected: the whole current record as text.
#ifndef ROSTELLE_FORM_CLIPBOARD_H_
#define ROSTELLE_FORM_CLIPBOARD_H_

#include "platform/win.h"

namespace rostelle {

inline constexpr int kCaptureText = 5910;
extern const win::DialogTemplate CAPTURE_FIELDS;

void DOCUT();
void DOPASTE();
// Copies the focused control's selection; with none, saves the form and shows the record text
// of the current record (table kind `kind`) in the Copy to Clipboard dialog owned by `dialog`.
void DOCOPY(win::HWND dialog, int kind);
void DOCAPTURE(win::HWND dialog);
win::BOOL CAPTUREDIA(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace rostelle

#endif  // ROSTELLE_FORM_CLIPBOARD_H_
