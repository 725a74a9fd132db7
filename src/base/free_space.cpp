// Free space through statvfs; a path that does not exist yet is measured by its directory.
#include "base/free_space.h"

#include <sys/statvfs.h>

#include <filesystem>

namespace rostelle {

long long FreeBytes(const std::string& path) {
  std::filesystem::path p = path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
  struct statvfs info;
  for (int tries = 0; tries < 2; ++tries) {
    if (::statvfs(p.c_str(), &info) == 0) {
      return static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
    }
    p = p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
  }
  return -1;
}

bool HasRoomFor(const std::string& path, long long needed) {
  long long free = FreeBytes(path);
  return free < 0 || free > needed;
}

std::string NoRoomMessage(const std::string& text, const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path.empty() ? "." : path);
  bool directory = std::filesystem::is_directory(p, ec);
  std::filesystem::path folder = directory ? p : p.parent_path();
  if (folder.empty()) folder = ".";
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  std::string named = (ec ? folder : absolute.lexically_normal()).string();
  if (named.size() > 1 && named.back() == '/') named.pop_back();
  return text + " " + named;
}

}  // namespace rostelle
