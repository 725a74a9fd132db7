// The Text Import dialog (the character set, separator and heading row a text file is read
// with, found from the file and shown with a preview of its first lines in the chosen set) and
// the dialog that asks, once per import, what becomes of characters the table cannot hold.
#include <algorithm>
#include <utility>

#include "base/codepage.h"
#include "shell/state/shell_state.h"
#include "transfer/commands/transfer_commands.h"
#include "transfer/commands/transfer_templates.h"
#include "transfer/core/charset.h"

namespace rostelle {
namespace {

using win::HWND;

constexpr size_t kPreviewLines = 12;
// Enough of the file for those lines.
constexpr size_t kPreviewBytes = 16 * 1024;

struct TextImportState {
  TextLayout* layout;
  std::string head;  // the file's first bytes, its byte-order mark left out
  TextKind kind;
  std::vector<std::string> charsets;  // the combo box's entries
};
TextImportState* text_import = nullptr;

void AddTo(HWND dialog, int id, win::UINT message, const std::string& text) {
  win::SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<win::LPARAM>(text.c_str()));
}

int Selection(HWND dialog, int id) {
  return static_cast<int>(win::SendDlgItemMessage(dialog, id, win::CB_GETCURSEL, 0, 0));
}

// The first lines of the file as the chosen set reads them.
void FillPreview(HWND dialog) {
  const TextLayout& layout = *text_import->layout;
  win::SendDlgItemMessage(dialog, xfer::kPreviewList, win::LB_RESETCONTENT, 0, 0);
  // The file's first bytes after the mark of the chosen set, converted whole.
  const std::string& head = text_import->head;
  const std::string_view text =
      std::string_view(head).substr(std::min(ByteOrderMarkLength(head, layout.charset),
                                             head.size()));
  std::string shown;
  if (layout.charset == kOemCharset || !ConvertToUtf8(text, layout.charset, &shown)) {
    shown = win::OemToAnsi(std::string(text));
  }
  std::string_view rest = shown;
  for (size_t n = 0; n < kPreviewLines && !rest.empty(); ++n) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    AddTo(dialog, xfer::kPreviewList, win::LB_ADDSTRING, std::string(line));
  }
}

void OnInit(HWND dialog) {
  TextLayout& layout = *text_import->layout;
  text_import->charsets = OfferedCharsets();
  auto& sets = text_import->charsets;
  if (std::find(sets.begin(), sets.end(), layout.charset) == sets.end()) {
    sets.insert(sets.begin(), layout.charset);
  }
  for (const std::string& set : sets) {
    AddTo(dialog, xfer::kCharsetCombo, win::CB_ADDSTRING, CharsetLabel(set));
  }
  const auto at = std::find(sets.begin(), sets.end(), layout.charset) - sets.begin();
  win::SendDlgItemMessage(dialog, xfer::kCharsetCombo, win::CB_SETCURSEL,
                          static_cast<win::WPARAM>(at), 0);
  int separator = 0;
  const auto& separators = SeparatorChoices();
  for (size_t i = 0; i < separators.size(); ++i) {
    AddTo(dialog, xfer::kSeparatorCombo, win::CB_ADDSTRING, separators[i].label);
    if (separators[i].separator == layout.separator) separator = static_cast<int>(i);
  }
  win::SendDlgItemMessage(dialog, xfer::kSeparatorCombo, win::CB_SETCURSEL,
                          static_cast<win::WPARAM>(separator), 0);
  win::CheckDlgButton(dialog, xfer::kHeadingsCheck,
                      layout.headings ? win::BST_CHECKED : win::BST_UNCHECKED);
  const win::BOOL delimited = text_import->kind == TextKind::kDelimited;
  win::EnableWindow(win::GetDlgItem(dialog, xfer::kSeparatorCombo), delimited);
  win::EnableWindow(win::GetDlgItem(dialog, xfer::kHeadingsCheck), delimited);
  FillPreview(dialog);
}

void TakeCharset(HWND dialog) {
  const int i = Selection(dialog, xfer::kCharsetCombo);
  if (i < 0 || static_cast<size_t>(i) >= text_import->charsets.size()) return;
  text_import->layout->charset = text_import->charsets[static_cast<size_t>(i)];
}

void TakeChoices(HWND dialog) {
  TakeCharset(dialog);
  TextLayout& layout = *text_import->layout;
  const int i = Selection(dialog, xfer::kSeparatorCombo);
  const auto& separators = SeparatorChoices();
  if (i >= 0 && static_cast<size_t>(i) < separators.size()) {
    layout.separator = separators[static_cast<size_t>(i)].separator;
  }
  layout.headings = text_import->kind == TextKind::kDelimited &&
                    win::IsDlgButtonChecked(dialog, xfer::kHeadingsCheck) == win::BST_CHECKED;
}

struct LackingState {
  std::string text;
  Unrepresentable choice = Unrepresentable::kRefuse;
};
LackingState* lacking = nullptr;

}  // namespace

win::BOOL TXTIMPDLGM(HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  switch (message) {
    case win::WM_INITDIALOG:
      OnInit(dialog);
      return 1;
    case win::WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case xfer::kCharsetCombo:
          if (win::CommandCode(lParam) == win::CBN_SELCHANGE) {
            TakeCharset(dialog);
            FillPreview(dialog);
          }
          return 1;
        case win::IDOK:
          TakeChoices(dialog);
          win::EndDialog(dialog, 1);
          return 1;
        case win::IDCANCEL:
          win::EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    case win::WM_SYSCOMMAND:
      if (wParam != win::SC_CLOSE) return 0;
      win::EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

bool TXTIMPDIA(HWND form, const std::string& head, TextKind kind, TextLayout* layout) {
  TextImportState s{layout, head.substr(0, kPreviewBytes), kind, {}};
  TextImportState* outer = std::exchange(text_import, &s);
  const int result = win::DialogBox(Instance, &TEXT_IMPORT, form, TXTIMPDLGM);
  text_import = outer;
  // The byte-order mark belongs to the set the file was found in.
  layout->bom_bytes = ByteOrderMarkLength(head, layout->charset);
  return result == 1;
}

win::BOOL LACKDLGMOD(HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  switch (message) {
    case win::WM_INITDIALOG:
      win::SetDlgItemText(dialog, xfer::kLackingText, lacking->text.c_str());
      return 1;
    case win::WM_COMMAND:
      switch (static_cast<int>(wParam)) {
        case xfer::kNearestLetters:
        case xfer::kSkipRecords:
          lacking->choice = static_cast<int>(wParam) == xfer::kNearestLetters
                                ? Unrepresentable::kNearest
                                : Unrepresentable::kSkip;
          win::EndDialog(dialog, 1);
          return 1;
        case win::IDCANCEL:
          win::EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    case win::WM_SYSCOMMAND:
      if (wParam != win::SC_CLOSE) return 0;
      win::EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

bool LACKDIA(HWND owner, int64_t values, const std::string& first, Unrepresentable* choice) {
  LackingState s;
  s.text = std::to_string(values) +
           (values == 1 ? " value holds" : " values hold") +
           " characters the table cannot hold (the first is " + first +
           "). Store the nearest letters (\xC3\xB8 as o), leave out the records that hold them, "
           "or cancel the import?";
  LackingState* outer = std::exchange(lacking, &s);
  const int result = win::DialogBox(Instance, &LACKING_CHARS, owner, LACKDLGMOD);
  lacking = outer;
  if (result != 1) return false;
  *choice = s.choice;
  return true;
}

}  // namespace rostelle
