// Buffered reading for the text readers.
#include "formats/text_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tables/error.h"

namespace rostelle {
namespace {

constexpr size_t kReadBufferSize = 1 << 16;

void FillError(ErrorRecord* record, const char* description, int gen_code,
               const std::string& path) {
  record->description = description;
  record->filename = path;
  record->gen_code = gen_code;
  record->os_code = OsCodeFromErrno(errno);
  record->os_errno = errno;
  record->sub_system = "BASE";
  record->can_retry = true;
  record->can_default = true;
}

}  // namespace

int OpenForReading(const std::string& path) {
  int fd = -1;
  RunWithRetry([&](ErrorRecord* record) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return true;
    FillError(record, "Open error", kEgOpen, path);
    return false;
  });
  return fd;
}

ByteSource::ByteSource(std::string_view bytes)
    : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

ByteSource::ByteSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
  buffer_.resize(kReadBufferSize);
  pos_ = end_ = buffer_.data();
}

ByteSource::~ByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool ByteSource::Refill() {
  if (fd_ < 0 || failed_) return false;
  ssize_t got = 0;
  bool ok = RunWithRetry([&](ErrorRecord* record) {
    do {
      got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got >= 0) return true;
    FillError(record, "Read error", kEgRead, path_);
    return false;
  });
  if (!ok) {
    failed_ = true;
    return false;
  }
  if (got == 0) return false;
  pos_ = buffer_.data();
  end_ = pos_ + got;
  return true;
}

}  // namespace rostelle
