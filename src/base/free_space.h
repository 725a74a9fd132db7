// Room on the file system that holds a path: the one place the program asks how much space is
// free before it creates or grows a file, and names the folder a "not enough space" message
// speaks of. Pure C++ (statvfs), shared by the storage core and the windows above it.
#ifndef ROSTELLE_BASE_FREE_SPACE_H_
#define ROSTELLE_BASE_FREE_SPACE_H_

#include <string>

namespace rostelle {

// Free bytes for an unprivileged user on the file system holding `path` (an existing file or
// directory, or a path whose directory exists); -1 when that cannot be found.
long long FreeBytes(const std::string& path);

// True when that file system has more than `needed` bytes free. Space that cannot be found is
// given the benefit of the doubt.
bool HasRoomFor(const std::string& path, long long needed);

// `text` followed by the folder that holds (or would hold) `path`, as it is on disk.
std::string NoRoomMessage(const std::string& text, const std::string& path);

}  // namespace rostelle

#endif  // ROSTELLE_BASE_FREE_SPACE_H_
