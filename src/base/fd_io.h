// Whole-buffer reads and writes on a file descriptor, through interruptions and short counts:
// the one loop every file writer and reader of the core shares.
#ifndef ROSTELLE_BASE_FD_IO_H_
#define ROSTELLE_BASE_FD_IO_H_

#include <cstddef>
#include <string_view>

namespace rostelle {

// Writes all of `data` at the descriptor's position. False with errno set when a write fails;
// a write that makes no progress counts as ENOSPC. *written (optional) gets the bytes that went
// out either way, so that a retry can go on from there.
bool WriteAll(int fd, std::string_view data, size_t* written = nullptr);

// Reads up to `size` bytes at the descriptor's position, stopping early only at the end of the
// file. The count read, or -1 with errno set.
ptrdiff_t ReadFull(int fd, void* buffer, size_t size);

}  // namespace rostelle

#endif  // ROSTELLE_BASE_FD_IO_H_
