// The readers of the comma-delimited and fixed-length text formats (described in
// text_format.h). The caller owns the target layout and the sink that appends each record.
#ifndef ROSTELLE_FORMATS_TEXT_READER_H_
#define ROSTELLE_FORMATS_TEXT_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

}  // namespace rostelle

#endif  // ROSTELLE_FORMATS_TEXT_READER_H_
