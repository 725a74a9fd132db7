// The File menu's import and export commands and their dialogs: DOIMPABX for the six import
// sources, the Import Match Fields dialog (XIMATCH), the SDF Import Structure dialog
// (DOIMPSDF), the text, Cardfile and DOS-list steps, and DOEXPABX for the four export targets.
// They work on the shell's open table (slot 1) and report through message boxes owned by the
// record form; errors of the table layer are noted and reported, never thrown through a dialog.
#ifndef ROSTELLE_TRANSFER_COMMANDS_TRANSFER_COMMANDS_H_
#define ROSTELLE_TRANSFER_COMMANDS_TRANSFER_COMMANDS_H_

#include <string>
#include <vector>

#include "platform/win.h"
#include "tables/field.h"
#include "transfer/core/field_match.h"
#include "transfer/core/temporary_table.h"
#include "transfer/core/text_import.h"

namespace rostelle {

// Which form the Source Field list shows (names or the sample record's values); kept from one
// import to the next while the program runs.
extern bool matchShowsNames;

// The whole import command; `type_text` one of "ABXGEN", "DBF", "QKL", "CSV", "SDF", "WCRD",
// "VCF".
// Ends with the open table's last record current.
void DOIMPABX(const std::string& program_dir, int table_kind, win::HWND form,
              const std::string& type_text, const std::string& table_file);

// Runs the Import Match Fields dialog on the table `source_file` ("DBF" the only type). A
// `temporary` source is the table this import read a text file, a Cardfile, a DOS list or a
// vCard file into; `settings`, when given, are the ones its reading settled; `preset`, when
// given, the joins the dialog opens with.
void XIMATCH(const std::string& source_type, const std::string& source_file, win::HWND form,
             int table_kind, const TemporaryTable* temporary = nullptr,
             const ImportSettings* settings = nullptr, const ImportJoins* preset = nullptr);
win::BOOL XIMATCHDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// Imports with `joins` from the dialog's source, showing the progress in its status line.
void XIMPDBF(const ImportJoins& joins, win::HWND dialog);

// The vCard source (vcard_command.cpp): the cards of `file`, then the match dialog.
void ImportVcardFile(win::HWND form, int table_kind, const std::string& file);

// The text imports: mode 1 comma-delimited, mode 2 fixed-length.
void XIMPCSV(int table_kind, const std::string& program_dir, win::HWND form,
             const std::string& file_name, int mode);
// Runs the SDF Import Structure dialog on the sample lines of `sample_text`; the fields defined
// (empty after Cancel).
FieldList DOIMPSDF(const std::string& sample_text, win::HWND form);
win::BOOL IMPSDFDIAL(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// The Text Import dialog on a text file's first bytes `head`: the character set, separator and
// heading row of *layout (as found) shown, with a preview, for the user to change. False after
// Cancel.
bool TXTIMPDIA(win::HWND form, const std::string& head, TextKind kind, TextLayout* layout);
win::BOOL TXTIMPDLGM(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// Asks what becomes of `values` values holding characters the table cannot hold (`first` says
// where the first is): nearest letters or leaving their records out; false for Cancel.
bool LACKDIA(win::HWND owner, int64_t values, const std::string& first, Unrepresentable* choice);
win::BOOL LACKDLGMOD(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// The import settings of an open table of `table_kind` that ask LACKDIA, owned by `owner`.
ImportSettings AskingImportSettings(int table_kind, win::HWND owner);
// Tells what an import changed on its way (nearest letters, records left out, line breaks).
void TellImportChanges(win::HWND owner, const ImportOutcome& outcome);

// The whole export command; `type_text` one of "ABXGEN", "DBF", "CSV", "SDF", "VCF", or "CSV8"
// for comma-delimited text in UTF-8 with a heading row, as other programs read it. Ends with the
// record that was current before.
void DOEXPABX(const std::string& type_text);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_COMMANDS_TRANSFER_COMMANDS_H_
