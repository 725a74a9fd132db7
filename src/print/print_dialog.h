// The Print command: the modal Print Records dialog ("DialogPrint") that picks a print style,
// the records and the print options, opens the Layout, Return Address, bitmap and printer setup
// dialogs, and prints or previews through the report engine. The options it holds while the
// program runs live here (one dialog at a time, one thread).
#ifndef ROSTELLE_PRINT_PRINT_DIALOG_H_
#define ROSTELLE_PRINT_PRINT_DIALOG_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"
#include "print/household_labels.h"
#include "print/label_styles.h"

namespace rostelle {

// Held from the first opening of the dialog until the program ends.
struct PrintHeldState {
  bool upper_case = false;         // Bulk Mail
  bool omit_blank = true;          // Omit Blank Lines
  int copies = 1;                  // as last read from the Copies box
  int starting_label = 1;          // as last read from the Starting Label box
  bool postal_barcode = false;     // Postal Barcode: styles with one print each label's code
  bool sort_for_post = false;      // Sort for the Post (with Bulk Mail): a presorted run
  std::vector<LabelStyle> styles;  // read from lbl_us.def at the first opening, then reused
  bool households = false;         // One label per household (Address Book, All Records)
  HouseholdNaming household_naming = HouseholdNaming::kFamily;
};
extern PrintHeldState PrintHeld;

// Set while the engine has a report of ours open; refuses a second Print or Preview.
extern bool PrintBusy;

// Runs the Print Records dialog owned by `window` (the record view) for the open table in slot
// "1" at `table_path`, of `kind` (0 Address Book, 1 Generic). `program_dir` ends with "/".
// `label_file` and `bitmap_file` are the placeholders the style definitions carry (the print
// core knows them too). The label data table "P$hhmmss.pro" and the report definition file
// "R$hhmmss.ret" are made in the table's directory when the dialog opens and removed when it
// closes.
void DOPRINTABX(win::HWND window, const std::string& program_dir, const std::string& table_path,
                const std::string& label_file, int kind, const std::string& bitmap_file);

// The dialog procedure of "DialogPrint".
win::BOOL PRINTDLGMO(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// The Print Setup button: the printer driver named by WIN.INI [windows] device, loaded as a
// module, shows its setup dialog through its "DeviceMode" entry. Nothing happens (no message)
// when the driver cannot be loaded or lacks the entry.
// `calibration_definition` (when not empty) is the report definition of the selected style, whose
// label corners the driver's calibration sheet marks.
void DOCUSTOMSP(win::HWND dialog, const std::string& calibration_definition = "");

// Where a Print goes when the WIN.INI printer cannot take it (no printer on the system, or PDF
// without a file): a PDF file the user names in a save dialog, kept as WIN.INI's device so that
// the next Print goes there too. False when the user cancels (nothing is printed). *pdf_file is
// the PDF file the Print will write ("" for a printer).
bool XPDFTARGET(win::HWND dialog, const std::string& table_dir, std::string* pdf_file);
// Runs `print` with the PDF printer writing `pdf_file`, then puts the WIN.INI printer back as it
// was: a second report of one Print, beside the first one's PDF file.
void XPDFBESIDE(const std::string& pdf_file, const std::function<void()>& print);
// Splits "device,driver,port" (blanks trimmed around device and driver, the port as it is).
void DOGETDRV(const std::string& setting, std::string* device, std::string* driver,
              std::string* port);

// The Use Bitmap button: a file dialog for a bitmap; the choice (or, when cancelled, velr.bmp in
// the program directory) is stored as "LastBitmap".
void DOBITMAP(win::HWND dialog, const std::string& table_dir, const std::string& program_dir);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_PRINT_DIALOG_H_
