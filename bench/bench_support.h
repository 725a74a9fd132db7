// What the benchmarks share: a temporary directory under /tmp, made when the object is and
// removed with all it holds when the object goes (kept for the run as a function-level static, or
// one a benchmark), and the record bytes the table set-ups build and append in one write each.
#ifndef ROSTELLE_BENCH_BENCH_SUPPORT_H_
#define ROSTELLE_BENCH_BENCH_SUPPORT_H_

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tables/field.h"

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

// Puts `text` into field `position` (1-based) of the record bytes `record`, cut to the field's
// width and padded with blanks; no allocation, as it runs inside timed loops.
inline void PutField(const RecordFormat& format, int position, std::string_view text,
                     std::string* record) {
  const FieldSlot& f = format.field(position);
  size_t width = static_cast<size_t>(f.desc.width);
  size_t n = std::min(text.size(), width);
  record->replace(f.offset, n, text.data(), n);
  std::fill_n(record->begin() + static_cast<std::ptrdiff_t>(f.offset + n), width - n, ' ');
}

}  // namespace rostelle

#endif  // ROSTELLE_BENCH_BENCH_SUPPORT_H_
