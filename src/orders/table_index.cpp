// TableIndexes: the open index files of one table as its active order and change observer, kept
// in step with the table.
#include "orders/table_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "base/ascii.h"
#include "tables/file_io.h"
#include "tables/index/sorted_runs.h"
#include "tables/table_layer.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

constexpr uint32_t kBuildChunk = 4096;  // records read per pass while catching up
// Building files: records read per batch (a few MB) and batches in flight between the reading
// thread and the key workers.
constexpr uint32_t kBuildBatch = 2048;
constexpr size_t kBuildBuffers = 4;
// Steps taken under one shared lock before it is let go for a moment, so that a long skip over
// invisible records never keeps a writer waiting long.
constexpr uint32_t kStepsPerLock = 1024;
// The fewest entries of a key sorted and written out as one run when they exceed the budget.
constexpr size_t kMinRunRows = 16;

size_t g_budget_for_testing = 0;

bool FormatHasFields(const OrderSpec& order_spec, const RecordFormat& format) {
  for (int position : order_spec.positions) {
    if (position < 1 || position > format.field_count()) return false;
  }
  return true;
}

uint64_t InodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// Reads records first..last of `table` in chunks, handing each one's bytes to `visit`.
template <typename Visit>
bool ReadRecordRange(Table& table, uint32_t first, uint32_t last, Visit visit) {
  if (first > last) return true;
  const size_t length = table.format().record_length();
  std::string buffer(static_cast<size_t>(std::min(last - first + 1, kBuildChunk)) * length, ' ');
  for (uint32_t at = first; at <= last; at += kBuildChunk) {
    uint32_t n = std::min(kBuildChunk, last - at + 1);
    bool read = WithRetry([&](ErrorRecord* error) {
      if (table.file().ReadRecords(at, n, buffer.data(), error)) return true;
      error->can_retry = error->gen_code == kEgRead;
      return false;
    });
    if (!read) return false;
    for (uint32_t i = 0; i < n; ++i) visit(at + i, std::string_view(buffer.data() + i * length, length));
    if (at > UINT32_MAX - kBuildChunk) break;
  }
  return true;
}

// The sorted entries of every key over records 1..count of `table`, from one pass. The records
// are read on the calling thread in batches of kBuildBatch into a ring of kBuildBuffers
// buffers; one worker thread per key builds that key's entries from each batch into flat
// entries and sorts them once the pass is over. When the entries of all keys would take more
// than IndexBuildMemoryBudget(), each key holds an equal number of entries at a time instead:
// whenever they are that many, they are sorted and written out as a run to the key's scratch
// file (an unnamed file beside the table, made on the calling thread), and the runs
// are merged as the file is written. Workers compute and write their runs; every error (a
// read, a run's write, no memory) is raised on the calling thread. A key whose worker cannot
// be started is built on the calling thread. The destructor waits for the workers.
class KeyBuild {
 public:
  KeyBuild(Table& table, uint32_t count, const std::vector<const IndexKey*>& keys)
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
  ~KeyBuild() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
      if (!read_) abandoned_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  KeyBuild(const KeyBuild&) = delete;
  KeyBuild& operator=(const KeyBuild&) = delete;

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
      bool read = WithRetry([&](ErrorRecord* error) {
        if (table_.file().ReadRecords(first, n, buffer.data(), error)) return true;
        error->can_retry = error->gen_code == kEgRead;
        return false;
      });
      if (!read) return false;  // the destructor stops the workers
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

IndexOpenMode ModeFor(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0 ? IndexOpenMode::kReadWrite : IndexOpenMode::kReadOnly;
}

}  // namespace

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

IndexKey KeyOfOrder(const OrderSpec& order_spec, const RecordFormat& format) {
  auto builder = std::make_shared<OrderKeyBuilder>(order_spec, format);
  IndexKey key;
  key.text = builder->expression();
  key.length = builder->key_length();
  key.type = order_spec.key == OrderKey::kDate ? KeyType::kDate : KeyType::kText;
  key.build = [builder](std::string_view record, std::string* out) { builder->Build(record, out); };
  key.build_into = [builder](std::string_view record, char* out) {
    builder->BuildInto(record, out);
  };
  return key;
}

std::optional<IndexKey> KeyForExpression(std::string_view text, const RecordFormat& format) {
  for (int kind : {0, 1}) {
    for (const OrderSpec& order_spec : OrdersOfKind(kind)) {
      if (!FormatHasFields(order_spec, format)) continue;
      IndexKey key = KeyOfOrder(order_spec, format);
      if (EqualsIgnoringCase(key.text, text)) return key;
    }
  }
  return std::nullopt;
}

TableStamp StampOfTable(Table& table) {
  TableStamp stamp;
  if (!table.is_open()) return stamp;
  stamp.records = table.RecordCount();
  struct stat st;
  if (table.file().Stat(&st)) {
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return stamp;
}

TableIndexes::~TableIndexes() { CloseIndexes(); }

bool TableIndexes::BuildFiles(Table& table, const std::vector<std::string>& paths,
                              const std::vector<IndexKey>& keys) {
  if (!table.is_open() || paths.size() != keys.size()) return false;
  // Stamped as the table was before reading: a change made meanwhile is caught up later.
  const TableStamp stamp = StampOfTable(table);
  std::vector<const IndexKey*> key_list;
  for (const IndexKey& key : keys) key_list.push_back(&key);
  KeyBuild build(table, stamp.records, key_list);
  if (!build.Read()) return false;
  // Each file is written as soon as its key is sorted, one after the other here, while the
  // other keys are still sorting; its entries are let go once it is written.
  for (size_t taken = 0; taken < paths.size(); ++taken) {
    size_t i = 0;
    FlatEntries entries(1);
    std::unique_ptr<SortedRuns> runs;
    if (!build.TakeSorted(&i, &entries, &runs)) return false;
    FlatRows in_memory(entries);
    SortedRows& sorted = runs ? static_cast<SortedRows&>(*runs) : in_memory;
    const IndexKey& key = keys[i];
    IndexFile file;
    IndexFile::OpenResult opened = file.TryOpen(paths[i], IndexOpenMode::kReadWrite);
    if (opened == IndexFile::OpenResult::kMissing) {
      bool exists = false;
      if (IndexFile::Create(paths[i], key.length, key.text, sorted, key.type, stamp,
                            table.path(), &exists)) {
        continue;
      }
      if (!exists) return false;
      opened = file.TryOpen(paths[i], IndexOpenMode::kReadWrite);  // made by another process
    }
    if (opened == IndexFile::OpenResult::kMissing) {  // made and removed again meanwhile
      RaiseError(TableErrorRecord(kEgOpen, "Index file not found", paths[i], kOsFileNotFound,
                                  "INDEX ON"));
      return false;
    }
    if (opened == IndexFile::OpenResult::kFailed) return false;
    if (opened == IndexFile::OpenResult::kUnusable && !file.OpenForRebuild(paths[i])) return false;
    if (!file.Rebuild(key.length, key.text, key.type, sorted, stamp)) return false;
  }
  return true;
}

bool TableIndexes::CreateIndex(Table& table, const std::string& path, IndexKey key) {
  CloseIndexes();
  if (!BuildFiles(table, {path}, {key})) return false;
  return OpenIndexes(table, {path}, {std::move(key)}) && SetOrder(1);
}

bool TableIndexes::OpenIndexes(Table& table, const std::vector<std::string>& paths) {
  CloseIndexes();
  std::vector<IndexKey> keys;
  for (const std::string& path : paths) {
    IndexFile file;
    if (!file.Open(path, IndexOpenMode::kReadOnly)) return false;
    std::optional<IndexKey> key = KeyForExpression(file.key_text(), table.format());
    if (!key || key->length != file.key_length()) {
      RaiseError(TableErrorRecord(kEgCorruption, "Index key not usable with this table", path, 0,
                                  "SET INDEX"));
      return false;
    }
    keys.push_back(std::move(*key));
  }
  return OpenIndexes(table, paths, keys);
}

bool TableIndexes::OpenIndexes(Table& table, const std::vector<std::string>& paths,
                               const std::vector<IndexKey>& keys) {
  CloseIndexes();
  if (paths.size() != keys.size()) return false;
  table_ = &table;  // CatchUp reads the table
  std::vector<OpenIndex> opened;
  bool ok = true;
  for (size_t i = 0; ok && i < paths.size(); ++i) {
    OpenIndex index{std::make_unique<IndexFile>(), keys[i], 0, false, nullptr};
    IndexOpenMode mode = ModeFor(paths[i]);
    switch (index.file->TryOpen(paths[i], mode)) {
      case IndexFile::OpenResult::kOpened:
        ok = CatchUp(index);  // also rebuilds a file made for another key
        break;
      case IndexFile::OpenResult::kUnusable:
        ok = mode == IndexOpenMode::kReadWrite && index.file->OpenForRebuild(paths[i]) &&
             Rebuild(index);
        if (!ok && mode == IndexOpenMode::kReadOnly) {
          RaiseError(TableErrorRecord(kEgCorruption, "Index file damaged", paths[i], 0,
                                      "SET INDEX"));
        }
        break;
      case IndexFile::OpenResult::kMissing:
        RaiseError(TableErrorRecord(kEgOpen, "Index file not found", paths[i], kOsFileNotFound,
                                    "SET INDEX"));
        ok = false;
        break;
      case IndexFile::OpenResult::kFailed:
        ok = false;
        break;
    }
    index.inode = InodeOf(paths[i]);
    opened.push_back(std::move(index));
  }
  table_ = nullptr;
  if (!ok) return false;
  files_ = std::move(opened);
  active_ = 0;
  if (!files_.empty()) Attach(table);
  return true;
}

void TableIndexes::CloseIndexes() {
  if (table_ != nullptr) {
    if (table_->order() == this) table_->SetOrder(nullptr);
    table_->SetObserver(nullptr);
    table_->SetCloseHook(nullptr);
  }
  if (table_ != nullptr) FlushPending();
  DropRun();
  run_depth_ = 0;
  table_ = nullptr;
  steps_scope_.reset();
  steps_depth_ = 0;
  cursor_.reset();
  files_.clear();
  active_ = 0;
}

void TableIndexes::Attach(Table& table) {
  table_ = &table;
  table.SetObserver(this);
  table.SetOrder(active_ > 0 ? this : nullptr);
  table.SetCloseHook([this] { CloseIndexes(); });
}

bool TableIndexes::SetOrder(int n) {
  if (n < 0 || n > count()) return false;
  active_ = n;
  cursor_ = n > 0 ? std::make_unique<IndexCursor>(active().file.get()) : nullptr;
  if (table_ != nullptr) table_->SetOrder(n > 0 ? this : nullptr);
  return true;
}

bool TableIndexes::Rebuild(OpenIndex& index) {
  Table& table = *table_;
  if (progress_) progress_(IndexStep::kCreatingIndex, index.file->path());
  const TableStamp stamp = StampOfTable(table);
  const std::vector<const IndexKey*> key_list = {&index.key};
  KeyBuild build(table, stamp.records, key_list);
  size_t k = 0;
  FlatEntries entries(1);
  std::unique_ptr<SortedRuns> runs;
  if (!build.Read() || !build.TakeSorted(&k, &entries, &runs)) return false;
  FlatRows in_memory(entries);
  SortedRows& sorted = runs ? static_cast<SortedRows&>(*runs) : in_memory;
  return index.file->Rebuild(index.key.length, index.key.text, index.key.type, sorted, stamp);
}

bool TableIndexes::HasItsKey(OpenIndex& index) {
  // A file another process rebuilt for some other key is not this order's any more.
  return index.file->key_length() == index.key.length && index.file->key_type() == index.key.type &&
         EqualsIgnoringCase(index.file->key_text(), index.key.text);
}

bool TableIndexes::CatchUp(OpenIndex& index) {
  if (HasItsKey(index) && index.file->covered() == StampOfTable(*table_)) return true;
  if (index.file->read_only()) {
    // It cannot be brought in step from here: said once, not at every step of every walk.
    if (!index.stale_reported) {
      index.stale_reported = true;
      RaiseError(TableErrorRecord(kEgCorruption, "Index out of step with its table",
                                  index.file->path(), 0, "SET INDEX"));
    }
    return false;
  }
  IndexFile::WriteScope scope(index.file.get());
  if (!scope.held()) return false;
  // Again under the lock: another process may have brought it in step meanwhile.
  const TableStamp covered = index.file->covered();
  const TableStamp now = StampOfTable(*table_);
  if (!HasItsKey(index)) return Rebuild(index);
  if (covered == now) return true;
  if (covered != TableStamp{} && now.records > covered.records) {
    // Records appended by another program: the ones before were indexed already. Their
    // entries go in by batches, the last one with the new stamp.
    constexpr size_t kBatch = 4096;
    FlatEntries batch(index.key.length);
    bool ok = true;
    bool read = ReadRecordRange(*table_, covered.records + 1, now.records,
                                [&](uint32_t recno, std::string_view record) {
                                  if (!ok) return;
                                  index.key.build(record, &key_);
                                  batch.Add(key_, recno);
                                  if (batch.size() < kBatch) return;
                                  batch.Sort();
                                  ok = index.file->InsertMany(batch, covered);
                                  batch.Clear();
                                });
    if (read && ok) {
      batch.Sort();
      return index.file->InsertMany(batch, now);
    }
  }
  return Rebuild(index);
}

uint64_t TableIndexes::OrdinalPosition() {
  if (table_ == nullptr || active_ == 0) return table_ != nullptr ? table_->RecordNumber() : 0;
  FlushPending();
  if (table_->at_end()) return active().file->size() + 1;
  active().key.build(table_->Record(), &key_);
  return active().file->OrdinalOf(key_, table_->RecordNumber());
}

void TableIndexes::GoToOrdinal(uint64_t k) {
  if (table_ == nullptr) return;
  FlushPending();
  if (active_ == 0) {
    table_->GoTo(k > UINT32_MAX ? 0 : static_cast<uint32_t>(k));
    return;
  }
  table_->GoTo(k >= 1 && cursor_->GoToOrdinal(k) ? cursor_->recno() : 0);
}

bool TableIndexes::TableUnchangedFor(OpenIndex& index) {
  struct stat st;
  return table_->file().Stat(&st) && TableUnchangedFor(index, st);
}

bool TableIndexes::TableUnchangedFor(OpenIndex& index, const struct stat& st) {
  if (!HasItsKey(index)) return false;
  const TableStamp covered = index.file->covered();
  return covered.size == static_cast<uint64_t>(st.st_size) &&
         covered.mtime_ns ==
             static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void TableIndexes::ReopenIfReplaced() {
  constexpr uint32_t kReplacedCheckEvery = 64;
  if (lock_rounds_++ % kReplacedCheckEvery != 0) return;
  OpenIndex& index = active();
  uint64_t inode = InodeOf(index.file->path());
  if (inode == 0 || inode == index.inode) return;
  auto fresh = std::make_unique<IndexFile>();
  if (fresh->TryOpen(index.file->path(), ModeFor(index.file->path())) !=
      IndexFile::OpenResult::kOpened) {
    return;
  }
  index.file = std::move(fresh);
  index.inode = inode;
  cursor_ = std::make_unique<IndexCursor>(index.file.get());
}

void TableIndexes::TakeStepsLock() {
  OpenIndex& index = active();
  steps_scope_.emplace(index.file.get());
  steps_taken_ = 0;
  if (TableUnchangedFor(index)) return;
  // Changed behind the index's back (another program, or a writer killed midway).
  steps_scope_.reset();
  CatchUp(index);
  steps_scope_.emplace(index.file.get());
}

void TableIndexes::StartWalk(int direction, uint32_t from) {
  walk_direction_ = direction;
  std::fill(met_.begin(), met_.end(), 0);
  if (from == 0) return;
  if (from / 64 >= met_.size()) met_.resize(from / 64 + 1, 0);
  met_[from / 64] |= uint64_t{1} << (from % 64);
}

uint32_t TableIndexes::Unmet(bool forward) {
  while (cursor_->Valid()) {
    const uint32_t recno = cursor_->recno();
    const size_t word = recno / 64;
    const uint64_t bit = uint64_t{1} << (recno % 64);
    if (word >= met_.size()) met_.resize(word + 1 + word / 4, 0);
    if ((met_[word] & bit) == 0) {
      met_[word] |= bit;
      return recno;
    }
    if (!(forward ? cursor_->Next() : cursor_->Prev())) break;
  }
  return 0;
}

uint32_t TableIndexes::First() {
  if (cursor_ == nullptr) return 0;
  StartWalk(1, 0);
  return cursor_->First() ? Unmet(true) : 0;
}

uint32_t TableIndexes::Last() {
  if (cursor_ == nullptr) return 0;
  StartWalk(-1, 0);
  return cursor_->Last() ? Unmet(false) : 0;
}

bool TableIndexes::CursorOn(uint32_t recno, std::string_view record) {
  if (!cursor_->Valid() || cursor_->recno() != recno) return false;
  // Nothing changed since the walk came to this entry: it is the record's.
  if (cursor_->Unchanged()) return true;
  OpenIndex& index = active();
  index.key.build(record, &key_);
  if (key_ == cursor_->key()) return true;
  // A read of the index takes no lock while nothing changes; a writer of ours may be between
  // the record and its entry. Under the lock, a change meanwhile explains the difference.
  if (index.file->HoldReadLock()) return true;
  // The bytes the table holds may be older than this lock: compare with the record as it is.
  fresh_.resize(table_->format().record_length());
  ErrorRecord ignored;
  if (table_->file().ReadRecords(recno, 1, fresh_.data(), &ignored)) {
    index.key.build(fresh_, &key_);
    if (key_ == cursor_->key()) return true;
  }
  // No writer of ours can be between the record and its entry while the shared lock is held,
  // so the entry is wrong. The walk goes on from the entry; the file is rebuilt.
  damaged_ = true;
  ErrorRecord damage = TableErrorRecord(kEgCorruption, "Index entry does not match its record",
                                        index.file->path(), 0, "SKIP");
  damage.can_default = true;
  RaiseError(damage);
  return true;
}

bool TableIndexes::SeekRecord(uint32_t recno, std::string_view record) {
  active().key.build(record, &key_);
  if (!cursor_->Seek(key_, recno)) return false;
  return cursor_->recno() == recno && cursor_->key() == key_;
}

void TableIndexes::LetWritersIn() {
  if (!steps_scope_ || ++steps_taken_ < kStepsPerLock) return;
  steps_scope_.reset();
  TakeStepsLock();
}

uint32_t TableIndexes::Next(uint32_t recno, std::string_view record) {
  if (cursor_ == nullptr) return 0;
  LetWritersIn();
  if (CursorOn(recno, record)) {
    if (walk_direction_ != 1) StartWalk(1, recno);
    return cursor_->Next() ? Unmet(true) : 0;
  }
  // The table came here by record number: a new walk from the record's place, found by its key.
  // When its entry is not there, the seek already stands on the entry after where it belongs.
  StartWalk(1, recno);
  if (SeekRecord(recno, record) && !cursor_->Next()) return 0;
  return Unmet(true);
}

uint32_t TableIndexes::Prev(uint32_t recno, std::string_view record) {
  if (cursor_ == nullptr) return 0;
  LetWritersIn();
  if (CursorOn(recno, record)) {
    if (walk_direction_ != -1) StartWalk(-1, recno);
    return cursor_->Prev() ? Unmet(false) : 0;
  }
  StartWalk(-1, recno);
  bool on = SeekRecord(recno, record) || cursor_->Valid();
  if (!on) return cursor_->Last() ? Unmet(false) : 0;
  return cursor_->Prev() ? Unmet(false) : 0;
}

void TableIndexes::BeginSteps() {
  if (steps_depth_++ != 0 || active_ == 0 || table_ == nullptr) return;
  FlushPending();
  if (steps_scope_ && table_->in_sequential_walk()) return;  // kept from the walk's last step
  steps_scope_.reset();
  ReopenIfReplaced();
  TakeStepsLock();
}

void TableIndexes::EndSteps() {
  if (steps_depth_ == 0 || --steps_depth_ != 0) return;
  // A walk over the whole table keeps its view of the index from step to step while that
  // takes no lock (LetWritersIn renews it now and then); a lock is never kept between steps.
  const bool keep = table_ != nullptr && table_->in_sequential_walk() && active_ > 0 &&
                    steps_scope_ && !active().file->holds_lock() && !damaged_;
  if (!keep) steps_scope_.reset();
  if (damaged_ && active_ > 0) {
    damaged_ = false;
    active().file->MarkOutOfStep();
  }
}

bool TableIndexes::BeginChange() {
  if (steps_depth_ == 0) steps_scope_.reset();  // a walk's kept view gives way to the change
  if (run_held_) return true;  // every file is locked, and in step, since the run began
  write_scopes_.clear();
  for (OpenIndex& index : files_) {
    auto scope = std::make_unique<IndexFile::WriteScope>(index.file.get());
    if (!scope->held()) {
      write_scopes_.clear();
      return false;
    }
    write_scopes_.push_back(std::move(scope));
  }
  // A file that fell out of step (another program changed the table) is brought in step
  // first: the stamp this change records must not cover a difference it never saw.
  struct stat st;
  const bool stated = table_->file().Stat(&st);
  for (OpenIndex& index : files_) {
    if (!stated || !TableUnchangedFor(index, st)) CatchUp(index);
  }
  return true;
}

void TableIndexes::EndChange() {
  if (!run_held_) write_scopes_.clear();
}

void TableIndexes::RecordAppended(uint32_t recno, std::string_view record) {
  if (run_held_) {
    constexpr size_t kMostPending = 4096;
    for (OpenIndex& index : files_) {
      if (!index.pending) index.pending = std::make_unique<FlatEntries>(index.key.length);
      index.key.build(record, &key_);
      index.pending->Add(key_, recno);
    }
    if (!files_.empty() && files_.front().pending->size() >= kMostPending) FlushPending();
    return;
  }
  const TableStamp stamp = StampOfTable(*table_);
  for (OpenIndex& index : files_) {
    index.key.build(record, &key_);
    if (!index.file->Insert(key_, recno, stamp)) index.file->MarkOutOfStep();
  }
}

void TableIndexes::RecordChanged(uint32_t recno, std::string_view before, std::string_view after) {
  FlushPending();  // the record may be one of them
  const TableStamp stamp = StampOfTable(*table_);
  for (OpenIndex& index : files_) {
    index.key.build(before, &key_);
    index.key.build(after, &other_key_);
    bool ok = key_ == other_key_ || index.file->Replace(key_, other_key_, recno);
    if (!ok || !index.file->SetCovered(stamp)) index.file->MarkOutOfStep();
  }
}

void TableIndexes::AppendRunBegun() {
  if (run_depth_++ != 0 || table_ == nullptr || files_.empty()) return;
  if (!BeginChange()) return;  // the appends then lock the files one by one
  run_held_ = true;
}

void TableIndexes::AppendRunEnded() {
  if (run_depth_ == 0 || --run_depth_ != 0) return;
  FlushPending();
  DropRun();
}

void TableIndexes::FlushPending() {
  // Every file keeps the same records' entries: the first says whether there are any.
  if (files_.empty() || !files_.front().pending || files_.front().pending->empty()) return;
  const TableStamp stamp = StampOfTable(*table_);
  for (OpenIndex& index : files_) {
    if (!index.pending || index.pending->empty()) continue;
    index.pending->Sort();
    if (!index.file->InsertMany(*index.pending, stamp)) index.file->MarkOutOfStep();
    index.pending->Clear();
  }
}

void TableIndexes::DropRun() {
  run_held_ = false;
  write_scopes_.clear();
}

TableIndexes& IndexesOfSlot(int slot) {
  // The slots' tables are made first, so that they outlive the indexes attached to them.
  Tables();
  static std::array<TableIndexes, 2> slots;
  return slots[slot == 2 ? 1 : 0];
}

}  // namespace rostelle
