// Small services of the shell: help, the About box, the optional 3D look and memory compaction.
// The help viewer and the 3D library are not wired yet: XHELP and XKNX3D are called where the
// program needs them and do nothing so far.
#include "app/shell.h"
#include "app/shell_state.h"
#include "resources/string_ids.h"
#include "resources/strings.h"

namespace rostelle {

void XHELP(const std::string& topic, win::HWND window, const std::string& program_dir) {
  (void)topic;
  (void)window;
  (void)program_dir;
}

void XKNX3D(bool on) { (void)on; }

void KNX3DCOLOR() {}

void XGLOBALC(long bytes) {
  win::HINSTANCE kernel = win::LoadLibrary("KRNL386.EXE");
  if (win::LoadFailed(kernel)) return;
  using Compact = win::DWORD (*)(win::DWORD);
  if (win::FARPROC entry = win::GetProcAddress(kernel, "GlobalCompact")) {
    reinterpret_cast<Compact>(entry)(static_cast<win::DWORD>(bytes));
  }
  win::FreeLibrary(kernel);
}

void DOABOUT(win::HWND window) {
  win::MessageBox(window, res::String(res::kIdsAboutText).c_str(),
                  res::String(res::kIdsAboutCaption).c_str(), win::MB_ICONINFORMATION);
}

}  // namespace rostelle
