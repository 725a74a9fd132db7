// The comma-delimited and fixed-length writers. Lines are built straight into one output
// buffer that is written out in large blocks.
#include "formats/text_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/fd_io.h"
#include "formats/text_value.h"
#include "tables/date.h"
#include "tables/error.h"
#include "tables/file_io.h"

namespace rostelle {
namespace {

constexpr size_t kBufferSize = 1 << 18;

ErrorRecord FileError(const char* description, int gen_code, const std::string& path, int err) {
  ErrorRecord record = TableErrnoRecord(gen_code, description, path, err);
  record.sub_system = "BASE";
  record.can_retry = true;
  record.can_default = true;
  return record;
}

// Room one value may take in a line, its separator included (every byte of a character field
// may be a quote, written doubled).
size_t MaxValueBytes(const FieldDescriptor& desc) {
  const int width = desc.type == FieldType::kCharacter ? 2 * desc.width : desc.width;
  return static_cast<size_t>(std::max(width, 8)) + 3;
}

char* PutBlanks(char* p, size_t n) {
  std::memset(p, ' ', n);
  return p + n;
}

char* PutNumber(const FieldDescriptor& desc, std::string_view bytes, TextKind kind, char* p) {
  std::string number;
  AppendNumberField(bytes, desc.width, desc.decimals, &number);
  std::string_view text = number;
  if (kind == TextKind::kDelimited) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  }
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Writes `text` between quotes, each quote inside doubled.
char* PutQuoted(std::string_view text, char* p) {
  *p++ = '"';
  for (size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
    std::memcpy(p, text.data(), quote + 1);
    p += quote + 1;
    *p++ = '"';
    text.remove_prefix(quote + 1);
  }
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  *p++ = '"';
  return p;
}

char* PutDelimitedValue(const FieldDescriptor& desc, std::string_view bytes, bool utf8, char* p) {
  switch (desc.type) {
    case FieldType::kCharacter: {
      std::string_view text = bytes.substr(0, LengthWithoutTrailingBlanks(bytes));
      return utf8 ? PutQuoted(OemToUtf8(text), p) : PutQuoted(text, p);
    }
    case FieldType::kDate:
      // A valid stored date is its own text; anything else is the empty date.
      if (DateFromStored(bytes).empty()) return p;
      std::memcpy(p, bytes.data(), 8);
      return p + 8;
    case FieldType::kLogical:
      *p++ = !bytes.empty() && IsTrueLogical(bytes[0]) ? 'T' : 'F';
      return p;
    case FieldType::kNumeric:
    case FieldType::kFloat:
      return PutNumber(desc, bytes, TextKind::kDelimited, p);
    case FieldType::kMemo:
      return p;
  }
  return p;
}

char* PutFixedValue(const FieldDescriptor& desc, std::string_view bytes, char* p) {
  switch (desc.type) {
    case FieldType::kCharacter:
      std::memcpy(p, bytes.data(), bytes.size());
      return p + bytes.size();
    case FieldType::kDate:
      if (DateFromStored(bytes).empty()) return PutBlanks(p, bytes.size());
      std::memcpy(p, bytes.data(), 8);
      return PutBlanks(p + 8, bytes.size() - 8);
    case FieldType::kLogical:
      if (bytes.empty()) return p;
      *p++ = IsTrueLogical(bytes[0]) ? 'T' : 'F';
      return PutBlanks(p, bytes.size() - 1);
    case FieldType::kNumeric:
    case FieldType::kFloat:
      return PutNumber(desc, bytes, TextKind::kFixedLength, p);
    case FieldType::kMemo:
      return p;
  }
  return p;
}

}  // namespace

TextWriter::TextWriter(const RecordFormat& format, TextKind kind) : format_(format), kind_(kind) {
  max_line_ = 2;
  for (const FieldSlot& slot : format.fields()) max_line_ += MaxValueBytes(slot.desc);
}

TextWriter::~TextWriter() { Close(); }

void TextWriter::SetForOtherPrograms(bool headings) {
  utf8_ = kind_ == TextKind::kDelimited;
  headings_ = headings && utf8_;
  // A code page 437 byte takes up to three bytes of UTF-8; a heading line is field names.
  max_line_ = 2;
  size_t names = 2;
  for (const FieldSlot& slot : format_.fields()) {
    max_line_ += MaxValueBytes(slot.desc) * (slot.desc.type == FieldType::kCharacter ? 3 : 1);
    names += 2 * slot.desc.name.size() + 3;
  }
  max_line_ = std::max(max_line_, names);
}

// Starts the output: the buffer, and the heading line when one is asked for.
bool TextWriter::StartFile() {
  buffer_.resize(std::max(kBufferSize, 2 * max_line_));
  used_ = 0;
  if (!headings_) return true;
  char* p = buffer_.data();
  bool first = true;
  for (const FieldSlot& slot : format_.fields()) {
    if (slot.desc.type == FieldType::kMemo) continue;
    if (!first) *p++ = ',';
    p = PutQuoted(slot.desc.name, p);
    first = false;
  }
  *p++ = '\r';
  *p++ = '\n';
  used_ = static_cast<size_t>(p - buffer_.data());
  return true;
}

void TextWriter::Close() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  fd_ = -1;
  owns_fd_ = false;
  used_ = 0;
}

bool TextWriter::Open(std::string_view path) {
  Close();
  path_ = TextFilePath(path);
  failed_ = false;
  records_ = 0;
  bool opened = RunWithRetry([&](ErrorRecord* record) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    *record = FileError("Create error", kEgCreate, path_, errno);
    return false;
  });
  if (!opened) {
    failed_ = true;
    return false;
  }
  owns_fd_ = true;
  return StartFile();
}

bool TextWriter::Attach(int fd, std::string_view path) {
  Close();
  path_ = std::string(path);
  failed_ = fd < 0;
  records_ = 0;
  if (failed_) return false;
  fd_ = fd;
  owns_fd_ = false;
  return StartFile();
}

char* TextWriter::PutLine(std::string_view record, char* p) const {
  bool first = true;
  for (const FieldSlot& slot : format_.fields()) {
    if (slot.desc.type == FieldType::kMemo) continue;
    std::string_view bytes = record.substr(slot.offset, slot.desc.width);
    if (kind_ == TextKind::kDelimited) {
      if (!first) *p++ = ',';
      p = PutDelimitedValue(slot.desc, bytes, utf8_, p);
    } else {
      p = PutFixedValue(slot.desc, bytes, p);
    }
    first = false;
  }
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

void TextWriter::AppendLine(std::string_view record, std::string* out) const {
  const size_t start = out->size();
  out->resize(start + max_line_);
  char* end = PutLine(record, out->data() + start);
  out->resize(static_cast<size_t>(end - out->data()));
}

bool TextWriter::Write(std::string_view record) {
  if (failed_ || fd_ < 0) return false;
  if (record.size() != static_cast<size_t>(format_.record_length())) {
    ErrorRecord error;
    error.description = "Record length error";
    error.filename = path_;
    error.gen_code = kEgDataWidth;
    error.sub_system = "BASE";
    error.can_default = true;
    RaiseError(error);
    return false;
  }
  if (used_ + max_line_ > buffer_.size() && !Flush()) return false;
  used_ = static_cast<size_t>(PutLine(record, buffer_.data() + used_) - buffer_.data());
  ++records_;
  return true;
}

bool TextWriter::Flush() {
  size_t done = 0;
  bool written = RunWithRetry([&](ErrorRecord* record) {
    size_t now = 0;
    const bool all = WriteAll(fd_, std::string_view(buffer_.data() + done, used_ - done), &now);
    done += now;
    if (!all) *record = FileError("Write error", kEgWrite, path_, errno);
    return all;
  });
  used_ = 0;
  if (!written) {
    failed_ = true;
    Close();
  }
  return written;
}

bool TextWriter::Finish() {
  if (failed_ || fd_ < 0) return false;
  if (used_ == buffer_.size() && !Flush()) return false;
  if (records_ > 0 && !utf8_) buffer_[used_++] = kTextEndOfFile;
  if (!Flush()) return false;
  const int fd = std::exchange(fd_, -1);
  if (!std::exchange(owns_fd_, false)) return true;
  if (::close(fd) != 0) {
    ErrorRecord record = FileError("Write error", kEgWrite, path_, errno);
    record.can_retry = false;
    failed_ = true;
    RaiseError(record);
    return false;
  }
  return true;
}

}  // namespace rostelle
