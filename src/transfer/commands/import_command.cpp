// DOIMPABX and the steps of each import source: the file dialog and its checks, the same-kind
// append, the dBASE source, the text imports, the Cardfile and the DOS list through their
// temporary tables. Table-layer errors are noted (never thrown through the dialogs' loops) and
// reported once; every temporary table is removed on every way out.
#include "base/ascii.h"
#include "base/free_space.h"
#include "formats/text_measure.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/services/tell.h"
#include "shell/state/shell_state.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"
#include "tables/temp_file.h"
#include "tables/xbase_dialect.h"
#include "transfer/commands/command_support.h"
#include "transfer/commands/transfer_commands.h"
#include "transfer/core/charset.h"
#include "transfer/core/import_sources.h"
#include "transfer/core/text_import.h"

namespace rostelle {
namespace {

using win::HWND;

// Bytes of free space each source needs (besides the fixed parts below).
constexpr long long kSpacePerRecord = 1500;
// The per-card and per-record figures are multiplied by the source's count and the fixed part is
// added: 10 cards need more than 550 * 10 + 500 = 6000 bytes.
constexpr long long kSpacePerCard = 550;
constexpr long long kCardfileSpace = 500;
constexpr long long kSpacePerDosRecord = 700;
constexpr long long kDosListSpace = 1500;
constexpr long long kTextSpace = 1500;

constexpr FileType kSourceTypes[] = {
    {"ABXGEN", 0, "*.dbf"},
    {"DBF", res::kIdsDbaseImportFilter, "*.dbf"},
    {"QKL", res::kIdsProductName, "*.dta"},
    {"CSV", res::kIdsCommaDelimitedFilter, "*.csv"},
    {"SDF", res::kIdsFixedLengthFilter, "*.sdf"},
    {"WCRD", res::kIdsCardfileFilter, "*.crd"},
    {"VCF", res::kIdsVcardFilter, "*.vcf"},
};

void TellProblem(HWND owner, const std::string& problem, int caption) {
  Tell(owner, problem, caption, win::MB_ICONEXCLAMATION);
}

// True when the file system of `path` has more than `needed` bytes free (or its space is
// unknown); otherwise the message has been shown.
bool EnoughSpace(HWND owner, const std::string& path, long long needed) {
  if (HasRoomFor(path, needed)) return true;
  Tell(owner, NoRoomMessage(res::String(res::kIdsNoSpaceToImport), path),
       res::kIdsErrorImportFrom, win::MB_ICONEXCLAMATION);
  return false;
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  const size_t end = text.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Temporary tables are built in the open table's folder, which is also the drive EnoughSpace is
// asked about. Slot 1 must therefore be open before an import step starts.
std::string TableDirectory() { return DirectoryOf(Tables().slot(1).path()); }

// The record count of a table, or -1 (and the message) when it cannot be opened. A table of
// another xBase program with a feature that is not read is refused in words that name it.
int64_t CountOf(HWND form, const std::string& file, int caption, int* kind) {
  std::string refusal;
  ScopedErrorHandler quiet([&](const ErrorRecord& error) {
    if (IsDialectRefusal(error)) refusal = error.description;
    return ErrorAction::kDefault;
  });
  Table source;
  if (!source.Open(file, OpenMode::kShared, Access::kReadOnly)) {
    Tell(form,
         refusal.empty() ? res::String(res::kIdsErrorTryingToImport) + " " + file : refusal,
         caption, win::MB_ICONINFORMATION);
    return -1;
  }
  if (kind != nullptr) *kind = StructureKind(source.Structure());
  return source.RecordCount();
}

void ImportSameKindFile(HWND form, int table_kind, const std::string& file) {
  int kind = kOtherTable;
  const int64_t count = CountOf(form, file, res::kIdsErrorOpenAddressBook, &kind);
  if (count < 0) return;
  if (kind != table_kind) {
    const bool book = table_kind == kAddressBook;
    Tell(form,
         file + " " + res::String(book ? res::kIdsIsNotAnAddressBook : res::kIdsIsNotAGeneric),
         book ? res::kIdsErrorOpenAddressBook : res::kIdsErrorOpenGeneric,
         win::MB_ICONINFORMATION);
    return;
  }
  if (!EnoughSpace(form, Tables().slot(1).path(), count * kSpacePerRecord)) return;
  XMESSAGE(form, res::String(res::kIdsImporting));
  ImportOutcome outcome;
  ImportSameKind(file, Tables().slot(1), AskingImportSettings(table_kind, form), &outcome);
  if (!outcome.problem.empty()) {
    TellProblem(form, outcome.problem, res::kIdsErrorImport);
  } else {
    TellImportChanges(form, outcome);
  }
}

// The kind of the source is not asked for, since the user joins the fields by hand in the match
// dialog. XIMATCH gets no temporary table here: the source is the user's own file.
void ImportDbaseFile(HWND form, int table_kind, const std::string& file) {
  const int64_t count = CountOf(form, file, res::kIdsErrorOpenAddressBook, nullptr);
  if (count < 0) return;
  if (!EnoughSpace(form, Tables().slot(1).path(), count * kSpacePerRecord)) return;
  XMESSAGE(form, res::String(res::kIdsImporting));
  XIMATCH("DBF", file, form, table_kind);
}

// The cards are read into memory first, because their number decides the space needed; only then
// is a table built from them and handed to the match dialog as a dBASE source.
void ImportCardfile(HWND form, int table_kind, const std::string& file) {
  XMESSAGE(form, res::String(res::kIdsCreatingTempImportFile));
  std::vector<Card> cards;
  CardfileStatus status;
  std::string problem;
  if (!ReadCardfileFile(file, &cards, &status, &problem)) {
    TellProblem(form, problem, res::kIdsErrorImportFrom);
    return;
  }
  if (!EnoughSpace(form, Tables().slot(1).path(),
                   static_cast<long long>(cards.size()) * kSpacePerCard + kCardfileSpace)) {
    return;
  }
  // Owned by this function and lent to XIMATCH by pointer. The dialog is modal, so the table
  // outlives its use and goes when this function returns.
  TemporaryTable temporary;
  if (!BuildCardfileTable(cards, TableDirectory(), &temporary)) return;
  XIMATCH("DBF", temporary.path(), form, table_kind, &temporary);
}

// Space is checked twice. The count in the file's trailer gives a first figure before the
// temporary table is written, and the records really written give the second, for the import
// itself. With 100 records the first check asks for more than 71500 bytes and the second for more
// than 150000.
void ImportDosList(HWND form, int table_kind, const std::string& file) {
  XMESSAGE(form, res::String(res::kIdsCreatingTempImportFile));
  int64_t count = 0;
  std::string problem;
  if (!ReadDosListTrailer(file, &count, &problem)) {
    Tell(form, res::String(res::kIdsNotADosList), res::kIdsProductName, win::MB_ICONEXCLAMATION);
    return;
  }
  if (!EnoughSpace(form, Tables().slot(1).path(), count * kSpacePerDosRecord + kDosListSpace)) {
    return;
  }
  XMESSAGE(form, res::String(res::kIdsWritingTempImportFile));
  TemporaryTable temporary;
  if (!BuildTextTable(file, TextKind::kDelimited, DosListFields(), TableDirectory(), &temporary,
                      &problem)) {
    // An empty `problem` means the builder has no text of its own to show; an error the handler of
    // DOIMPABX noted is still reported there.
    if (!problem.empty()) TellProblem(form, problem, res::kIdsErrorImportFrom);
    return;
  }
  // Counts the temporary table rather than relying on the trailer, which is only what the file
  // says about itself.
  const int64_t written = CountOf(form, temporary.path(), res::kIdsErrorImportFrom, nullptr);
  if (written < 0 || !EnoughSpace(form, Tables().slot(1).path(), written * kSpacePerRecord)) {
    return;
  }
  XMESSAGE(form, res::String(res::kIdsImporting));
  XIMATCH("DBF", temporary.path(), form, table_kind, &temporary);
}

// Asks for the source until one passes the checks; empty when the dialog was cancelled.
std::string AskForSource(HWND form, int table_kind, const FileType& type,
                         const std::string& table_file) {
  for (;;) {
    win::OPENFILENAME ofn = FileDialogFor(type, table_kind, res::kIdsImportFrom, form, table_file);
    ofn.flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR;
    if (!win::GetOpenFileName(&ofn)) return std::string();
    const std::string& name = ofn.file;
    if (SameFile(name, table_file)) {
      Tell(form, res::String(res::kIdsCantImportOpenTable), res::kIdsErrorImportFrom,
           win::MB_ICONEXCLAMATION);
      continue;
    }
    if (std::string_view(type.type) == "ABXGEN" && FindCompanion(name, ".DBT").empty()) {
      std::string memo = MemoNameFor(Trimmed(name));
      Tell(form, res::String(res::kIdsMissingMemoFile) + " " + memo, res::kIdsErrorImportFrom,
           win::MB_ICONEXCLAMATION);
      continue;
    }
    return name;
  }
}

}  // namespace

ImportSettings AskingImportSettings(int table_kind, HWND owner) {
  ImportSettings settings = ImportSettingsFor(table_kind);
  settings.choose = [owner](int64_t values, const std::string& first, Unrepresentable* choice) {
    return LACKDIA(owner, values, first, choice);
  };
  return settings;
}

void TellImportChanges(HWND owner, const ImportOutcome& outcome) {
  std::string summary = outcome.Summary();
  if (summary.empty()) return;
  // Each line a sentence of the message.
  for (size_t at = 0; at < summary.size(); at = summary.find('\n', at) + 1) {
    summary[at] = AsciiUpper(summary[at]);
    if (summary.find('\n', at) == std::string::npos) break;
  }
  Tell(owner, std::to_string(outcome.appended) + " records imported.\n" + summary,
       res::kIdsImportFrom, win::MB_ICONINFORMATION);
}

void XIMPCSV(int table_kind, const std::string&, HWND form, const std::string& file_name,
             int mode) {
  const TextKind kind = mode == 2 ? TextKind::kFixedLength : TextKind::kDelimited;
  const ImportSettings asking = AskingImportSettings(table_kind, form);
  TextLayout layout;
  std::string problem;
  std::string head;
  {
    ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
    if (!FindTextLayout(file_name, kind, asking, Tables().slot(1).Structure(), &layout,
                        &problem)) {
      if (!problem.empty()) TellProblem(form, problem, res::kIdsErrorImport);
      return;
    }
    if (!ReadFileHead(file_name, kCharsetSampleBytes, &head)) return;
  }
  if (!TXTIMPDIA(form, head, kind, &layout)) return;
  // What the measures and the SDF dialog see: the text after its byte-order mark, in UTF-8 for a
  // set that is converted whole.
  {
    ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
    if (!ReadTextHead(file_name, layout, kCharsetSampleBytes, &head)) {
      TellProblem(form, "cannot read " + file_name + " as " + layout.charset,
                  res::kIdsErrorImport);
      return;
    }
  }
  TextImportReport report;
  FieldList fields;
  if (kind == TextKind::kDelimited) {
    XMESSAGE(form, res::String(res::kIdsCountingDelimitedWait));
    int64_t lines = 0;
    {
      ScopedErrorHandler quiet([](const ErrorRecord&) { return ErrorAction::kDefault; });
      if (!CountLinesInFile(file_name, &lines)) return;
    }
    if (lines == 0 || head.empty()) {
      Tell(form, res::String(res::kIdsImportFileEmpty), res::kIdsErrorImport, win::MB_ICONSTOP);
      return;
    }
    fields = DelimitedFieldsFor(std::string_view(head).substr(0, kFirstLineSearchBytes), layout,
                                &report.columns);
    const long long needed = static_cast<long long>(fields.size()) * fields.front().width *
                                 lines + kTextSpace;
    if (!EnoughSpace(form, Tables().slot(1).path(), needed)) return;
  } else {
    head.resize(std::min(head.size(), kSampleLineBytes));
    if (FixedLengthSampleLines(head).empty()) {
      Tell(form, res::String(res::kIdsImportFileEmpty), res::kIdsErrorImport, win::MB_ICONSTOP);
      return;
    }
    // The fields are marked on the lines as the table will hold them.
    OemConverter converter;
    if (!layout.byte_exact() && converter.Open(layout.read_charset())) {
      std::string oem;
      converter.Convert(head, true, &oem);
      head = std::move(oem);
    }
    fields = DOIMPSDF(head, form);
    if (fields.empty()) return;
  }
  XMESSAGE(form, res::String(res::kIdsCreatingTempFileWait));
  TemporaryTable temporary;
  ImportSettings used;
  bool built = false;
  {
    win::WaitCursor wait;
    built = BuildTextImport(file_name, kind, fields, layout, TableDirectory(), asking,
                            &temporary, &report, &used, &problem);
  }
  if (!built) {
    if (!problem.empty()) TellProblem(form, problem, res::kIdsErrorImport);
    return;
  }
  XIMATCH("DBF", temporary.path(), form, table_kind, &temporary, &used);
}

void DOIMPABX(const std::string& program_dir, int table_kind, HWND form,
              const std::string& type_text, const std::string& table_file) {
  const FileType* type = FindFileType(kSourceTypes, type_text);
  if (type == nullptr) return;
  // The import traps its own errors: the first is noted, the operation in progress gives up,
  // and the message comes once the step is left.
  std::string failure;
  ScopedErrorHandler note(NoteFirstFailure(&failure));
  std::string file;
  {
    win::WaitCursor wait;
    XMESSAGE(form, res::String(res::kIdsImportFrom));
    file = AskForSource(form, table_kind, *type, table_file);
    if (file.empty()) return;
    const std::string_view t = type->type;
    if (t == "ABXGEN") {
      ImportSameKindFile(form, table_kind, file);
    } else if (t == "DBF") {
      ImportDbaseFile(form, table_kind, file);
    } else if (t == "CSV" || t == "SDF") {
      XIMPCSV(table_kind, program_dir, form, file, t == "CSV" ? 1 : 2);
    } else if (t == "WCRD") {
      ImportCardfile(form, table_kind, file);
    } else if (t == "VCF") {
      ImportVcardFile(form, table_kind, file);
    } else {
      ImportDosList(form, table_kind, file);
    }
  }
  if (!failure.empty()) {
    Tell(form, res::String(res::kIdsErrorTryingToImport) + " " + file + ": " + failure,
         res::kIdsErrorImportFrom, win::MB_ICONEXCLAMATION);
  }
  Tables().slot(1).GoBottom();
}

}  // namespace rostelle
