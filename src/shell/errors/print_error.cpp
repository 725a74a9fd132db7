// PRINTERROR and its file-name dialog.
#include "shell/errors/print_error.h"

#include "shell/errors/close_tables.h"
#include "shell/errors/printer_output.h"
#include "shell/errors/traceback.h"

namespace rostelle {
namespace {

using win::DialogItem;

// Where the dialog procedure leaves the name; one modal dialog at a time.
std::string* g_entered_name = nullptr;

win::BOOL PrintFileProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  switch (message) {
    case win::WM_INITDIALOG:
      win::SendDlgItemMessage(dialog, kPrintFileNameId, win::EM_LIMITTEXT, kPrintFileNameLength,
                              0);
      return 1;
    case win::WM_COMMAND:
      if (wParam == static_cast<win::WPARAM>(win::IDOK)) {
        char buffer[kPrintFileNameLength + 1] = {};
        win::GetDlgItemText(dialog, kPrintFileNameId, buffer, sizeof buffer);
        if (g_entered_name) *g_entered_name = buffer;
        win::EndDialog(dialog, win::IDOK);
        return 1;
      }
      if (wParam == static_cast<win::WPARAM>(win::IDCANCEL)) {
        win::EndDialog(dialog, win::IDCANCEL);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

const win::DialogTemplate PRINT_FILE_DIALOG{
    "Print to File", 40, 40, 132, 50, "Helv", 8,
    win::WS_POPUP | win::WS_VISIBLE | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME,
    {
        DialogItem{"STATIC", -1, "Enter filename:", 6, 8, 56, 8, win::SS_LEFT},
        DialogItem{"EDIT", kPrintFileNameId, "", 64, 6, 60, 12,
                   win::ES_LEFT | win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP},
        DialogItem{"BUTTON", win::IDOK, "OK", 18, 28, 44, 14,
                   win::BS_DEFPUSHBUTTON | win::WS_TABSTOP},
        DialogItem{"BUTTON", win::IDCANCEL, "Cancel", 70, 28, 44, 14,
                   win::BS_PUSHBUTTON | win::WS_TABSTOP},
    },
    nullptr};

bool AskPrintFileName(std::string* name) {
  std::string entered;
  g_entered_name = &entered;
  int result = win::DialogBox(nullptr, &PRINT_FILE_DIALOG, nullptr, PrintFileProc);
  g_entered_name = nullptr;
  if (result != win::IDOK || entered.empty()) return false;
  *name = entered;
  return true;
}

ErrorDecision PRINTERROR() {
  std::vector<TraceEntry> trace = CurrentTraceback();
  std::string where = "(proc " + (trace.empty() ? std::string() : trace.front().routine) +
                      ", line " + std::to_string(trace.empty() ? 0 : trace.front().line) + ")";
  const std::string text = "The printer is not responding!\n" + where;
  for (;;) {
    int choice = 0;
    while (choice == 0) choice = win::Alert(text, {"Retry", "Break", "File", "Quit"});
    switch (choice) {
      case 1:
        return ErrorDecision::Retry();
      case 2:
        return ErrorDecision::Default();
      case 3: {
        std::string name;
        if (AskPrintFileName(&name)) {
          SetPrinterOutput(name);
          return ErrorDecision::Retry();
        }
        break;
      }
      default:
        CloseAllTables();
        EndProgram(1);
    }
  }
}

}  // namespace rostelle
