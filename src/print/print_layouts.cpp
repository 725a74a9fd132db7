// The Layout and Return Address Print Definition dialogs. Both read the settings file when they
// open and write it only on OK; Cancel and the Close command leave it as it was.
#include "print/print_layouts.h"

#include "base/profile.h"
#include "print/print_layout.h"
#include "print/print_templates.h"
#include "print/report_definition.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

// The line count of the open Layout dialog (one modal Layout dialog at a time).
int layout_lines = 0;

std::string BoxText(win::HWND dialog, int id) {
  return win::GetWindowTextString(win::GetDlgItem(dialog, id));
}

void FillFieldBox(win::HWND dialog, int id, const std::vector<std::string>& fields) {
  win::SendDlgItemMessage(dialog, id, win::CB_RESETCONTENT, 0, 0);
  for (const std::string& name : fields) {
    win::SendDlgItemMessage(dialog, id, win::CB_ADDSTRING, 0,
                            reinterpret_cast<win::LPARAM>(name.c_str()));
  }
  win::SendDlgItemMessage(dialog, id, win::CB_SETCURSEL, 0, 0);
}

// The selected entry of a report field box: "" for none and for "< Empty >" (entry 0).
std::string ChosenField(win::HWND dialog, int id) {
  win::LRESULT selected = win::SendDlgItemMessage(dialog, id, win::CB_GETCURSEL, 0, 0);
  if (selected <= 0) return "";
  win::LRESULT length = win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXTLEN,
                                                static_cast<win::WPARAM>(selected), 0);
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXT, static_cast<win::WPARAM>(selected),
                          reinterpret_cast<win::LPARAM>(text.data()));
  text.resize(text.find('\0'));
  return text;
}

win::BOOL OpenLayout(win::HWND dialog) {
  std::vector<std::string> fields = ReportFieldList(TableKind);
  PrintLayout layout = ReadPrintLayout(ResolveProfilePath(IniFile), TableKind);
  for (int i = 0; i < kLayoutLines; ++i) {
    int box = prt::kLineField1 + i;
    FillFieldBox(dialog, box, fields);
    const std::string& field = layout.fields[static_cast<size_t>(i)];
    if (!field.empty()) {
      win::WPARAM entry = static_cast<win::WPARAM>(-1);
      for (size_t n = 0; n < fields.size(); ++n) {
        if (fields[n] == field) entry = n;
      }
      win::SendDlgItemMessage(dialog, box, win::CB_SETCURSEL, entry, 0);
    }
    win::SetDlgItemText(dialog, prt::kLineText1 + i, layout.texts[static_cast<size_t>(i)].c_str());
    bool enabled = i < layout_lines;
    for (int id : {prt::kLineLabel1 + i, prt::kLineText1 + i, box}) {
      win::EnableWindow(win::GetDlgItem(dialog, id), enabled);
    }
  }
  return 1;
}

// Every line is stored, the disabled ones with the values they were shown with. The set mark
// goes last, as with the default layout: a layout cut short is then replaced, not half kept.
void StoreLayout(win::HWND dialog) {
  std::string section(LayoutSection(TableKind));
  for (int i = 0; i < kLayoutLines; ++i) {
    std::string n = PlainNumber(i + 1);
    std::string text = BoxText(dialog, prt::kLineText1 + i);
    std::string field = ChosenField(dialog, prt::kLineField1 + i);
    win::WritePrivateProfileString(section.c_str(), ("Custom Print Def T" + n).c_str(),
                                   text.c_str(), IniFile.c_str());
    win::WritePrivateProfileString(section.c_str(), ("Custom Print Def D" + n).c_str(),
                                   field.c_str(), IniFile.c_str());
  }
  win::WritePrivateProfileString(section.c_str(), "Custom Print Def Set", "1", IniFile.c_str());
}

win::BOOL OpenReturn(win::HWND dialog) {
  ReturnAddress lines = ReadReturnAddress(ResolveProfilePath(IniFile));
  for (int i = 0; i < kReturnAddressLines; ++i) {
    win::SetDlgItemText(dialog, prt::kLineText1 + i, lines[static_cast<size_t>(i)].c_str());
  }
  return 1;
}

void StoreReturn(win::HWND dialog) {
  for (int i = 0; i < kReturnAddressLines; ++i) {
    std::string key = "Return Print Def T" + PlainNumber(i + 1);
    win::WritePrivateProfileString("ZUD", key.c_str(), BoxText(dialog, prt::kLineText1 + i).c_str(),
                                   IniFile.c_str());
  }
}

}  // namespace

win::BOOL SettingsDialog(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                         win::BOOL (*open)(win::HWND), void (*store)(win::HWND)) {
  switch (message) {
    case win::WM_INITDIALOG:
      return open(dialog);
    case win::WM_COMMAND:
      if (wParam == static_cast<win::WPARAM>(prt::kOkButton)) {
        store(dialog);
        win::EndDialog(dialog, win::IDOK);
        return 1;
      }
      if (wParam == static_cast<win::WPARAM>(win::IDCANCEL)) {
        win::EndDialog(dialog, win::IDCANCEL);
        return 1;
      }
      return 0;
    case win::WM_SYSCOMMAND:
      if (wParam != win::SC_CLOSE) return 0;
      win::EndDialog(dialog, win::IDCANCEL);
      return 1;
    default:
      return 0;
  }
}

std::vector<std::string> ReportFieldList(int kind) {
  std::vector<std::string> list{res::String(res::kIdsEmptyReportField)};
  for (const FieldDescriptor& field : LayoutOfKind(kind)) list.push_back(field.name);
  if (kind == kAddressBook) {
    for (const CombinedField& combined : CombinedFields()) list.push_back(combined.name);
  }
  return list;
}

win::BOOL PRINTCDLGM(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  return SettingsDialog(dialog, message, wParam, OpenLayout, StoreLayout);
}

win::BOOL PRINTRETMO(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  return SettingsDialog(dialog, message, wParam, OpenReturn, StoreReturn);
}

void DOCUSTOMP(win::HWND owner, int line_count) {
  layout_lines = line_count;
  win::DialogBox(Instance, &Custom3_Print, owner, PRINTCDLGM);
}

void DORETURN(win::HWND owner) { win::DialogBox(Instance, &Print_Ret3, owner, PRINTRETMO); }

}  // namespace rostelle
