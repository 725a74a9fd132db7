// The stand-ins of the record form's routines that the command dispatch calls: the dispatch's
// tests register bodies here to watch which routine a command runs; each routine asks its
// stand-in first. Nothing is registered in the program.
#ifndef ROSTELLE_FORM_STAND_INS_H_
#define ROSTELLE_FORM_STAND_INS_H_

#include "base/stand_in.h"
#include "platform/win.h"

namespace rostelle::stand_ins {

extern StandIn<win::HWND(int)> open_view;  // OPEN1MODEL, OPEN2MODEL, OPEN3MODEL: 1, 2, 3
extern StandIn<void(win::HWND)> doinitview;
extern StandIn<void(bool)> dogather;
extern StandIn<void()> dodisplay;
extern StandIn<void()> doscatter;
extern StandIn<bool()> doblankche;
extern StandIn<void(int)> donavigate;
extern StandIn<void()> dozoom;
extern StandIn<void()> docut;
extern StandIn<void(win::HWND, int)> docopy;
extern StandIn<void()> dopaste;

// Removes every stand-in of the form.
void ClearFormStandIns();

}  // namespace rostelle::stand_ins

#endif  // ROSTELLE_FORM_STAND_INS_H_
