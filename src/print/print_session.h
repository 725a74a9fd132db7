// What one opening of the Print Records dialog holds, shared by the dialog's files: the paths it
// was opened for and its two engine files (removed when the session ends, on every way out).
#ifndef ROSTELLE_PRINT_PRINT_SESSION_H_
#define ROSTELLE_PRINT_PRINT_SESSION_H_

#include <string>

#include "platform/win.h"
#include "print/engine_link.h"
#include "print/label_data.h"
#include "print/label_styles.h"
#include "tables/temp_file.h"

namespace rostelle {

struct PrintSession {
  std::string program_dir;  // ends with "/"
  std::string table_dir;
  int kind = 0;
  bool all_records = true;
  TempFile data;        // P$hhmmss.pro, the label data table
  TempFile definition;  // R$hhmmss.ret, the report definition file
};

// The style selected in the dialog's list, or null.
const LabelStyle* SelectedStyle(win::HWND dialog);

// With One label per household: counts the households, shows how many labels that saves and
// asks whether to go on; false when the user cancels. Else writes the label data table at `path`
// with one row per household; *made says whether it was written.
bool MakeHouseholdPrint(win::HWND dialog, const LabelSource& source, const LabelOptions& options,
                        const std::string& path, bool* made);

// Print (8015) and Preview (8009): refused while PrintBusy; else stores the choices, writes the
// two files and runs the engine conversation; Print then ends the dialog.
// A Print that the WIN.INI printer cannot take goes to a PDF file (XPDFTARGET).
void PrintOrPreview(win::HWND dialog, EngineJob job, const PrintSession& session);

// Writes the selected style's definition as the session's report definition file, for the
// calibration sheet of Print Setup; its path, or "" when no style is selected or readable.
std::string CalibrationDefinition(win::HWND dialog, const PrintSession& session);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_PRINT_SESSION_H_
