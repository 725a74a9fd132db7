// Importing the records of a source table into the open table through joins: pairs of a source
// field and a target field, applied in order to one new record per source record, with the
// value rules between the field types. Also the source's code page (its language-driver byte),
// whose text is converted into code page 437 before it is stored, and the sample values the
// match dialog shows. Pure: the caller shows progress and messages.
//
// Value rules (source value -> target field; "empty" is blank text, the empty date, false):
//   date -> date: the date when the target is empty; date -> character or memo: the date in the
//   date format, replacing the target. number -> character or memo: the number's text without
//   blanks, after the target's text and a blank (a memo: CR LF) when the target is not empty.
//   logical -> logical: the value; logical -> character or memo: "T" or "F", replacing. text ->
//   date, empty: the text read in the date format, else as YYYYMMDD (what the text formats
//   write) or YYYY-MM-DD. text -> logical, false: true when the text is one letter T or Y (either
//   case). text -> character or memo: the text (without trailing blanks), after the target's
//   text and a blank (memo: CR LF) when the target is not empty; an empty text adds nothing to a
//   memo. Every other pair leaves the target unchanged. A line break (CR LF, CR or LF) in text
//   for a character field becomes one blank; in a memo it is CR LF. Text stored into a character
//   field is cut at its width (after its conversion into code page 437).
// After the joins the target's DATE, when empty, gets today's date, and an Address Book record's
// empty MAIL_NAME is composed from its name parts; an exact copy does neither.
#ifndef ROSTELLE_TRANSFER_CORE_FIELD_MATCH_H_
#define ROSTELLE_TRANSFER_CORE_FIELD_MATCH_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tables/date.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "transfer/core/charset.h"

namespace rostelle {

class TemporaryTable;
struct TextImportReport;

struct ImportJoin {
  std::string source;
  std::string target;
  bool operator==(const ImportJoin&) const = default;
};
using ImportJoins = std::vector<ImportJoin>;

// For each source field in order, a join to the first target field of exactly the same name.
ImportJoins MatchAllJoins(const FieldList& source, const FieldList& target);

// The Joined Fields line of a join: source + "  ->  " + target.
std::string JoinLine(const ImportJoin& join);

// The code page of a table file from its language-driver byte (0 when the file cannot be read
// or the byte is unknown, which reads as code page 437).
int TableCodePage(const std::string& path);
// The character set of an open table's text: the one its language-driver byte names, or, when
// the byte is 0 (no set given, as LibreOffice writes UTF-8 tables), the one found from a sample
// of its text; kOemCharset for DOS text. Empty when the byte names a set ICU cannot convert.
std::string TableCharset(Table& table, const std::string& path);
// The ICU name of a Windows or DOS code page number (1252 -> "windows-1252", 850 -> "IBM850").
std::string CharsetOfCodePage(int code_page);

// One value of the current record as the match dialog's sample shows it: a date in `format`, a
// number as stored without blanks, a logical "Y" or "N", text as stored (memo text in full),
// converted into code page 437 from `charset` (a character 437 lacks shows as "?").
std::string SampleValue(Table& source, int position, DateFormat format,
                        const std::string& charset);

struct ImportSettings {
  int kind = kOtherTable;  // the target's TableKind: kAddressBook composes mailing names
  DateFormat date_format = DateFormat::kAmerican;
  Date today;
  // Called after each appended record with the count so far.
  std::function<void(uint64_t count)> progress;
  // The source is a temporary table whose reader already refused line breaks (text, Cardfile,
  // DOS list): its text is not checked again before the import.
  bool source_checked = false;
  // The source is this import's temporary table: once opened it must still be the file made.
  const TemporaryTable* temporary_source = nullptr;
  // A copy of a source record marked for deletion is marked too, as a same-kind import keeps
  // the marks (a same-kind table in another code page comes through the joins).
  bool keep_deletion_marks = false;
  // Joins typed by hand (the command line) must name fields that are there: one that does not
  // refuses the import by that name rather than leave the field blank in every record.
  bool joins_name_fields = false;
  // Every value is copied as it is (after conversion): no date of today, no mailing name.
  bool exact_copy = false;

  // A text source's character set, separator and heading row; empty, 0 and -1: found from the
  // file.
  std::string charset;
  char separator = 0;
  int headings = -1;
  // What becomes of values holding characters code page 437 lacks: `choose`, when set, is asked
  // once with their number and where the first is ("\"ø\" in field FIRST of record 4"; false:
  // cancel, nothing appended); otherwise `unrepresentable` holds.
  Unrepresentable unrepresentable = Unrepresentable::kRefuse;
  std::function<bool(int64_t values, const std::string& first, Unrepresentable* choice)> choose;

  // Set by the text imports for their temporary table: the records to leave out (ascending
  // record numbers) and what the file's reading found (lines, column names).
  std::vector<int64_t> skip_records;
  const TextImportReport* text = nullptr;

  // A vCard source: the target's sublist names (a card's CATEGORIES naming one sets its flag),
  // and, when some cards cannot be read, whether the others are imported (asked with a line
  // for each refused card; unset: nothing is imported).
  std::array<std::string, 3> sublists;
  std::function<bool(const std::vector<std::string>& refused)> accept_partial;
};

// Why an import refused its source before appending anything, or stopped. Messages are UTF-8
// (a lacking character shown as itself; field and file names as the files give them).
struct ImportOutcome {
  uint64_t appended = 0;
  std::string problem;  // empty when all went well
  // Where the source's characters 437 lacks became nearest letters, and the records left out
  // for them: line numbers of a text file ("line"), record numbers of a table ("record").
  std::string unit = "record";
  std::vector<int64_t> changed;
  std::vector<int64_t> skipped;
  // Values whose line breaks became blanks in a character field.
  int64_t line_breaks = 0;
  // The lines "changed: line 4, line 9" and the like for the closing message (empty: none).
  std::string Summary() const;
};

// The choice for `values` values holding characters code page 437 lacks (the first of them
// where `first` says: "\"ø\" in field FIRST of record 4"): settings.choose
// asked, else settings.unrepresentable. False with *problem when refused, with *problem left
// empty when cancelled.
bool ChooseUnrepresentable(const ImportSettings& settings, int64_t values,
                           const std::string& first, Unrepresentable* choice,
                           std::string* problem);
// The same for the values of a temporary table: true at once when there are none; on a skip
// `records` (its records holding them) go into used->skip_records; false with *problem on a
// refusal or a cancel.
bool SettleUnrepresentable(const ImportSettings& settings, int64_t values,
                           const std::string& first, const std::vector<int64_t>& records,
                           ImportSettings* used, std::string* problem);

// Appends one record to `target` per record of the table at `source_path` (record-number order,
// deleted records skipped while they are hidden, copies not marked unless
// settings.keep_deletion_marks). Before anything is
// appended the source is checked: it must open, its code page must convert, and no text bound
// for a character field may hold a line break or a character code page 437 lacks; a refusal
// sets outcome->problem naming the field and record. Returns false on a refusal or when a write
// failed (raised through RaiseError; the records appended before it stay, whole). The appends
// are committed to disk at the end. Joins naming fields that do not exist are ignored; with no
// joins nothing is appended.
// True when every join names a field of `source` and one of `target` (names compared without
// regard to case); otherwise false with *problem naming the first that does not (in the table
// `target_name`, or in the import source).
bool JoinsNameFields(const FieldList& source, const FieldList& target, const ImportJoins& joins,
                     const std::string& target_name, std::string* problem);

bool ImportMatched(const std::string& source_path, const ImportJoins& joins, Table& target,
                   const ImportSettings& settings, ImportOutcome* outcome);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_FIELD_MATCH_H_
