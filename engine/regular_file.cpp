// The non-blocking open and the type check, then the descriptor made blocking for its reader.
#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rostelle::engine {

int OpenRegularFile(const std::string& path, std::string* why) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* text,
                     std::string* why) {
  int fd = OpenRegularFile(path, why);
  if (fd < 0) return false;
  text->clear();
  char chunk[65536];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    if (text->size() + static_cast<std::size_t>(got) > max_bytes) {
      *why = "larger than " + std::to_string(max_bytes / 1024) + " KiB";
      close(fd);
      return false;
    }
    text->append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}

}  // namespace rostelle::engine
