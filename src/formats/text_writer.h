// The writer of the comma-delimited and fixed-length text formats (described in text_format.h).
// The caller owns the record layout and feeds the records in the order they are to appear.
#ifndef ROSTELLE_FORMATS_TEXT_WRITER_H_
#define ROSTELLE_FORMATS_TEXT_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/text_format.h"
#include "tables/field.h"

namespace rostelle {

// Writes records to a text file through a buffer. Failures are handed to RaiseError (EG_CREATE
// or EG_WRITE with the errno's DOS code); after a failure that is not retried the writer is
// dead and every later call returns false. The RecordFormat must outlive the writer.
class TextWriter {
 public:
  TextWriter(const RecordFormat& format, TextKind kind);
  // For other programs (call before Open or Attach; delimited only): character text written in
  // UTF-8, no end-of-file byte, and with `headings` a first line of the field names.
  void SetForOtherPrograms(bool headings);
  ~TextWriter();  // closes an opened file as it stands when Finish was not called
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates TextFilePath(path), replacing an existing file but never writing through a symbolic
  // link. Returns false on failure.
  bool Open(std::string_view path);
  // Writes to `fd`, open for writing and empty; the writer never closes it (Finish flushes
  // only). `path` names the file in error records.
  bool Attach(int fd, std::string_view path);
  // Appends one record: its stored bytes, deleted flag first, format.record_length() bytes.
  bool Write(std::string_view record);
  // Writes the end-of-file byte when at least one record was written, flushes, and closes a file
  // that Open created.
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

  bool StartFile();

  const RecordFormat& format_;
  TextKind kind_;
  bool utf8_ = false;
  bool headings_ = false;
  std::string path_;
  size_t max_line_ = 0;  // the longest line a record can give
  std::string buffer_;
  size_t used_ = 0;
  int fd_ = -1;
  bool owns_fd_ = false;
  bool failed_ = false;
  int64_t records_ = 0;
};

}  // namespace rostelle

#endif  // ROSTELLE_FORMATS_TEXT_WRITER_H_
