// Print and Preview of the Print Records dialog: the busy refusal, the choices stored, the
// report definition file and the label data table written, then the engine conversation.
#include <cctype>

#include "base/profile.h"
#include "print/label_data.h"
#include "print/postal_setup.h"
#include "print/presort_summary.h"
#include "print/print_dialog.h"
#include "print/print_layout.h"
#include "print/print_session.h"
#include "print/print_templates.h"
#include "print/report_definition.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/date.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr long kCompactBytes = 2000000;

void Store(const char* key, const std::string& value) {
  win::WritePrivateProfileString("ZUD", key, value.c_str(), IniFile.c_str());
}

// The numeric value of an edit's text: an optional minus and the leading digits after leading
// blanks; text that is not a number counts as 0.
int BoxNumber(win::HWND dialog, int id) {
  std::string text = win::GetWindowTextString(win::GetDlgItem(dialog, id));
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = text[i] == '-';
  if (negative) ++i;
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 1000000) value = 1000000;  // beyond any sheet; keeps the int in range
  }
  return static_cast<int>(negative ? -value : value);
}

void RefuseWhileBusy(win::HWND dialog) {
  win::HWND engine = win::FindWindow(kEngineFrameClass, nullptr);
  win::MessageBox(dialog, res::String(res::kIdsAlreadyPrinting).c_str(),
                  res::String(res::kIdsErrorRunningEngine).c_str(), win::MB_ICONEXCLAMATION);
  if (engine) {
    win::ShowWindow(engine, win::SW_SHOWNORMAL);
    win::SetFocus(engine);
  }
}

// Reads style `row` of the label style table and writes its definition, filled in, as the
// session's report definition file. False when the style cannot be read.
bool WriteStyleDefinition(int row, const PrintSession& session, const std::string& bitmap,
                          LabelStyle* style) {
  if (!ReadLabelStyle(session.program_dir + kLabelStyleFile, row, style)) return false;
  // A definition file that cannot be written gives no message: the engine reports it.
  WriteReportDefinition(session.definition.path(),
                        DefinitionText(*style, session.data.path(), bitmap,
                                       ReadReturnAddress(ResolveProfilePath(IniFile))));
  return true;
}

LabelTexts CurrentTexts() {
  LabelTexts texts;
  texts.date_format = DateFormatInForce();
  for (int i = 0; i < 3; ++i) texts.list_names[i] = ListNames[i];
  return texts;
}

// The presort summary, printed or previewed after the labels as a list of its own; when the
// labels went to a PDF file, the summary goes to one beside it.
void PrintSummary(win::HWND dialog, EngineJob job, const PrintSession& session,
                  const PresortResult& result, const std::string& pdf_file) {
  ErrorRecord error;
  TempFile data = TempFile::Create(session.table_dir, 'P', ".pro", &error);
  TempFile definition = TempFile::Create(session.table_dir, 'R', ".ret", &error);
  if (!data.valid() || !definition.valid()) {
    RaiseError(error);
    return;
  }
  data.CloseFd();
  definition.CloseFd();
  if (!WritePresortSummary(result, data.path(), definition.path())) return;
  auto print = [&] { XPRINTIT(definition.path(), dialog, job, session.program_dir); };
  if (job == EngineJob::kPrint && !pdf_file.empty()) {
    XPDFBESIDE(PresortSummaryPath(pdf_file), print);
  } else {
    print();
  }
}

}  // namespace

void PrintOrPreview(win::HWND dialog, EngineJob job, const PrintSession& session) {
  if (PrintBusy) {
    RefuseWhileBusy(dialog);
    return;
  }
  const LabelStyle* selected = SelectedStyle(dialog);
  if (!selected) return;
  if (selected->lines < 1 || selected->lines > kMaxLabelLines) {
    win::MessageBox(dialog, res::String(res::kIdsStyleLinesOutOfRange).c_str(),
                    res::String(res::kIdsErrorPrintStyle).c_str(), win::MB_ICONINFORMATION);
    return;
  }
  int row = static_cast<int>(selected - PrintHeld.styles.data()) + 1;
  XGLOBALC(kCompactBytes);
  Store("LastPrintAll", session.all_records ? "1" : "0");
  std::string settings = ResolveProfilePath(IniFile);
  std::string bitmap =
      GetProfileText(settings, "ZUD", "LastBitmap", session.program_dir + "velr.bmp");
  Store("LastRet", PlainNumber(row));
  PrintHeld.copies = BoxNumber(dialog, prt::kCopiesBox);
  PrintHeld.starting_label = BoxNumber(dialog, prt::kStartLabelBox);

  LabelStyle style;
  if (!WriteStyleDefinition(row, session, bitmap, &style)) return;
  std::string pdf_file;
  if (job == EngineJob::kPrint && !XPDFTARGET(dialog, session.table_dir, &pdf_file)) return;

  LabelOptions options;
  options.letter_case = PrintHeld.upper_case ? LetterCase::kUpper : LetterCase::kAsStored;
  options.blank_lines = PrintHeld.omit_blank ? BlankLines::kOmit : BlankLines::kKeep;
  options.copies = PrintHeld.copies;
  options.records = session.all_records ? RecordRange::kAllRecords : RecordRange::kCurrentRecord;
  options.starting_label = PrintHeld.starting_label;
  options.lines = style.lines;
  PostalOptions postal = ReadPostalOptions(settings);
  if (PrintHeld.postal_barcode && style.postal_barcode && session.kind == kAddressBook) {
    options.postal = &postal;
  }
  PresortOptions presort = ReadPresortOptions(settings);
  bool sorted = PrintHeld.upper_case && PrintHeld.sort_for_post && session.kind == kAddressBook;
  if (sorted) options.presort = &presort;
  PrintLayout layout = ReadPrintLayout(settings, session.kind);
  LabelTexts texts = CurrentTexts();
  LabelSource source{Tables().slot(1), session.kind, layout, texts};
  bool made = false;
  if (PrintHeld.households && session.all_records && session.kind == kAddressBook) {
    if (!MakeHouseholdPrint(dialog, source, options, session.data.path(), &made)) return;
  } else {
    win::HCURSOR before = win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
    made = DOMAKEPRO(source, options, session.data.path());
    win::SetCursor(before);
  }
  if (!made) return;

  bool completed = XPRINTIT(session.definition.path(), dialog, job, session.program_dir);
  if (sorted && (completed || job == EngineJob::kPreview)) {
    PrintSummary(dialog, job, session, presort.result, pdf_file);
  }
  if (options.postal) {
    // A printed piece's serial is used up; a preview uses none.
    if (job == EngineJob::kPrint && postal.pieces > 0) {
      StoreNextSerial(postal.ids.first_serial + postal.pieces);
    }
    if (postal.left_out > 0) {
      std::string text = res::String(res::kIdsLabelsWithoutBarcode) + PlainNumber(postal.left_out);
      if (postal.missing_ids > 0) text += "\n\n" + res::String(res::kIdsImbIdsMissing);
      win::MessageBox(dialog, text.c_str(), res::String(res::kIdsPostalBarcode).c_str(),
                      win::MB_ICONINFORMATION);
    }
  }
  if (job == EngineJob::kPrint) {
    if (completed && !pdf_file.empty()) XHOLDMSG(res::String(res::kIdsPrintedTo) + pdf_file);
    win::EndDialog(dialog, win::IDOK);
  }
}

std::string CalibrationDefinition(win::HWND dialog, const PrintSession& session) {
  const LabelStyle* selected = SelectedStyle(dialog);
  if (!selected) return "";
  int row = static_cast<int>(selected - PrintHeld.styles.data()) + 1;
  std::string bitmap = GetProfileText(ResolveProfilePath(IniFile), "ZUD", "LastBitmap",
                                      session.program_dir + "velr.bmp");
  LabelStyle style;
  return WriteStyleDefinition(row, session, bitmap, &style) ? session.definition.path() : "";
}

}  // namespace rostelle
