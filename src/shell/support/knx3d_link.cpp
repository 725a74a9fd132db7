// XKNX3D and KNX3DCOLOR: the link to the optional 3D-look library. The library is loaded once,
// registered and asked to give the program's dialogs and controls its look; it is unregistered
// and released at the end. Without it the program keeps the plain look.
#include "shell/support/support.h"

#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

using InstanceEntry = void (*)(win::HINSTANCE);
using PlainEntry = void (*)();

win::HINSTANCE knx3d_module = nullptr;  // null while the library is not loaded

// Calls the library's entry `name` with the program instance; an entry the library lacks is
// left out rather than called.
void CallWithInstance(const char* name) {
  if (win::FARPROC entry = win::GetProcAddress(knx3d_module, name)) {
    reinterpret_cast<InstanceEntry>(entry)(Instance);
  }
}

}  // namespace

void XKNX3D(bool on) {
  if (on) {
    if (knx3d_module) return;
    win::HINSTANCE module = win::LoadLibrary("knx3d.dll");
    if (win::LoadFailed(module)) {
      win::MessageBox(nullptr, res::String(res::kIdsKnx3dMissing).c_str(),
                      res::String(res::kIdsErrorKnx3d).c_str(), win::MB_ICONSTOP);
      return;
    }
    knx3d_module = module;
    CallWithInstance("knx3dRegister");
    CallWithInstance("knx3dAutoSubclass");
    return;
  }
  if (!knx3d_module) return;
  CallWithInstance("knx3dUnregister");
  win::FreeLibrary(knx3d_module);
  knx3d_module = nullptr;
}

void KNX3DCOLOR() {
  if (!knx3d_module) return;
  if (win::FARPROC entry = win::GetProcAddress(knx3d_module, "knx3dColorChange")) {
    reinterpret_cast<PlainEntry>(entry)();
  }
}

}  // namespace rostelle
