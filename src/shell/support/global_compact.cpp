// XGLOBALC: asks the kernel module to compact global memory. The kernel is reached by name, as
// any module is, and released again at once; the amount it reports is not used.
#include "shell/support/support.h"

namespace rostelle {

void XGLOBALC(long bytes) {
  win::HINSTANCE kernel = win::LoadLibrary("KRNL386.EXE");
  if (win::LoadFailed(kernel)) return;
  using GlobalCompactProc = win::DWORD (*)(win::DWORD);
  if (win::FARPROC entry = win::GetProcAddress(kernel, "GlobalCompact")) {
    // -1 becomes the largest request there is: compact as far as possible.
    reinterpret_cast<GlobalCompactProc>(entry)(static_cast<win::DWORD>(bytes));
  }
  win::FreeLibrary(kernel);
}

}  // namespace rostelle
