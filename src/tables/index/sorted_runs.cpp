// Sorted rows from memory, and runs on a scratch file merged through a heap of run heads.
#include "tables/index/sorted_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "tables/file_io.h"

namespace rostelle {
namespace {

// Built byte by byte, lowest first, so neither alignment nor the host's byte order matters: 02 01
// 00 00 gives 258.
uint32_t RecnoOf(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool FlatRows::Read(size_t n, uint8_t* out) {
  // Subtracting avoids the overflow that next_ + n could have. Asking for too many rows copies
  // none and leaves the position alone.
  if (n > entries_.size() - next_) {
    errno = EINVAL;
    return false;
  }
  if (n > 0) std::memcpy(out, entries_.row(next_), n * row_size());
  next_ += n;
  return true;
}

SortedRuns::SortedRuns(int key_length, int fd, size_t buffer_bytes)
    : key_length_(key_length), fd_(fd), buffer_bytes_(buffer_bytes) {}

bool SortedRuns::AddRun(const FlatEntries& sorted) {
  // Empty runs are not stored, so each run has a head row for the merge.
  if (sorted.empty()) return true;
  const size_t bytes = sorted.size() * row_size();
  const std::string_view rows(reinterpret_cast<const char*>(sorted.row(0)), bytes);
  // Offsets and counts change only after the write succeeds; after a failure the next run is
  // written at the same place.
  if (!PwriteAll(fd_, rows, end_)) return false;
  Run run;
  run.offset = end_;
  run.rows = sorted.size();
  runs_.push_back(std::move(run));
  end_ += bytes;
  rows_ += sorted.size();
  return true;
}

void SortedRuns::Rewind() {
  // Each run reads through its share of the buffer memory (at least a few pages' worth).
  const size_t share = std::max<size_t>(buffer_bytes_ / std::max<size_t>(runs_.size(), 1), 16384);
  // With 1048576 buffer bytes, 8 runs get 131072 each, or 5461 rows of 24 bytes. With 200 runs the
  // share of 5242 is raised to 16384, so the total may exceed buffer_bytes_.
  const size_t rows = std::max<size_t>(share / row_size(), 1);
  heap_.clear();
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& run = runs_[i];
    run.buffer.resize(std::min(rows, run.rows) * row_size());
    run.read = run.at = run.held = 0;
    heap_.push_back(i);
  }
  loaded_ = false;
}

bool SortedRuns::Refill(Run& run) {
  const size_t capacity = run.buffer.size() / row_size();
  const size_t n = std::min(capacity, run.rows - run.read);
  const size_t want = n * row_size();
  const int64_t got = PreadAll(fd_, run.buffer.data(), want, run.offset + run.read * row_size());
  if (got < 0) return false;
  if (static_cast<size_t>(got) != want) {
    errno = EIO;  // the scratch file is shorter than what was written to it
    return false;
  }
  run.read += n;
  run.at = 0;
  run.held = n;
  return true;
}

bool SortedRuns::Less(size_t a, size_t b) const {
  const uint8_t* x = Head(runs_[a]);
  const uint8_t* y = Head(runs_[b]);
  const int c = std::memcmp(x, y, size_t(key_length_));
  if (c != 0) return c < 0;
  // Compared as numbers, since memcmp on these low-byte-first fields would put 256 before 1.
  return RecnoOf(x + key_length_) < RecnoOf(y + key_length_);
}

void SortedRuns::SiftDown(size_t i) {
  const size_t n = heap_.size();
  for (;;) {
    size_t smallest = i;
    const size_t left = 2 * i + 1, right = left + 1;
    if (left < n && Less(heap_[left], heap_[smallest])) smallest = left;
    if (right < n && Less(heap_[right], heap_[smallest])) smallest = right;
    if (smallest == i) return;
    std::swap(heap_[i], heap_[smallest]);
    i = smallest;
  }
}

bool SortedRuns::Read(size_t n, uint8_t* out) {
  if (!loaded_) {
    // The first rows of every run, then the heap over their heads.
    for (size_t i : heap_) {
      if (!Refill(runs_[i])) return false;
    }
    // Sifts from the last parent up to the root; with 5 runs that is position 1, then 0.
    for (size_t i = heap_.size() / 2; i-- > 0;) SiftDown(i);
    loaded_ = true;
  }
  const size_t size = row_size();
  for (size_t k = 0; k < n; ++k) {
    if (heap_.empty()) {
      // Unlike FlatRows, rows copied before this point stay consumed.
      errno = EINVAL;
      return false;
    }
    Run& run = runs_[heap_[0]];
    std::memcpy(out + k * size, Head(run), size);
    // The buffer must be refilled, or the finished run dropped, before SiftDown, because Less
    // reads the head row of each run it compares.
    if (++run.at == run.held) {
      if (run.read == run.rows) {
        // The last run takes the root's place; if it is the only one, the heap becomes empty.
        heap_[0] = heap_.back();
        heap_.pop_back();
      } else if (!Refill(run)) {
        return false;
      }
    }
    if (!heap_.empty()) SiftDown(0);
  }
  return true;
}

}  // namespace rostelle
