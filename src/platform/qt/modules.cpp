// LoadLibrary, GetProcAddress and FreeLibrary. A ".dll" name maps to a shared object in the
// program directory (dlopen); "KRNL386.EXE" is a built-in module with GlobalCompact; a ".drv"
// name is the printer pseudo-driver (printer_setup.h): "DeviceMode" shows the printer setup
// dialog, "PrinterReady" tells whether a job has somewhere to go, and "CalibrationStyle" names
// the style the dialog's calibration sheet marks.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "base/ascii.h"
#include "platform/qt/printer_setup.h"
#include "platform/qt/window_table.h"
#include "platform/win.h"

namespace win {

// Turns module names into handles, finds entry points by name and releases the handles again.
// LoadLibrary fills a Module, and Keep stores it in one shared map under its own address, which
// serves as the HINSTANCE. GetProcAddress and FreeLibrary accept only handles found in that map,
// so a failure code from LoadLibrary is turned away there. Shared objects are looked for in the
// directory of the running executable, while the built-in kinds answer with functions defined
// here.
std::string backend::ProgramDirectory() {
  char exe[4096];
  int n = GetModuleFileName(nullptr, exe, sizeof exe);
  return std::filesystem::path(std::string(exe, static_cast<std::size_t>(n))).parent_path();
}

namespace {

// library is set only for kShared; the built-in kinds leave it null, which is how FreeLibrary
// knows to skip dlclose.
struct Module {
  enum class Kind { kShared, kKernel, kPrinter } kind = Kind::kShared;
  void* library = nullptr;
};

std::map<HINSTANCE, std::unique_ptr<Module>>& modules() {
  static std::map<HINSTANCE, std::unique_ptr<Module>> m;
  return m;
}

Module* AsModule(HINSTANCE h) {
  auto it = modules().find(h);
  return it == modules().end() ? nullptr : it->second.get();
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

HINSTANCE Keep(std::unique_ptr<Module> m) {
  // The address is taken before the move, because m is null afterwards.
  HINSTANCE h = reinterpret_cast<HINSTANCE>(m.get());
  modules()[h] = std::move(m);
  return h;
}

// In the 16-bit API a LoadLibrary result below 32 is an error code and not a handle.
HINSTANCE Failure(int code) {
  return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(code));
}

// The printer pseudo-driver's setup entry: (owner, module, device, port).
void DeviceModeEntry(HWND owner, HINSTANCE, const char* device, const char* port) {
  backend::RunPrinterSetup(owner, device ? device : "", port ? port : "");
}

// Its readiness entry: (device, port) -> whether a job has somewhere to go.
BOOL PrinterReadyEntry(const char* device, const char* port) {
  return backend::PrinterReady(device ? device : "", port ? port : "") ? TRUE : FALSE;
}

// Its calibration style entry: the definition file whose label corners the sheet marks.
void CalibrationStyleEntry(const char* definition_path) {
  backend::SetCalibrationStyle(definition_path ? definition_path : "");
}

DWORD GlobalCompactEntry(DWORD bytes) { return GlobalCompact(bytes); }

}  // namespace

HINSTANCE LoadLibrary(const char* name) {
  if (!name || !*name) return Failure(2);
  // Only the last path component counts: "sub/Foo.DLL" becomes "foo.dll", and then "libfoo.so" and
  // "foo.so" are tried in that order.
  std::string lower = rostelle::AsciiLowerText(std::filesystem::path(name).filename().string());
  auto m = std::make_unique<Module>();
  if (lower == "krnl386.exe") {
    m->kind = Module::Kind::kKernel;
    return Keep(std::move(m));
  }
  if (EndsWith(lower, ".drv")) {
    m->kind = Module::Kind::kPrinter;
    return Keep(std::move(m));
  }
  std::string base = EndsWith(lower, ".dll") ? lower.substr(0, lower.size() - 4) : lower;
  std::string dir = backend::ProgramDirectory();
  for (const std::string& file : {"lib" + base + ".so", base + ".so"}) {
    std::string path = dir + "/" + file;
    if (access(path.c_str(), F_OK) != 0) continue;
    m->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m->library) return Failure(11);  // there, but not a loadable library
    return Keep(std::move(m));
  }
  return Failure(2);
}

FARPROC GetProcAddress(HINSTANCE module, const char* name) {
  Module* m = AsModule(module);
  if (!m || !name) return nullptr;
  std::string n = name;
  switch (m->kind) {
    case Module::Kind::kKernel:
      return n == "GlobalCompact" ? reinterpret_cast<FARPROC>(&GlobalCompactEntry) : nullptr;
    case Module::Kind::kPrinter:
      if (n == "PrinterReady") return reinterpret_cast<FARPROC>(&PrinterReadyEntry);
      if (n == "CalibrationStyle") return reinterpret_cast<FARPROC>(&CalibrationStyleEntry);
      return n == "DeviceMode" ? reinterpret_cast<FARPROC>(&DeviceModeEntry) : nullptr;
    case Module::Kind::kShared:
      return reinterpret_cast<FARPROC>(dlsym(m->library, name));
  }
  return nullptr;
}

BOOL FreeLibrary(HINSTANCE module) {
  Module* m = AsModule(module);
  if (!m) return FALSE;
  // The library is closed before the erase destroys the Module that holds its handle. Pointers
  // from GetProcAddress must not be called after this.
  if (m->library) dlclose(m->library);
  modules().erase(module);
  return TRUE;
}

DWORD GlobalCompact(DWORD) {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  unsigned long long free_bytes =
      static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
  // Clamped, not truncated: 8 GiB free would otherwise wrap to 0.
  return free_bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(free_bytes);
}

}  // namespace win
