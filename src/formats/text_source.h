// The byte stream the text readers consume: a memory range, or a file read through a buffer.
// A ByteSource owns its file descriptor; read failures are handed to RaiseError (EG_READ) and,
// when not retried, end the stream early with failed() set.
#ifndef ROSTELLE_FORMATS_TEXT_SOURCE_H_
#define ROSTELLE_FORMATS_TEXT_SOURCE_H_

#include <string>
#include <string_view>

namespace rostelle {

// Opens `path` for reading; a failure is handed to RaiseError (EG_OPEN) and gives -1.
int OpenForReading(const std::string& path);

class ByteSource {
 public:
  static constexpr int kEnd = -1;

  // Reads `bytes`, which must outlive the source.
  explicit ByteSource(std::string_view bytes);
  // Reads the open file `fd` (closed by the source); `path` names it in error records.
  ByteSource(int fd, std::string path);
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte (0..255), or kEnd at the end of the data.
  int Next() {
    if (pos_ == end_ && !Refill()) return kEnd;
    return static_cast<unsigned char>(*pos_++);
  }
  // The bytes not yet read, up to a buffer's worth (64 KiB from a file), all taken at once;
  // empty at the end of the data.
  std::string_view NextChunk() {
    if (pos_ == end_ && !Refill()) return {};
    std::string_view chunk(pos_, static_cast<size_t>(end_ - pos_));
    pos_ = end_;
    return chunk;
  }
  bool failed() const { return failed_; }

 private:
  bool Refill();

  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  int fd_ = -1;
  std::string path_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace rostelle

#endif  // ROSTELLE_FORMATS_TEXT_SOURCE_H_
