// The label data table: one row of text lines per label or list entry, written for the report
// engine on each Print or Preview from the open table, the print layout and the print options.
//
// Format: a dBASE III table without memo file, fields LINE1..LINEn (n = the style's line count,
// 1 to 12), each type C, width 36, 0 decimals. Rows in order: starting label - 1 rows with every
// field blank (none when the starting label is 1 or less), then for each printed record `copies`
// identical rows (one when copies is 1 or less) holding its lines, each cut to 36 bytes. Texts are
// copied without character-set conversion (records hold code page 437).
// With a postal barcode two more fields follow the lines: BARCODE (C 40), what the engine
// encodes, and BARTYPE (C 8), the post's code ("imb", "rm4scc", "kix"); both blank on a label
// whose address has no barcode we can make.
// A presorted run adds PRESORT (C 24): the group's name and count ("5-DIGIT 12345 (12)") on the
// first label of each group, blank on the others; its rows come group by group (presort.h).
#ifndef ROSTELLE_PRINT_LABEL_DATA_H_
#define ROSTELLE_PRINT_LABEL_DATA_H_

#include <cstdint>
#include <string>
#include <vector>

#include "print/label_lines.h"
#include "print/postal_barcode.h"
#include "print/presort.h"
#include "print/print_layout.h"
#include "tables/field.h"
#include "tables/table.h"

namespace rostelle {

inline constexpr int kLabelLineWidth = 36;
inline constexpr int kMaxLabelLines = kLayoutLines;

// Omit Blank Lines: the lines that are not all blanks move up, the rest of the row stays blank.
enum class BlankLines { kKeep, kOmit };
// All Records (in the current order and selection) or the current record only.
enum class RecordRange { kAllRecords, kCurrentRecord };

// The postal barcode of each label (Address Book tables only), and what it came to.
struct PostalOptions {
  std::string default_country;  // for records whose COUNTRY is empty
  MailerIds ids;
  int left_out = 0;     // labels printed without a barcode (counted while the table is filled)
  int missing_ids = 0;  // of those, US addresses that had one but for unset Intelligent Mail ids
  uint64_t pieces = 0;  // labels given a barcode: the next one takes serial first + pieces
};

// Sort for the post (Address Book tables only): the records in postcode order (the key of the
// PostCode sort order), grouped for the post; the groups are what the summary lists.
struct PresortOptions {
  std::string default_country;
  PresortMinimums minimums;
  PresortResult result;  // filled while the table is filled
};

inline constexpr int kBarcodeWidth = 40;
inline constexpr int kPresortMarkWidth = 24;
inline constexpr int kBarcodeTypeWidth = 8;

// One label standing for several records (a household): printed from the record `recno` (its
// address, barcode and postcode), composed from `record` through the units' layout when
// `record` is not empty, else from the record's own bytes through the source's layout.
struct LabelUnit {
  uint32_t recno = 0;
  std::string record;  // stored bytes of the table's format, or empty
};
struct LabelUnits {
  PrintLayout layout;
  std::vector<LabelUnit> units;  // in printing order (before any presort)
};

// The options of one Print or Preview, as the Print Records dialog holds them.
struct LabelOptions {
  LetterCase letter_case = LetterCase::kAsStored;
  BlankLines blank_lines = BlankLines::kOmit;
  int copies = 1;  // rows per record; 1 or less gives one
  RecordRange records = RecordRange::kAllRecords;
  int starting_label = 1;           // starting_label - 1 blank rows go first
  int lines = 0;                    // the style's line count: LINE1..LINEn, 1 to 12
  PostalOptions* postal = nullptr;    // none: no barcode fields
  PresortOptions* presort = nullptr;  // none: the records in the table's order
  // Address Book only: these labels instead of one per record (each a piece of a presort, each
  // given its barcode); `records` is then not looked at.
  const LabelUnits* units = nullptr;
};

// Where the lines come from. `table` is the open table (its order, condition and hidden-deleted
// switch decide which records print); its current record is the same afterwards.
struct LabelSource {
  Table& table;
  int kind;  // kAddressBook or kGeneric
  const PrintLayout& layout;
  const LabelTexts& texts;
};

// LINE1..LINEn, C 36; then BARCODE and BARTYPE when `postal`, PRESORT when `presort`.
FieldList LabelDataFields(int lines, bool postal = false, bool presort = false);

// The stored bytes (deleted flag, then the n fields) of one row holding `lines`: lines 1..n in
// place, or with kOmit the non-blank ones among them moved up; each cut or padded to 36.
void LabelRow(const LabelLines& lines, int n, BlankLines blank_lines, std::string* row);

// Creates the label data table at `path` anew (a file already there must be a regular file that
// no other program holds, which is then emptied) and fills it through DOFILLPRO. A line count
// outside 1..12, or a table that cannot be created, opened or written, is raised as an error
// record (error.h); the result is then false.
bool DOMAKEPRO(const LabelSource& source, const LabelOptions& options, const std::string& path);

// Fills `labels`, the label data table open exclusively and empty: remembers the source's
// record, goes to its first record with All Records, appends the blank rows of the starting
// label, then the records' rows through DOLBLABX or DOLBLGEN by the source's kind; commits
// `labels` and goes back to the remembered record.
bool DOFILLPRO(const LabelSource& source, const LabelOptions& options, Table& labels);

// Composes and appends the rows of the printed records: with All Records every record from the
// current one to the end in the current order and selection, else the current record only (none
// at the end position). DOLBLABX applies the Address Book rules, DOLBLGEN the Generic ones.
bool DOLBLABX(const LabelSource& source, const LabelOptions& options, Table& labels);
bool DOLBLGEN(const LabelSource& source, const LabelOptions& options, Table& labels);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_LABEL_DATA_H_
