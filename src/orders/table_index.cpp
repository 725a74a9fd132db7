// TableIndexes: the open index files of one table as its active order and change observer, kept
// in step with the table.
#include "orders/table_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "orders/key_build.h"
#include "tables/file_io.h"
#include "tables/index/sorted_runs.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr uint32_t kBuildChunk = 4096;  // records read per pass while catching up
// Steps taken under one shared lock before it is let go for a moment, so that a long skip over
// invisible records never keeps a writer waiting long.
constexpr uint32_t kStepsPerLock = 1024;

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
    if (!ReadRecordsRetrying(table.file(), at, n, buffer.data())) return false;
    for (uint32_t i = 0; i < n; ++i) visit(at + i, std::string_view(buffer.data() + i * length, length));
    if (at > UINT32_MAX - kBuildChunk) break;
  }
  return true;
}


IndexOpenMode ModeFor(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0 ? IndexOpenMode::kReadWrite : IndexOpenMode::kReadOnly;
}

}  // namespace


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
  std::vector<size_t> caught_up;
  bool ok = true;
  for (size_t i = 0; ok && i < paths.size(); ++i) {
    OpenIndex index;
    index.file = std::make_unique<IndexFile>();
    index.key = keys[i];
    IndexOpenMode mode = ModeFor(paths[i]);
    switch (index.file->TryOpen(paths[i], mode)) {
      case IndexFile::OpenResult::kOpened:
        caught_up.push_back(i);  // once every file is open: one pass checks them together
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
  if (ok) CheckPrefixes(opened);
  for (size_t i : caught_up) {
    ok = ok && CatchUp(opened[i]);  // also rebuilds a file made for another key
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
  // Closing never throws (it runs from destructors): a batch that cannot go in now leaves its
  // files behind their table, to be caught up when next used.
  if (table_ != nullptr) {
    try {
      FlushPending();
    } catch (...) {
      DropPending();
    }
  }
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
  const bool checked = index.prefix_known && index.prefix_covered == covered &&
                       index.prefix_now == now;
  if (covered != TableStamp{} && now.records > covered.records &&
      (checked ? index.prefix_ok : PrefixIndexed(index, covered.records))) {
    // Records appended by another program, the ones before indexed as they are now (another
    // program may have changed them in the same session, or a pack renumbered them: then the
    // file is rebuilt). The new entries go in by batches, the last one with the new stamp.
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

namespace {

// Whether `file` holds exactly `rows` (sorted entries of the same key), read under one shared
// lock.
bool HoldsRows(IndexFile* file, SortedRows& rows) {
  if (file->size() != rows.size()) return false;
  IndexFile::ReadScope scope(file);
  if (!scope.held()) return false;
  const int length = rows.key_length();
  std::vector<uint8_t> row(rows.row_size());
  rows.Rewind();
  IndexCursor cursor(file);
  size_t n = 0;
  for (bool on = cursor.First(); on; on = cursor.Next(), ++n) {
    if (n == rows.size() || !rows.Read(1, row.data())) return false;
    const uint8_t* tail = row.data() + length;
    const uint32_t recno = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 |
                           uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
    if (cursor.recno() != recno ||
        cursor.key() != std::string_view(reinterpret_cast<const char*>(row.data()), length)) {
      return false;
    }
  }
  return n == rows.size();
}

}  // namespace

bool TableIndexes::PrefixIndexed(OpenIndex& index, uint32_t records) {
  if (index.file->size() != records) return false;
  const std::vector<const IndexKey*> key_list = {&index.key};
  KeyBuild build(*table_, records, key_list);
  size_t k = 0;
  FlatEntries entries(1);
  std::unique_ptr<SortedRuns> runs;
  if (!build.Read() || !build.TakeSorted(&k, &entries, &runs)) return false;
  FlatRows in_memory(entries);
  return HoldsRows(index.file.get(), runs ? static_cast<SortedRows&>(*runs) : in_memory);
}

void TableIndexes::CheckPrefixes(std::vector<OpenIndex>& files) {
  const TableStamp now = StampOfTable(*table_);
  std::vector<OpenIndex*> behind;
  std::vector<const IndexKey*> keys;
  TableStamp covered;
  for (OpenIndex& index : files) {
    if (!index.file->is_open() || !HasItsKey(index)) continue;
    const TableStamp its = index.file->covered();
    if (its == TableStamp{} || its == now || now.records <= its.records) continue;
    // One pass serves the files that cover the same records (the usual case: every file
    // was in step before the other program's session).
    if (!behind.empty() && its != covered) continue;
    covered = its;
    behind.push_back(&index);
    keys.push_back(&index.key);
  }
  if (behind.size() < 2) return;  // CatchUp checks a single file itself
  KeyBuild build(*table_, covered.records, keys);
  if (!build.Read()) return;
  for (size_t taken = 0; taken < behind.size(); ++taken) {
    size_t k = 0;
    FlatEntries entries(1);
    std::unique_ptr<SortedRuns> runs;
    if (!build.TakeSorted(&k, &entries, &runs)) return;
    FlatRows in_memory(entries);
    SortedRows& rows = runs ? static_cast<SortedRows&>(*runs) : in_memory;
    OpenIndex& index = *behind[k];
    index.prefix_ok = HoldsRows(index.file.get(), rows);
    index.prefix_known = true;
    index.prefix_covered = covered;
    index.prefix_now = now;
  }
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

bool TableIndexes::MakeRoom(std::string_view before, std::string_view after) {
  // The room the change takes in every file whose key it changes, before the table is
  // written: on a full disk the change is refused with every file as it was. A change of no
  // key (a deletion mark) needs none; a run's batches are sized up by its caller.
  if (run_depth_ != 0) return true;
  for (OpenIndex& index : files_) {
    if (!before.empty()) {
      index.key.build(before, &key_);
      index.key.build(after, &other_key_);
      if (key_ == other_key_) continue;
    }
    if (!index.file->ReserveForChange()) return false;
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
  try {
    FlushPending();
  } catch (...) {
    // A file whose batch did not go in keeps its old stamp: it is caught up when next used.
    DropPending();
    DropRun();
    throw;
  }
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

void TableIndexes::DropPending() {
  for (OpenIndex& index : files_) {
    if (index.pending) index.pending->Clear();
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
