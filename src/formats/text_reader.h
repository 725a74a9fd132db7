// The readers of the comma-delimited and fixed-length text formats (described in
// text_format.h). The caller owns the target layout and the sink that appends each record.
#ifndef ROSTELLE_FORMATS_TEXT_READER_H_
#define ROSTELLE_FORMATS_TEXT_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_format.h"
#include "tables/field.h"

namespace rostelle {

// Receives one record (format.record_length() bytes, deleted flag ' ') per line read; the bytes
// are valid only during the call. Returns false to stop reading.
using RecordSink = std::function<bool(std::string_view record)>;

// Why a delimited read stopped early: a quoted value of a character field held a line break,
// which a character field never takes (it would break the fixed-length format). The records
// before it were handed on; that record and the rest were not.
struct TextReadProblem {
  int64_t record = 0;  // 1-based number of the record concerned; 0 when there was no problem
  std::string field;   // the field's name
  explicit operator bool() const { return record != 0; }
  std::string Describe() const;  // "line break in field NAME of record N"
};

// What a read does beyond the format's own rules, for text written by other programs.
struct TextReadOptions {
  DelimitedSyntax syntax;
  // Leading bytes that are not text (a byte-order mark).
  size_t skip_bytes = 0;
  // Leading records read but not handed on (a heading row).
  int64_t skip_records = 0;
  // A line break inside a quoted value is stored into the field as read (CR and LF bytes)
  // instead of stopping the read.
  bool keep_line_breaks = false;
  // Turns each value's bytes into the bytes stored, before they are cut to the field's width:
  // the conversion out of another character set. `value` is the value's place on the line
  // (from 0); -1 for a whole fixed-length line.
  std::function<void(int value, std::string_view raw, std::string* out)> convert;
  // Gets, for every record handed on, the line of the file (from 1) it starts on.
  std::vector<int64_t>* record_lines = nullptr;
};

// Reads text already in memory into records of `format`. Returns the number of records given
// to the sink. *problem (optional) is cleared, or set when a problem stopped the read.
int64_t ReadDelimitedText(std::string_view text, const RecordFormat& format, const RecordSink& sink,
                          DelimitedSyntax syntax = {}, TextReadProblem* problem = nullptr);
int64_t ReadFixedLengthText(std::string_view text, const RecordFormat& format,
                            const RecordSink& sink);

// Reads the file TextFilePath(path) in the given format. Open and read failures are handed to
// RaiseError (EG_OPEN, EG_READ), a problem as EG_DATATYPE with its description; returns false
// after one. *records (optional) gets the number
// of records given to the sink.
bool ReadTextFile(std::string_view path, TextKind kind, const RecordFormat& format,
                  const RecordSink& sink, DelimitedSyntax syntax = {}, int64_t* records = nullptr);
bool ReadTextFileWith(std::string_view path, TextKind kind, const RecordFormat& format,
                      const RecordSink& sink, const TextReadOptions& options,
                      int64_t* records = nullptr);
// The same over text in memory (text already converted, such as UTF-16 made UTF-8).
int64_t ReadText(std::string_view text, TextKind kind, const RecordFormat& format,
                 const RecordSink& sink, const TextReadOptions& options,
                 TextReadProblem* problem = nullptr);

}  // namespace rostelle

#endif  // ROSTELLE_FORMATS_TEXT_READER_H_
