// The stand-ins of the shell's services, empty until a test registers one.
#include "shell/services/stand_ins.h"

namespace rostelle::stand_ins {

StandIn<void(win::HWND, const std::string&)> xmessage;
StandIn<void(bool, int, bool, win::HWND)> dostatus;
StandIn<void()> ebeep;
StandIn<void()> initinfocw;
StandIn<void(win::HINSTANCE, win::HWND, win::HWND)> subclscw;
StandIn<void()> xclosetv;
StandIn<void(bool, int, win::HMENU)> dounndx;
StandIn<void(bool, int, win::HMENU)> dockndx;
StandIn<bool(int, win::HWND, bool, const std::string&)> dousendx;

void ClearServiceStandIns() {
  xmessage.Clear();
  dostatus.Clear();
  ebeep.Clear();
  initinfocw.Clear();
  subclscw.Clear();
  xclosetv.Clear();
  dounndx.Clear();
  dockndx.Clear();
  dousendx.Clear();
}

}  // namespace rostelle::stand_ins
