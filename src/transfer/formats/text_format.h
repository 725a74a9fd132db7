// The two text formats that records are exported to and imported from: comma-delimited and
// fixed-length. This header describes both formats and declares their writer and readers; the
// caller supplies the record layout and the records (or a sink for them) and owns the tables.
//
// Both formats hold one line per record, the fields in layout order with memo fields left out
// completely, every line ended by CR LF (0x0D 0x0A). After the last record the file holds one
// end-of-file byte 0x1A; a file of no records has zero bytes. Field text is copied byte for
// byte (the tables' OEM bytes); nothing is converted.
//
// Comma-delimited line: the values separated by single commas, none after the last.
//   character  '"' + the text without its trailing blanks + '"'; quotes inside are not escaped
//   date       eight digits YYYYMMDD, unquoted; the empty date gives nothing
//   logical    T or F, unquoted
//   numeric    the number in the field's width and decimals, leading blanks removed, unquoted
//   Example (FIRST C 13, LAST C 18, LIST1 L 1, DATE D 8): "John","Smith",F,19940131 CR LF
//
// Fixed-length line: every value in exactly its field's width, nothing between them.
//   character  the text padded with blanks     date     YYYYMMDD or eight blanks
//   logical    T or F                          numeric  right-aligned with the field's decimals
//
// Reading a comma-delimited line (quote and separator characters are parameters):
//   - blanks and NUL bytes before a value are skipped;
//   - a value starting with the quote runs to the next quote, separators included; for a
//     character field the bytes after the closing quote up to the next separator are ignored,
//     for other fields the closing quote ends the value (a separator right after it is an
//     empty value for the next field);
//   - an unquoted value runs to the next separator, inner and trailing blanks included;
//   - a value longer than its field is cut at the field's width;
//   - CR or LF ends the line anywhere (inside quotes too); after a CR everything up to and
//     including the next LF is skipped; missing values leave their fields blank, values beyond
//     the last field are ignored; an empty line is a record of blank fields;
//   - 0x1A or the end of the file ends the file; a partial line before it is a record when at
//     least one byte of it was stored into a field.
// Reading a fixed-length line: bytes fill the fields position by position; NUL bytes are skipped
// without taking a position, every other byte except CR, LF and 0x1A is stored; bytes beyond the
// total width are skipped; CR, LF, 0x1A and the end of the file work as above.
// Stored values are then converted to the field types: character as read (blank padded),
// numeric read as a number and written right-aligned, date valid YYYYMMDD or eight blanks,
// logical T when the first byte is T, t, Y or y, otherwise F. Memo fields stay blank.
#ifndef ROSTELLE_TRANSFER_FORMATS_TEXT_FORMAT_H_
#define ROSTELLE_TRANSFER_FORMATS_TEXT_FORMAT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/field.h"

namespace rostelle {

enum class TextKind {
  kDelimited,    // comma-delimited
  kFixedLength,  // fixed-length
};

constexpr char kTextEndOfFile = 0x1A;

// The name a text file is written and read under: `path` with ".TXT" appended when its file
// name (the part after the last '/') has no extension.
std::string TextFilePath(std::string_view path);

// The characters of the delimited format.
struct DelimitedSyntax {
  char quote = '"';
  char separator = ',';
};

// Writes records to a text file through a buffer. Failures are handed to RaiseError (EG_CREATE
// or EG_WRITE with the errno's DOS code); after a failure that is not retried the writer is
// dead and every later call returns false. The RecordFormat must outlive the writer.
class TextWriter {
 public:
  TextWriter(const RecordFormat& format, TextKind kind);
  ~TextWriter();  // closes the file as it stands when Finish was not called
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates TextFilePath(path), replacing an existing file. Returns false on failure.
  bool Open(std::string_view path);
  // Appends one record: its stored bytes, deleted flag first, format.record_length() bytes.
  bool Write(std::string_view record);
  // Writes the end-of-file byte when at least one record was written, flushes and closes.
  bool Finish();

  const std::string& path() const { return path_; }
  int64_t records_written() const { return records_; }

  // The line one record gives, CR LF included (also for tests and the clipboard of tools).
  void AppendLine(std::string_view record, std::string* out) const;

 private:
  // Writes the line of `record` at `p`, which has room for max_line_ bytes; returns its end.
  char* PutLine(std::string_view record, char* p) const;
  bool Flush();
  void Close();

  const RecordFormat& format_;
  TextKind kind_;
  std::string path_;
  size_t max_line_ = 0;  // the longest line a record can give
  std::string buffer_;
  size_t used_ = 0;
  int fd_ = -1;
  bool failed_ = false;
  int64_t records_ = 0;
};

// Receives one record (format.record_length() bytes, deleted flag ' ') per line read; the bytes
// are valid only during the call. Returns false to stop reading.
using RecordSink = std::function<bool(std::string_view record)>;

// Reads text already in memory into records of `format`. Returns the number of records given
// to the sink.
int64_t ReadDelimitedText(std::string_view text, const RecordFormat& format, const RecordSink& sink,
                          DelimitedSyntax syntax = {});
int64_t ReadFixedLengthText(std::string_view text, const RecordFormat& format,
                            const RecordSink& sink);

// Reads the file TextFilePath(path) in the given format. Open and read failures are handed to
// RaiseError (EG_OPEN, EG_READ); returns false after one. *records (optional) gets the number
// of records given to the sink.
bool ReadTextFile(std::string_view path, TextKind kind, const RecordFormat& format,
                  const RecordSink& sink, DelimitedSyntax syntax = {}, int64_t* records = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_FORMATS_TEXT_FORMAT_H_
