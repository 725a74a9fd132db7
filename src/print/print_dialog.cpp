// The Print Records dialog: opening, the controls that change the held options, and the end of
// an opening (its two engine files removed). Print and Preview are in print_run.cpp.
#include "print/print_dialog.h"

#include "base/profile.h"
#include "print/postal_setup.h"
#include "print/print_layout.h"
#include "print/print_layouts.h"
#include "print/print_session.h"
#include "print/print_templates.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/error.h"
#include "tables/layouts.h"
#include "tables/temp_file.h"

namespace rostelle {

PrintHeldState PrintHeld;
bool PrintBusy = false;

namespace {

PrintSession* session = nullptr;

std::string Setting(const char* key, const std::string& default_value) {
  return GetProfileText(ResolveProfilePath(IniFile), "ZUD", key, default_value);
}

// The engine files of one opening, made exclusively now so that no other file (or link) of that
// name is ever written; a name that cannot be made is left empty and the print then fails with
// the label data table's error.
void MakeEngineFiles(const std::string& dir, PrintSession* s) {
  ErrorRecord error;
  s->data = TempFile::Create(dir, 'P', ".pro", &error);
  s->definition = TempFile::Create(dir, 'R', ".ret", &error);
  if (s->data.valid()) s->data.CloseFd();
  if (s->definition.valid()) s->definition.CloseFd();
}

void ShowNumber(win::HWND dialog, int id, int value) {
  win::SetDlgItemText(dialog, id, PlainNumber(value == 0 ? 1 : value).c_str());
}

// Households are an Address Book's, over all its records.
void ShowHouseholds(win::HWND dialog) {
  bool possible = session->kind == kAddressBook && session->all_records;
  win::EnableWindow(win::GetDlgItem(dialog, prt::kHouseholdBox), possible);
  win::CheckDlgButton(dialog, prt::kHouseholdBox, possible && PrintHeld.households ? 1 : 0);
  win::EnableWindow(win::GetDlgItem(dialog, prt::kHouseholdNameList),
                    possible && PrintHeld.households);
  win::SendDlgItemMessage(dialog, prt::kHouseholdNameList, win::CB_SETCURSEL,
                          static_cast<win::WPARAM>(PrintHeld.household_naming), 0);
}

void ShowChecks(win::HWND dialog) {
  ShowHouseholds(dialog);
  win::CheckDlgButton(dialog, prt::kBulkMailBox, PrintHeld.upper_case ? 1 : 0);
  win::CheckDlgButton(dialog, prt::kOmitBlankBox, PrintHeld.omit_blank ? 1 : 0);
  win::CheckDlgButton(dialog, prt::kPostalBarcodeBox, PrintHeld.postal_barcode ? 1 : 0);
  win::CheckDlgButton(dialog, prt::kSortForPostBox, PrintHeld.sort_for_post ? 1 : 0);
  // Sorting for the post is part of Bulk Mail, and needs the addresses of an Address Book.
  win::EnableWindow(win::GetDlgItem(dialog, prt::kSortForPostBox),
                    PrintHeld.upper_case && session->kind == kAddressBook);
  win::CheckDlgButton(dialog, prt::kAllRecordsRadio, session->all_records ? 1 : 0);
  win::CheckDlgButton(dialog, prt::kCurrentRecordRadio, session->all_records ? 0 : 1);
}

// The geometry texts, the line count and the two style buttons of the selected style; with none
// selected the texts are empty and both buttons disabled.
void ShowStyle(win::HWND dialog) {
  const LabelStyle* style = SelectedStyle(dialog);
  auto text = [&](int id, int value, int label) {
    std::string t = style ? PlainNumber(value) + " " + res::String(label) : std::string();
    win::SetDlgItemText(dialog, id, t.c_str());
  };
  text(prt::kAcrossText, style ? style->across : 0, res::kIdsAcross);
  text(prt::kDownText, style ? style->down : 0, res::kIdsDown);
  text(prt::kPerPageText, style ? style->across * style->down : 0, res::kIdsToAPage);
  text(prt::kLinesText, style ? style->lines : 0, res::kIdsLines);
  win::EnableWindow(win::GetDlgItem(dialog, prt::kBitmapButton), style && style->use_bitmap);
  win::EnableWindow(win::GetDlgItem(dialog, prt::kReturnButton), style && style->return_address);
  // Only an Address Book record has an address to take a postal code from.
  win::EnableWindow(win::GetDlgItem(dialog, prt::kPostalBarcodeBox),
                    style && style->postal_barcode && session->kind == kAddressBook);
}

win::BOOL OpenPrint(win::HWND dialog) {
  session->all_records = ProfileNumber(Setting("LastPrintAll", "1")) == 1;
  std::string settings = ResolveProfilePath(IniFile);
  if (!LayoutStored(settings, session->kind)) DOSETLAYOU(settings, session->kind);
  int last = ProfileNumber(Setting("LastRet", "1"));
  if (PrintHeld.styles.empty()) {
    ReadLabelStyles(session->program_dir + kLabelStyleFile, &PrintHeld.styles);
  }
  win::SendDlgItemMessage(dialog, prt::kStyleList, win::LB_RESETCONTENT, 0, 0);
  for (const LabelStyle& style : PrintHeld.styles) {
    std::string name = win::OemToAnsi(style.name);
    win::SendDlgItemMessage(dialog, prt::kStyleList, win::LB_ADDSTRING, 0,
                            reinterpret_cast<win::LPARAM>(name.c_str()));
  }
  int count = static_cast<int>(PrintHeld.styles.size());
  win::SendDlgItemMessage(dialog, prt::kStyleList, win::LB_SETCURSEL,
                          last >= 1 && last <= count ? last - 1 : static_cast<win::WPARAM>(-1), 0);
  for (const char* rule : {"The LAST Family", "FIRST1 and FIRST2 LAST", "FIRST1 LAST1 and FIRST2 LAST2"}) {
    win::SendDlgItemMessage(dialog, prt::kHouseholdNameList, win::CB_ADDSTRING, 0,
                            reinterpret_cast<win::LPARAM>(rule));
  }
  ShowChecks(dialog);
  ShowNumber(dialog, prt::kCopiesBox, PrintHeld.copies);
  ShowNumber(dialog, prt::kStartLabelBox, PrintHeld.starting_label);
  ShowStyle(dialog);
  return 1;
}

win::BOOL Toggle(win::HWND dialog, int id) {
  bool* flag = id == prt::kBulkMailBox      ? &PrintHeld.upper_case
               : id == prt::kOmitBlankBox   ? &PrintHeld.omit_blank
               : id == prt::kSortForPostBox ? &PrintHeld.sort_for_post
                                            : &PrintHeld.postal_barcode;
  *flag = !*flag;
  ShowChecks(dialog);
  return 1;
}

win::BOOL ChooseHouseholds(win::HWND dialog, int id, win::LPARAM lParam) {
  if (id == prt::kHouseholdBox) {
    PrintHeld.households = !PrintHeld.households;
  } else if (win::CommandCode(lParam) == win::CBN_SELCHANGE) {
    win::LRESULT rule =
        win::SendDlgItemMessage(dialog, prt::kHouseholdNameList, win::CB_GETCURSEL, 0, 0);
    if (rule >= 0 && rule <= 2) PrintHeld.household_naming = static_cast<HouseholdNaming>(rule);
  }
  ShowChecks(dialog);
  return 1;
}

win::BOOL ChooseRecords(win::HWND dialog, int id) {
  session->all_records = id == prt::kAllRecordsRadio;
  ShowChecks(dialog);
  return 1;
}

win::BOOL Cancel(win::HWND dialog) {
  PrintBusy = false;
  win::EndDialog(dialog, win::IDCANCEL);
  return 1;
}

win::BOOL PrintCommand(win::HWND dialog, int id, win::LPARAM lParam) {
  switch (id) {
    case prt::kStyleList:
      if (win::CommandCode(lParam) == win::LBN_SELCHANGE) ShowStyle(dialog);
      return 1;
    case prt::kPrintButton:
    case prt::kPreviewButton:
      PrintOrPreview(dialog, id == prt::kPreviewButton ? EngineJob::kPreview : EngineJob::kPrint,
                     *session);
      return 1;
    case prt::kSetupButton:
      DOCUSTOMSP(dialog, CalibrationDefinition(dialog, *session));
      return 1;
    case win::IDCANCEL:
      return Cancel(dialog);
    case prt::kHelpButton:
      XHELP("Print", dialog, session->program_dir);
      return 1;
    case prt::kLayoutButton: {
      const LabelStyle* style = SelectedStyle(dialog);
      DOCUSTOMP(dialog, style ? style->lines : 0);
      return 1;
    }
    case prt::kBitmapButton:
      DOBITMAP(dialog, session->table_dir, session->program_dir);
      return 1;
    case prt::kReturnButton:
      DORETURN(dialog);
      return 1;
    case prt::kPostalButton:
      DOPOSTAL(dialog);
      return 1;
    case prt::kBulkMailBox:
    case prt::kOmitBlankBox:
    case prt::kPostalBarcodeBox:
    case prt::kSortForPostBox:
      return Toggle(dialog, id);
    case prt::kAllRecordsRadio:
    case prt::kCurrentRecordRadio:
      return ChooseRecords(dialog, id);
    case prt::kHouseholdBox:
    case prt::kHouseholdNameList:
      return ChooseHouseholds(dialog, id, lParam);
    default:
      return 0;
  }
}

}  // namespace

const LabelStyle* SelectedStyle(win::HWND dialog) {
  win::LRESULT selected = win::SendDlgItemMessage(dialog, prt::kStyleList, win::LB_GETCURSEL, 0, 0);
  if (selected < 0 || selected >= static_cast<win::LRESULT>(PrintHeld.styles.size())) {
    return nullptr;
  }
  return &PrintHeld.styles[static_cast<size_t>(selected)];
}

win::BOOL PRINTDLGMO(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  switch (message) {
    case win::WM_INITDIALOG:
      return OpenPrint(dialog);
    case win::WM_COMMAND:
      return PrintCommand(dialog, static_cast<int>(wParam), lParam);
    case win::WM_SYSCOMMAND:
      if (wParam != win::SC_CLOSE) return 0;
      win::EndDialog(dialog, win::IDCANCEL);
      return 1;
    default:
      return 0;
  }
}

void DOPRINTABX(win::HWND window, const std::string& program_dir, const std::string& table_path,
                const std::string&, int kind, const std::string&) {
  PrintSession s;
  s.program_dir = program_dir;
  std::string dir = XGETCUR(table_path);
  s.table_dir = dir.empty() ? DefaultDirectory() : dir;
  s.kind = kind;
  MakeEngineFiles(s.table_dir, &s);
  XMESSAGE(window, res::String(res::kIdsPrint));
  PrintSession* outer = session;
  session = &s;
  win::DialogBox(Instance, &DialogPrint, window, PRINTDLGMO);
  session = outer;
  // The session's TempFiles remove both files here, whether or not a print wrote them.
}

}  // namespace rostelle
