// Opening a file named by a report definition or a DDE command: only a regular file is taken,
// and the open itself never waits (a FIFO or a device named in its place would block the
// engine). Pure C++ over POSIX.
#ifndef ROSTELLE_ENGINE_REGULAR_FILE_H_
#define ROSTELLE_ENGINE_REGULAR_FILE_H_

#include <cstddef>
#include <string>

namespace rostelle::engine {

// Opens `path` read-only without blocking and returns the descriptor (blocking again), or -1
// with the reason in *why: the system's error, or "not a regular file".
int OpenRegularFile(const std::string& path, std::string* why);

// The whole of the regular file `path` into *text when it holds at most `max_bytes`; false with
// the reason otherwise.
bool ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* text,
                     std::string* why);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_REGULAR_FILE_H_
