// MAIN: the program's start-up in its fixed order (window classes, the hidden off-screen main
// window, the settings, the table) and then the main loop. The main window is never what the
// user sees: it owns the record view, and its icon is the program while minimised.
#include "app/startup.h"

#include <cstdlib>

#include "app/dispatch.h"
#include "app/main_loop.h"
#include "base/profile.h"
#include "orders/sort_orders.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/table.h"
#include "tables/table_layer.h"
#include "tableview/table_view.h"

namespace rostelle {
namespace {

constexpr win::UINT kClassStyle = win::CS_HREDRAW | win::CS_VREDRAW;
constexpr win::UINT kFileHandles = 60;

// Posted to the main window when it has been restored: the focus moves once the restore has
// finished, after the platform has activated the main window itself.
constexpr win::UINT kFocusAfterRestore = win::WM_USER + 1;

// The main window: its close request is not acted on (the program ends only through the record
// view), and being restored from the icon gives the focus back to the program's visible window.
win::LRESULT MainWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam) {
  switch (message) {
    case win::WM_CLOSE:
      return 0;
    case win::WM_SIZE:
      if (wParam == win::SIZE_RESTORED) win::PostMessage(window, kFocusAfterRestore, 0, 0);
      return win::DefWindowProc(window, message, wParam, lParam);
    case kFocusAfterRestore:
      // The view comes back uncovered: its paint shows the record position again.
      if (win::IsWindow(RecordView)) win::InvalidateRect(RecordView, nullptr, win::FALSE);
      RestoreFocus();
      return 0;
    default:
      return win::DefWindowProc(window, message, wParam, lParam);
  }
}

bool RegisterWindowClass(const char* name, const char* icon, win::WNDPROC proc) {
  win::WNDCLASS window_class;
  window_class.style = kClassStyle;
  window_class.lpfnWndProc = proc;
  window_class.hInstance = Instance;
  window_class.hIcon = win::LoadIcon(Instance, icon);
  window_class.lpszClassName = name;
  return win::RegisterClass(&window_class) != 0;
}

std::string ExecutableDirectory() {
  char path[4096];
  int length = win::GetModuleFileName(nullptr, path, sizeof path);
  std::string full(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  std::size_t slash = full.rfind('/');
  return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

}  // namespace

void ReadStartSettings() {
  DateFormatCode = ReadSetting("ZUD", "Date Format", "1");
  std::string max_reached = ReadSetting("ZUD", "Max Reached", "1");
  const int list_ids[] = {res::kIdsList1Name, res::kIdsList2Name, res::kIdsList3Name};
  const int user_ids[] = {res::kIdsUser1Name, res::kIdsUser2Name, res::kIdsUser3Name};
  for (int i = 0; i < 3; ++i) {
    ListNames[i] = res::String(list_ids[i]);
    UserNames[i] = res::String(user_ids[i]);
  }
  for (int i = 0; i < 6; ++i) LineNames[i] = res::String(res::kIdsLine1Name + 2 * i);
  // The date format is read from DateFormatCode wherever dates are shown or parsed; codes other
  // than 2, 3 and 4 mean the American format, so the code is kept as it was read.
  MaxReachedWarning = ProfileNumber(max_reached) == 1;
}

int MAIN(int show_command) {
  if (!RegisterWindowClass("VELRClass", "Varo_Icon", &MainWindowProc)) return 1;
  if (!RegisterWindowClass("HiClass", "Tape_Icon", &HICLASSPROC)) return 1;
  MAKEPROCCW(Instance);
  MainWindow = win::CreateWindow("VELRClass", res::String(res::kIdsProductName).c_str(),
                                 win::WS_OVERLAPPEDWINDOW, -150, -150, 50, 50, nullptr, nullptr,
                                 Instance, nullptr);
  if (!MainWindow) {
    const std::string& text = res::String(res::kIdsErrorCreateWindow);
    win::MessageBox(nullptr, text.c_str(), text.c_str(), win::MB_ICONEXCLAMATION);
    return 1;
  }
  XKNX3D(true);
  win::HideCaret(MainWindow);
  win::SetHandleCount(kFileHandles);
  ProgramDir = ExecutableDirectory();
  IniFile = res::String(res::kIdsSettingsFile);
  ReadStartSettings();
  CHOOSETABL();
  if (!Tables().slot(1).is_open()) {
    // Without a table there is no record view, and so no way for the user to end the program.
    Tables().CloseAll();
    FREEPROCCW();
    XKNX3D(false);
    return 1;
  }
  win::ShowWindow(MainWindow, win::SW_SHOWNA);
  StartMinimized = show_command == win::SW_SHOWMINNOACTIVE;
  RUNLOOP();
  return 0;
}

}  // namespace rostelle
