// Stand-ins for the record form in the shell's tests: a small record view made from a test
// template, and a record of which form routines the shell called.
#ifndef ROSTELLE_APP_FAKE_RECORD_VIEWS_H_
#define ROSTELLE_APP_FAKE_RECORD_VIEWS_H_

#include <string>
#include <vector>

#include "platform/win.h"

namespace rostelle::fake {

// The form routines called, in order: "DOSCATTER", "DOGATHER(1)", "DODISPLAY", "DONAVIGATE(8113)",
// "DOZOOM", "OPEN1MODEL" ...
std::vector<std::string>& Calls();

// The controls the test view has, all subclassed by its WM_INITDIALOG in this order except 8119.
extern const int kViewControls[];
extern const int kViewControlCount;

// Makes the test view (Address Book menu) as OPEN3MODEL would; sets RecordView.
win::HWND MakeView();

// Registers the stand-ins of the form's routines (form/stand_ins.h) that note their calls.
void InstallFakeForm();

}  // namespace rostelle::fake

#endif  // ROSTELLE_APP_FAKE_RECORD_VIEWS_H_
