// A benchmark's temporary directory under /tmp, made when the object is and removed with all it
// holds when the object goes. Benchmarks keep one for the run (a function-level static) or one a
// benchmark; without the directory the files land nowhere and the benchmark fails on its I/O.
#ifndef ROSTELLE_BENCH_BENCH_DIR_H_
#define ROSTELLE_BENCH_BENCH_DIR_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace rostelle {

class BenchDir {
 public:
  // The directory is /tmp/rostelle-<tag>-XXXXXX.
  explicit BenchDir(const std::string& tag) {
    std::string pattern = "/tmp/rostelle-" + tag + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~BenchDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  const std::string& path() const { return dir_; }
  std::string File(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

}  // namespace rostelle

#endif  // ROSTELLE_BENCH_BENCH_DIR_H_
