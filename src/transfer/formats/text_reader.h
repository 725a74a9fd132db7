// The readers of the comma-delimited and fixed-length text formats (described in
// text_format.h). The caller owns the target layout and the sink that appends each record.
#ifndef ROSTELLE_TRANSFER_FORMATS_TEXT_READER_H_
#define ROSTELLE_TRANSFER_FORMATS_TEXT_READER_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "tables/field.h"
#include "transfer/formats/text_format.h"

namespace rostelle {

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

#endif  // ROSTELLE_TRANSFER_FORMATS_TEXT_READER_H_
