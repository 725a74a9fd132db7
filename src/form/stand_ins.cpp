// The stand-ins of the record form's routines, empty until a test registers one.
#include "form/stand_ins.h"

namespace rostelle::stand_ins {

StandIn<win::HWND(int)> open_view;
StandIn<void(win::HWND)> doinitview;
StandIn<void(bool)> dogather;
StandIn<void()> dodisplay;
StandIn<void()> doscatter;
StandIn<bool()> doblankche;
StandIn<void(int)> donavigate;
StandIn<void()> dozoom;
StandIn<void()> docut;
StandIn<void(win::HWND, int)> docopy;
StandIn<void()> dopaste;

void ClearFormStandIns() {
  open_view.Clear();
  doinitview.Clear();
  dogather.Clear();
  dodisplay.Clear();
  doscatter.Clear();
  doblankche.Clear();
  donavigate.Clear();
  dozoom.Clear();
  docut.Clear();
  docopy.Clear();
  dopaste.Clear();
}

}  // namespace rostelle::stand_ins
