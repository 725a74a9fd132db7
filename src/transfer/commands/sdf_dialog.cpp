// The SDF Import Structure dialog: the user marks the fields of a fixed-length file on its
// sample lines, one Select at a time; each field's width runs from the line's start to the end
// of the selection, and every sample line then loses that many characters.
#include <algorithm>

#include "formats/text_measure.h"
#include "shell/state/shell_state.h"
#include "transfer/commands/transfer_commands.h"
#include "transfer/commands/transfer_templates.h"

namespace rostelle {
namespace {

using win::HWND;

// The widest character field a table holds.
constexpr int kMaxFieldWidth = 254;

// `lines` holds what is left of the sample lines and shrinks with each field marked. `fields`
// gathers the marked fields, and `result` receives them only on OK, so a cancelled dialog hands
// back an empty list.
struct SdfState {
  std::vector<std::string> lines;
  FieldList fields;
  FieldList result;
};
// Set by DOIMPSDF for the time of the dialog; the functions below use it without a test.
SdfState* sdf = nullptr;

void FillLines(HWND dialog, int selected) {
  win::SendDlgItemMessage(dialog, xfer::kSampleList, win::LB_RESETCONTENT, 0, 0);
  for (const std::string& line : sdf->lines) {
    const std::string text = win::OemToAnsi(line);
    win::SendDlgItemMessage(dialog, xfer::kSampleList, win::LB_ADDSTRING, 0,
                            reinterpret_cast<win::LPARAM>(text.c_str()));
  }
  win::SendDlgItemMessage(dialog, xfer::kSampleList, win::LB_SETCURSEL,
                          static_cast<win::WPARAM>(selected), 0);
}

int SelectedLine(HWND dialog) {
  const auto i =
      static_cast<int>(win::SendDlgItemMessage(dialog, xfer::kSampleList, win::LB_GETCURSEL, 0, 0));
  return i < 0 || static_cast<size_t>(i) >= sdf->lines.size() ? 0 : i;
}

void ShowLine(HWND dialog, int i) {
  const std::string text =
      sdf->lines.empty() ? std::string() : win::OemToAnsi(sdf->lines[static_cast<size_t>(i)]);
  win::SendDlgItemMessage(dialog, xfer::kSampleEdit, win::WM_SETTEXT, 0,
                          reinterpret_cast<win::LPARAM>(text.c_str()));
}

// The high word of EM_GETSEL is the end of the selection; its start is ignored, because a field
// begins where the last one ended. Marking characters 3 to 12 makes a field of width 12. A bare
// caret counts by its position, and at position 0 there is only a beep.
void Select(HWND dialog) {
  const auto selection = static_cast<std::uintptr_t>(
      win::SendDlgItemMessage(dialog, xfer::kSampleEdit, win::EM_GETSEL, 0, 0));
  const int width = std::min<int>(win::HIWORD(selection), kMaxFieldWidth);
  if (width <= 0) {
    win::MessageBeep(0);
    return;
  }
  win::SendDlgItemMessage(dialog, xfer::kSampleEdit, win::WM_CLEAR, 0, 0);
  // Fields are numbered from 1: the size before the new one is added, plus one.
  sdf->fields.push_back(TemporaryField(static_cast<int>(sdf->fields.size()) + 1, width));
  // A line shorter than the width becomes empty but stays in the vector, so list positions keep
  // their meaning: with width 12, a line of 10 characters loses all 10.
  for (std::string& line : sdf->lines) line.erase(0, std::min(line.size(), size_t(width)));
  // Asked before FillLines, which empties the list and would lose the selection.
  const int selected = SelectedLine(dialog);
  FillLines(dialog, selected);
  ShowLine(dialog, selected);
  // The first line alone decides: once it is used up no further field can be marked, whatever the
  // other lines still hold.
  if (sdf->lines.empty() || sdf->lines.front().empty()) {
    win::EnableWindow(win::GetDlgItem(dialog, xfer::kSelectField), 0);
  }
}

}  // namespace

// Returns 1 for messages it has dealt with and 0 for the rest. OK is the one way out that fills
// `result`; Cancel and closing the window both clear it.
win::BOOL IMPSDFDIAL(HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  switch (message) {
    case win::WM_INITDIALOG:
      sdf->fields.clear();
      FillLines(dialog, 0);
      ShowLine(dialog, 0);
      return 1;
    case win::WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case xfer::kSelectField:
          Select(dialog);
          return 1;
        case xfer::kSampleList:
          if (win::CommandCode(lParam) == win::LBN_SELCHANGE) ShowLine(dialog, SelectedLine(dialog));
          return 1;
        case win::IDOK:
          sdf->result = sdf->fields;
          win::EndDialog(dialog, 1);
          return 1;
        case win::IDCANCEL:
          sdf->result.clear();
          win::EndDialog(dialog, 0);
          return 1;
        case xfer::kSdfHelp:
          return 1;
        default:
          return 0;
      }
    case win::WM_SYSCOMMAND:
      if (wParam != win::SC_CLOSE) return 0;
      sdf->result.clear();
      win::EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// The dialog is modal, so the local state outlives its use by the dialog procedure. The earlier
// pointer is restored before the result is returned.
FieldList DOIMPSDF(const std::string& sample_text, HWND form) {
  SdfState s;
  s.lines = FixedLengthSampleLines(sample_text);
  SdfState* outer = std::exchange(sdf, &s);
  win::DialogBox(Instance, &SDF_IMPORT, form, IMPSDFDIAL);
  sdf = outer;
  return s.result;
}

}  // namespace rostelle
