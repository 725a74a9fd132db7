// A read-only view of a table file in memory, for walks that read many records in no order
// (an ordered walk over the whole table): a copy out of it costs no system call. The view is
// shared with the file, so it shows every other process's writes at once. Another program may
// cut the file short under it; a copy that meets a page the file no longer has returns false
// (the caller reads the file instead) rather than ending the process.
#ifndef ROSTELLE_TABLES_MAPPED_VIEW_H_
#define ROSTELLE_TABLES_MAPPED_VIEW_H_

#include <cstddef>
#include <cstdint>

namespace rostelle {

class MappedView {
 public:
  MappedView() = default;
  ~MappedView() { Unmap(); }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  // Maps the first `size` bytes of `fd`; false (and no view) when the system refuses.
  bool Map(int fd, uint64_t size);
  void Unmap();
  uint64_t size() const { return size_; }

  // Copies `length` bytes at `offset` to `out`; false when they lie outside the view or the
  // file no longer holds them. Only one thread at a time may copy.
  bool Copy(uint64_t offset, size_t length, char* out) const;

 private:
  const char* data_ = nullptr;
  uint64_t size_ = 0;
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_MAPPED_VIEW_H_
