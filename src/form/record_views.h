// The record form: the three record views, the record buffer they show, and the routines that
// fill the form from the current record, show it and write it back.
#ifndef ROSTELLE_FORM_RECORD_VIEWS_H_
#define ROSTELLE_FORM_RECORD_VIEWS_H_

#include <string>

#include "platform/win.h"

namespace rostelle {

// The form's values, independent of the view that shows them. Texts are UTF-8 while shown and
// OEM bytes after DOSCATTER has read them back for writing.
struct RecordBuffer {
  std::string address[21];  // MR_MS .. USER3, in layout order (positions 1 to 21)
  bool lists[3] = {false, false, false};
  std::string lines[6];     // LINE1 .. LINE6
  std::string memo;
  std::string date;         // in the current date format
};
extern RecordBuffer Buffer;

// The dialog procedure the record views are created with. The form lies below the shell's
// command dispatch, so the dispatch registers its procedure (OPENDLGMOD) here at start-up;
// tests register their stand-in. Null until registered.
void SetRecordViewProc(win::DLGPROC proc);

// Create the short Address Book view (DIALOG_2), the Generic view (DIALOG_3) and the full
// Address Book view (DIALOG_1): clear the subclass table, create the dialog owned by the main
// window with the registered procedure (OPENDLGMOD), then DODISPLAY. Return the view, or null
// when it could not be made.
win::HWND OPEN1MODEL();
win::HWND OPEN2MODEL();
win::HWND OPEN3MODEL();

// WM_INITDIALOG of a record view: caption, edit limits, buffer, menu marks, subclassing.
void DOINITVIEW(win::HWND dialog);

void DOGATHER(bool from_record);
void DODISPLAY();
void DOSCATTER();
bool DOBLANKCHE();

// Navigation and Zoom, as the record view's commands run them (each saves the form first).
void DONAVIGATE(int command);  // 8111 first, 8112 previous, 8113 next, 8114 last, 8119 save
void DOZOOM();

}  // namespace rostelle

#endif  // ROSTELLE_FORM_RECORD_VIEWS_H_
