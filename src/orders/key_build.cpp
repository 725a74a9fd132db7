// The key build of the sort orders: one reading thread, one worker per key, runs on disk when
// the entries exceed the memory budget.
#include "orders/key_build.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "tables/file_io.h"
#include "tables/table_layer.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

// Records read per batch (a few MB) and batches in flight between the reading thread and the
// key workers.
constexpr uint32_t kBuildBatch = 2048;
constexpr size_t kBuildBuffers = 4;
// The fewest entries of a key sorted and written out as one run when they exceed the budget.
constexpr size_t kMinRunRows = 16;

size_t g_budget_for_testing = 0;

}  // namespace

class KeyBuild::Impl {
 public:
  Impl(Table& table, uint32_t count, const std::vector<const IndexKey*>& keys)
      : table_(table), count_(count), keys_(keys), scratch_(keys.size()),
        consumed_(keys.size(), 0), state_(keys.size(), KeyState::kBuilding) {
    length_ = table.format().record_length();
    batch_ = std::max<uint32_t>(1, std::min(count, kBuildBatch));
    batches_ = count == 0 ? 0 : (count - 1) / batch_ + 1;
    for (const IndexKey* key : keys_) entries_.emplace_back(key->length);
    // The processors shared out between the keys' sorts (the small keys finish first).
    const size_t processors = std::max(1u, std::thread::hardware_concurrency());
    sort_threads_ = int((processors + keys_.size() - 1) / std::max<size_t>(keys_.size(), 1));
    // What one record costs while every key sorts at once: its entry, the sorted copy of it,
    // and the sort's own items (FlatEntries::Sort).
    constexpr size_t kSortBytesPerEntry = 32;
    size_t row_bytes = 0;
    for (const IndexKey* key : keys_) {
      row_bytes += 2 * (size_t(key->length) + 4) + kSortBytesPerEntry;
    }
    budget_ = IndexBuildMemoryBudget();
    if (row_bytes > 0 && uint64_t(count) * row_bytes > budget_) {
      run_rows_ = std::max(kMinRunRows, budget_ / row_bytes);
    }
    runs_.resize(keys_.size());
    spill_errno_.assign(keys_.size(), 0);
  }
  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
      if (!read_) abandoned_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // The pass over the table; false after a reported failure.
  bool Read() {
    try {
      buffers_.assign(std::min<size_t>(kBuildBuffers, std::max<uint32_t>(batches_, 1)),
                      std::string(size_t(batch_) * length_, ' '));
    } catch (const std::bad_alloc&) {
      return OutOfMemory();
    }
    inline_.assign(keys_.size(), false);
    if (run_rows_ > 0 && !MakeScratchFiles()) return false;
    for (size_t k = 0; k < keys_.size(); ++k) {
      try {
        threads_.emplace_back([this, k] { Work(k); });
      } catch (const std::system_error&) {
        inline_[k] = true;
        Reserve(k);
      }
    }
    for (uint32_t b = 0; b < batches_; ++b) {
      {
        // The buffer of batch b is free once every key is done with batch b - buffers.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
          return b < buffers_.size() || AllConsumed(b + 1 - buffers_.size());
        });
      }
      const uint32_t first = 1 + b * batch_;
      const uint32_t n = std::min(batch_, count_ - b * batch_);
      std::string& buffer = buffers_[b % buffers_.size()];
      // On a failure the destructor stops the workers.
      if (!ReadRecordsRetrying(table_.file(), first, n, buffer.data())) return false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        published_ = b + 1;
      }
      changed_.notify_all();
      for (size_t k = 0; k < keys_.size(); ++k) {
        if (inline_[k]) Consume(k, b);
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
      read_ = true;
    }
    changed_.notify_all();
    return true;
  }

  // After Read(): waits for a key not taken yet to be sorted (the first to finish) and moves
  // its entries to *entries, or its runs to *runs when they went to disk; *k is its number.
  // False after a reported failure.
  bool TakeSorted(size_t* k, FlatEntries* entries, std::unique_ptr<SortedRuns>* runs) {
    size_t found = keys_.size();
    for (size_t i = 0; i < keys_.size() && found == keys_.size(); ++i) {
      if (inline_[i] && state_[i] == KeyState::kBuilding) {
        SortKey(i);  // no worker: sorted here, when nothing else is ready first
        found = i;
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (found == keys_.size()) {
      changed_.wait(lock, [&] {
        for (size_t i = 0; i < keys_.size(); ++i) {
          if (state_[i] == KeyState::kSorted || state_[i] == KeyState::kFailed) {
            found = i;
            return true;
          }
        }
        return false;
      });
    }
    const KeyState state = state_[found];
    state_[found] = KeyState::kTaken;
    lock.unlock();
    if (state == KeyState::kFailed) {
      if (spill_errno_[found] == 0) return OutOfMemory();
      RaiseError(TableErrnoRecord(kEgWrite, "Write error", scratch_files_[found].path(),
                                  spill_errno_[found], "INDEX"));
      return false;
    }
    *k = found;
    *entries = std::move(entries_[found]);
    *runs = std::move(runs_[found]);
    return true;
  }

 private:
  enum class KeyState { kBuilding, kSorted, kFailed, kTaken };

  bool AllConsumed(size_t batches) const {
    for (size_t done : consumed_) {
      if (done < batches) return false;
    }
    return true;
  }

  void Fail(size_t k) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_[k] = KeyState::kFailed;
  }
  bool Failed(size_t k) {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_[k] == KeyState::kFailed;
  }

  // The key's scratch files, made here so that a failure is reported on this thread.
  bool MakeScratchFiles() {
    const std::string dir = DirectoryOf(table_.path());
    const size_t buffers = budget_ / std::max<size_t>(keys_.size(), 1);
    scratch_files_.clear();
    for (size_t k = 0; k < keys_.size(); ++k) {
      ErrorRecord error;
      TempFile file = TempFile::CreateUnnamed(dir, 'S', ".tmp", &error);
      if (!file.valid()) {
        error.operation = "INDEX";
        RaiseError(error);
        return false;
      }
      runs_[k] = std::make_unique<SortedRuns>(keys_[k]->length, file.fd(), buffers);
      scratch_files_.push_back(std::move(file));
    }
    return true;
  }

  // Sorts the entries key k holds and writes them out as a run; false (the key failed) when
  // that could not be done.
  bool SpillRun(size_t k) {
    FlatEntries& held = entries_[k];
    held.Sort(sort_threads_);
    if (!runs_[k]->AddRun(held)) {
      spill_errno_[k] = errno != 0 ? errno : EIO;
      Fail(k);
      return false;
    }
    held.Clear();
    return true;
  }

  void Reserve(size_t k) {
    try {
      entries_[k].Reserve(run_rows_ > 0 ? std::min<size_t>(run_rows_, count_) : count_);
    } catch (const std::bad_alloc&) {
      Fail(k);
    }
  }

  // Builds key k of every record of batch b.
  void Consume(size_t k, uint32_t b) {
    if (!Failed(k)) {
      const IndexKey& key = *keys_[k];
      const char* data = buffers_[b % buffers_.size()].data();
      const uint32_t first = 1 + b * batch_;
      const uint32_t n = std::min(batch_, count_ - b * batch_);
      FlatEntries& out = entries_[k];
      std::string& key_bytes = scratch_[k];
      try {
        for (uint32_t i = 0; i < n; ++i) {
          if (run_rows_ > 0 && out.size() == run_rows_ && !SpillRun(k)) break;
          const std::string_view record(data + size_t(i) * length_, length_);
          char* row = reinterpret_cast<char*>(out.Append(first + i));
          if (key.build_into) {
            key.build_into(record, row);
          } else {
            key.build(record, &key_bytes);
            std::memcpy(row, key_bytes.data(), size_t(key.length));
          }
        }
      } catch (const std::bad_alloc&) {
        Fail(k);
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      consumed_[k] = b + 1;
    }
    changed_.notify_all();
  }

  void SortKey(size_t k) {
    if (Failed(k)) return;
    bool sorted = true;
    try {
      if (run_rows_ == 0) {
        entries_[k].Sort(sort_threads_);
      } else {
        // The last run; the memory goes back before the merge needs its own.
        sorted = SpillRun(k);
        entries_[k] = FlatEntries(keys_[k]->length);
      }
    } catch (const std::bad_alloc&) {
      sorted = false;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state_[k] = sorted ? KeyState::kSorted : KeyState::kFailed;
    }
    changed_.notify_all();
  }

  void Work(size_t k) {
    Reserve(k);
    for (uint32_t b = 0;; ++b) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return published_ > b || finished_; });
        if (published_ <= b) {
          if (abandoned_) return;
          break;
        }
      }
      Consume(k, b);
    }
    SortKey(k);
  }

  bool OutOfMemory() {
    RaiseError(TableErrorRecord(kEgMem, "Out of memory", table_.path(), 0, "INDEX"));
    return false;
  }

  Table& table_;
  const uint32_t count_;
  const std::vector<const IndexKey*>& keys_;
  size_t length_ = 0;
  uint32_t batch_ = 1;
  uint32_t batches_ = 0;
  int sort_threads_ = 1;  // per key
  size_t budget_ = 0;
  size_t run_rows_ = 0;  // entries a key holds before writing a run; 0: all in memory
  std::vector<TempFile> scratch_files_;              // per key, when runs are written
  std::vector<std::unique_ptr<SortedRuns>> runs_;    // per key, when runs are written
  std::vector<int> spill_errno_;                     // per key: why a run's write failed
  std::vector<std::string> buffers_;
  std::vector<FlatEntries> entries_;
  std::vector<std::string> scratch_;  // per key
  std::vector<bool> inline_;          // keys built on the calling thread
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_:
  uint32_t published_ = 0;        // batches read so far
  std::vector<size_t> consumed_;  // batches each key is done with
  std::vector<KeyState> state_;
  bool finished_ = false;   // no more batches will come
  bool read_ = false;       // the pass went through
  bool abandoned_ = false;  // it did not: workers stop without sorting
};

KeyBuild::KeyBuild(Table& table, uint32_t count, const std::vector<const IndexKey*>& keys)
    : impl_(std::make_unique<Impl>(table, count, keys)) {}

KeyBuild::~KeyBuild() = default;

bool KeyBuild::Read() { return impl_->Read(); }

bool KeyBuild::TakeSorted(size_t* k, FlatEntries* entries, std::unique_ptr<SortedRuns>* runs) {
  return impl_->TakeSorted(k, entries, runs);
}

size_t IndexBuildMemoryBudget() {
  if (g_budget_for_testing > 0) return g_budget_for_testing;
  if (const char* text = std::getenv("ROSTELLE_INDEX_MEMORY")) {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(text, &end, 10);
    if (end != text && *end == '\0' && bytes > 0) return size_t(bytes);
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return size_t(1) << 30;
  return size_t(pages) / 2 * size_t(page_size);
}

void SetIndexBuildMemoryBudgetForTesting(size_t bytes) { g_budget_for_testing = bytes; }

}  // namespace rostelle
