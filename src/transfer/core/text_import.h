// Text files from other programs: what a file is taken to be (its character set, separator and
// heading row), found from its start and open to the user's choice, the temporary fields a
// heading row names, and what reading the file into its temporary table found (lines, columns,
// values holding characters code page 437 lacks). Pure: messages are returned, never shown.
#ifndef ROSTELLE_TRANSFER_CORE_TEXT_IMPORT_H_
#define ROSTELLE_TRANSFER_CORE_TEXT_IMPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_format.h"
#include "formats/text_reader.h"
#include "tables/field.h"
#include "transfer/core/charset.h"

namespace rostelle {

struct ImportSettings;

struct TextLayout {
  std::string charset = std::string(kOemCharset);
  size_t bom_bytes = 0;  // the byte-order mark the file starts with, never read as text
  char separator = ',';
  bool headings = false;  // the first line names the columns (not a record)
  // The set is the tables' own (or the file is plain ASCII): the file is read byte for byte.
  bool byte_exact() const { return charset == kOemCharset; }
  // A set whose text cannot be cut at its bytes (UTF-16, UTF-32): the file is converted into
  // UTF-8 whole, after its byte-order mark, and read as UTF-8.
  bool converted_whole() const { return !IsAsciiCompatible(charset); }
  // The set the readers see.
  std::string read_charset() const {
    return converted_whole() ? std::string(kUtf8Charset) : charset;
  }
};

// Files converted whole are read only up to this size.
inline constexpr uint64_t kMaxConvertedTextBytes = uint64_t{256} << 20;

// The text of a file as the readers see it, without its byte-order mark: its first `limit`
// bytes, or for a file converted whole, the first `limit` bytes of its UTF-8 conversion. Read
// failures go to RaiseError; false after one, or when the set cannot be converted.
bool ReadTextHead(const std::string& path, const TextLayout& layout, size_t limit,
                  std::string* head);

// The layout of a text file from its first kCharsetSampleBytes: the character set, the
// separator (delimited files) and whether the first line holds headings, each unless
// `settings` gives it (charset not empty, separator not 0, headings 0 or 1). `target` is the
// open table's fields: a first line naming them is a heading row. False with *problem when the
// file cannot be read or its set cannot be read as text.
bool FindTextLayout(const std::string& path, TextKind kind, const ImportSettings& settings,
                    const FieldList& target, TextLayout* layout, std::string* problem);

// The values of a delimited file's first line in UTF-8, for headings and for showing.
std::vector<std::string> FirstLineValues(std::string_view head, const TextLayout& layout);
// Whether first-line values read as column headings: all of them text without digits, none
// repeated, and most of them a field name of `target` or a word headings use (name, phone ...).
bool LooksLikeHeadings(const std::vector<std::string>& values, const FieldList& target);
// A heading made a field name: A-Z, 0-9 and "_", at most 10 characters, starting with a letter;
// empty when nothing of it is left.
std::string FieldNameOfHeading(std::string_view heading);

// The separators offered, and how each is shown ("Comma", "Semicolon", "Tab").
struct SeparatorChoice {
  char separator;
  const char* label;
  const char* name;  // for the command line: "comma", "semicolon", "tab"
};
const std::vector<SeparatorChoice>& SeparatorChoices();
bool SeparatorFromName(std::string_view name, char* separator);

// What reading a text file into its temporary table found.
struct TextImportReport {
  std::vector<std::string> columns;   // each temporary field's heading (UTF-8), empty for none
  std::vector<int64_t> record_lines;  // the file line each temporary record starts on
  int64_t values_lacking = 0;         // values holding characters 437 lacks (nearest letters)
  std::vector<int64_t> records_lacking;  // their temporary records, ascending
  std::string first_character;        // the first such character (UTF-8)
  std::string first;  // "\"ø\" in column \"First name\" on line 4", "... in column 2 ..."
};

// The temporary fields of a delimited file from its first line (`head`, the file's first bytes
// after its byte-order mark): one per separator plus one, of the guessed width (with a heading
// row, the wider of the guesses from it and from the line after it); named from the headings
// when layout.headings (FIELDn where a heading gives no name, COLUMNn where a heading took
// that name).
// *columns (optional) gets each field's heading for messages (empty where there is none).
FieldList DelimitedFieldsFor(std::string_view head, const TextLayout& layout,
                             std::vector<std::string>* columns);

// The read options for `layout`, converting into code page 437 with nearest letters and noting
// into *report the values of `fields` that hold what 437 lacks within the field's width (the
// report must outlive the read; the sink calls RecordRead after each record).
class TextConversion {
 public:
  TextConversion(const TextLayout& layout, const FieldList& fields, TextImportReport* report);
  bool ok() const { return ok_; }
  const TextReadOptions& options() const { return options_; }
  // Called once per record handed to the sink, in order.
  void RecordRead();

 private:
  void Convert(int value, std::string_view raw, std::string* out);
  // " in column \"First name\"", " in column 3"; empty for a whole fixed-length line.
  std::string ColumnName(int value) const;

  OemConverter converter_;
  TextReadOptions options_;
  TextImportReport* report_;
  std::vector<size_t> widths_;  // of each value a line holds (the fields but memo fields)
  size_t line_width_ = 0;       // of a whole fixed-length line
  bool ok_ = true;
  bool lacking_in_record_ = false;
  int64_t records_ = 0;
};

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_TEXT_IMPORT_H_
