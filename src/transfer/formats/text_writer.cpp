// The comma-delimited and fixed-length writers. Lines are built straight into one output
// buffer that is written out in large blocks.
#include "transfer/formats/text_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "tables/date.h"
#include "tables/error.h"
#include "transfer/formats/text_value.h"

namespace rostelle {
namespace {

constexpr size_t kFlushSize = 1 << 18;

ErrorRecord FileError(const char* description, int gen_code, const std::string& path, int err) {
  ErrorRecord record;
  record.description = description;
  record.filename = path;
  record.gen_code = gen_code;
  record.os_code = OsCodeFromErrno(err);
  record.sub_system = "BASE";
  record.can_retry = true;
  record.can_default = true;
  return record;
}

void AppendDate(std::string_view stored, size_t width, std::string* out) {
  std::string date = DateToStored(DateFromStored(stored));
  date.resize(width, ' ');
  out->append(date);
}

void AppendDelimitedValue(const FieldDescriptor& desc, std::string_view bytes,
                          std::string* out) {
  switch (desc.type) {
    case FieldType::kCharacter: {
      size_t end = bytes.find_last_not_of(' ');
      out->push_back('"');
      if (end != std::string_view::npos) out->append(bytes.substr(0, end + 1));
      out->push_back('"');
      return;
    }
    case FieldType::kDate: {
      Date date = DateFromStored(bytes);
      if (!date.empty()) out->append(DateToStored(date));
      return;
    }
    case FieldType::kLogical:
      out->push_back(!bytes.empty() && IsTrueLogical(bytes[0]) ? 'T' : 'F');
      return;
    case FieldType::kNumeric:
    case FieldType::kFloat: {
      const size_t start = out->size();
      AppendNumberField(bytes, desc.width, desc.decimals, out);
      size_t blanks = 0;
      while (start + blanks < out->size() && (*out)[start + blanks] == ' ') ++blanks;
      out->erase(start, blanks);
      return;
    }
    case FieldType::kMemo:
      return;
  }
}

void AppendFixedValue(const FieldDescriptor& desc, std::string_view bytes, std::string* out) {
  switch (desc.type) {
    case FieldType::kCharacter:
      out->append(bytes);
      return;
    case FieldType::kDate:
      AppendDate(bytes, bytes.size(), out);
      return;
    case FieldType::kLogical:
      if (bytes.empty()) return;
      out->push_back(IsTrueLogical(bytes[0]) ? 'T' : 'F');
      out->append(bytes.size() - 1, ' ');
      return;
    case FieldType::kNumeric:
    case FieldType::kFloat:
      AppendNumberField(bytes, desc.width, desc.decimals, out);
      return;
    case FieldType::kMemo:
      return;
  }
}

}  // namespace

TextWriter::TextWriter(const RecordFormat& format, TextKind kind)
    : format_(format), kind_(kind) {}

TextWriter::~TextWriter() { Close(); }

void TextWriter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool TextWriter::Open(std::string_view path) {
  Close();
  path_ = TextFilePath(path);
  failed_ = false;
  records_ = 0;
  bool opened = RunWithRetry([&](ErrorRecord* record) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    *record = FileError("Create error", kEgCreate, path_, errno);
    return false;
  });
  if (!opened) {
    failed_ = true;
    return false;
  }
  buffer_.reserve(kFlushSize + 4096);
  return true;
}

void TextWriter::AppendLine(std::string_view record, std::string* out) const {
  bool first = true;
  for (const FieldSlot& slot : format_.fields()) {
    if (slot.desc.type == FieldType::kMemo) continue;
    std::string_view bytes = record.substr(slot.offset, slot.desc.width);
    if (kind_ == TextKind::kDelimited) {
      if (!first) out->push_back(',');
      AppendDelimitedValue(slot.desc, bytes, out);
    } else {
      AppendFixedValue(slot.desc, bytes, out);
    }
    first = false;
  }
  out->append("\r\n");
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
  AppendLine(record, &buffer_);
  ++records_;
  return buffer_.size() < kFlushSize || Flush();
}

bool TextWriter::Flush() {
  size_t done = 0;
  bool written = RunWithRetry([&](ErrorRecord* record) {
    while (done < buffer_.size()) {
      ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        *record = FileError("Write error", kEgWrite, path_, n < 0 ? errno : ENOSPC);
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  });
  buffer_.clear();
  if (!written) {
    failed_ = true;
    Close();
  }
  return written;
}

bool TextWriter::Finish() {
  if (failed_ || fd_ < 0) return false;
  if (records_ > 0) buffer_.push_back(kTextEndOfFile);
  if (!Flush()) return false;
  const int fd = std::exchange(fd_, -1);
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
