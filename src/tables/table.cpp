// Table: opening, positioning over visible records, record locks.
#include "tables/table.h"

#include <algorithm>
#include <thread>

#include "base/ascii.h"

namespace rostelle {
namespace {

// Shared by every Table in the process. Changing it moves no table: the current record stays put,
// and the new setting takes effect at the next positioning step that tests visibility.
bool g_hide_deleted = false;

constexpr size_t kWindowBytes = 128 * 1024;

// Brackets one positioning operation for the active order (RecordOrder::BeginSteps).
class OrderSteps {
 public:
  explicit OrderSteps(RecordOrder* order) : order_(order) {
    if (order_ != nullptr) order_->BeginSteps();
  }
  ~OrderSteps() {
    // What ending the steps raises (a mark that a file fell behind) must not leave a
    // destructor; the mark is made again by the next change.
    try {
      if (order_ != nullptr) order_->EndSteps();
    } catch (...) {
    }
  }
  OrderSteps(const OrderSteps&) = delete;
  OrderSteps& operator=(const OrderSteps&) = delete;

 private:
  RecordOrder* order_;
};

}  // namespace

void SetHidingDeleted(bool hide) { g_hide_deleted = hide; }
bool HidingDeleted() { return g_hide_deleted; }

bool ReadRecordsRetrying(const DbfFile& file, uint32_t first, uint32_t count, char* buffer) {
  return WithRetry([&](ErrorRecord* error) {
    if (file.ReadRecords(first, count, buffer, error)) return true;
    error->can_retry = error->gen_code == kEgRead;
    return false;
  });
}

Table::Table() = default;
Table::~Table() { Close(); }

// Only the outermost scope's end drops the window and the view. DropWindow just zeroes the count
// and leaves the bytes in place, so a record_ that points into window_ stays readable afterwards.
Table::SequentialScope::~SequentialScope() {
  if (--table_.sequential_ != 0) return;
  table_.DropWindow();
  table_.file_.DropView();
}

// The observer is copied here so that each AppendRunBegun and its AppendRunEnded reach the same
// object, even if SetObserver is called during the run.
Table::AppendRun::AppendRun(Table& table) : table_(table), observer_(table.observer_) {
  Begin();
  held_since_ = std::chrono::steady_clock::now();
}

Table::AppendRun::~AppendRun() {
  // Reached on the way out of a failure: that failure is the one reported. A hook that throws
  // (the tool's) must not end the program here; the batch's index files are then behind their
  // table and are caught up when next used.
  try {
    End();
  } catch (...) {
  }
}

void Table::AppendRun::Finish() { End(); }

void Table::AppendRun::Begin() {
  // The index files before the header, the order every change of a record takes them in, so
  // that a run and another program's append never wait for each other. The observer batches
  // only while nobody else can append: its batch then covers the table.
  if (observer_ != nullptr) observer_->AppendRunBegun();
  held_ = table_.file_.BeginHeldAppends();
  if (!held_ && observer_ != nullptr) observer_->AppendRunEnded();
}

void Table::AppendRun::End() {
  if (!held_) return;
  held_ = false;
  // The hold is given up whatever the observer's batch raises.
  struct Release {
    DbfFile& file;
    ~Release() { file.EndHeldAppends(); }
  } release{table_.file_};
  if (observer_ != nullptr) observer_->AppendRunEnded();
}

// If a renewal fails to get the lock, held_ stays false and later calls return at once, so the
// rest of the run goes on without a hold.
void Table::AppendRun::Appended() {
  if (!held_ || ++since_renewed_ < kRenewEvery) return;
  since_renewed_ = 0;
  End();
  // Nobody else can be waiting on a table open exclusively.
  const auto now = std::chrono::steady_clock::now();
  // held_since_ restarts only after a pause, not at each renewal. If 256 appends take 8 ms, the
  // renewals at 8 and 16 ms go straight on and the one at 24 ms sleeps first.
  if (table_.shared() && now - held_since_ >= kHoldBeforePause) {
    std::this_thread::sleep_for(kPause);
    held_since_ = std::chrono::steady_clock::now();
  }
  Begin();
}

bool Table::Create(const std::string& path, const FieldList& fields) {
  return WithRetry([&](ErrorRecord* error) {
    bool done = DbfFile::Create(path, fields, error);
    if (!done) error->can_retry = error->gen_code != kEgArg;
    return done;
  });
}

bool Table::Open(const std::string& path, OpenMode mode, Access access) {
  return OpenWith(path, mode, access, -1);
}

bool Table::OpenHeld(const std::string& path, int held_fd) {
  return OpenWith(path, OpenMode::kExclusive, Access::kReadWrite, held_fd);
}

// A held_fd of -1 means that no descriptor is handed over. Whatever was open is closed first, so a
// failed open leaves the table closed.
bool Table::OpenWith(const std::string& path, OpenMode mode, Access access, int held_fd) {
  Close();
  bool opened = WithRetry([&](ErrorRecord* error) {
    if (file_.Open(path, mode, access, error, &sharing_refused_, held_fd)) return true;
    error->can_default = true;
    error->can_retry = error->gen_code != kEgCorruption;
    return false;
  });
  if (!opened) return false;
  // Load and LoadVisibleFrom take the record length from current_.size(), so the buffer must have
  // its full size before GoTop runs. An empty table still opens successfully, with bof and eof
  // both true.
  current_.assign(format().record_length(), ' ');
  record_ = current_;
  GoTop();
  return true;
}

void Table::Close() {
  if (close_hook_) {
    // The hook is moved out and the member cleared before the call, so a Close() made from inside
    // the hook does not run it a second time.
    std::function<void()> hook = std::move(close_hook_);
    close_hook_ = nullptr;
    hook();
  }
  // This has to come before file_.Close(), because UnlockRecord releases the file lock only while
  // the table is open.
  UnlockRecord();
  file_.Close();
  current_.clear();
  record_ = current_;
  recno_ = 0;
  at_end_ = bof_ = eof_ = true;
  locked_ = 0;
  window_.clear();
  window_count_ = 0;
}

// "data/orders.old.dbf" gives "ORDERS.OLD", since only the last extension is cut. A leading dot is
// kept, so ".dbf" gives ".DBF".
std::string TableAlias(std::string_view table_path) {
  std::string name(table_path);
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return AsciiUpperText(name);
}

std::string Table::alias() const { return TableAlias(path()); }

bool Table::RequireOpen(const char* operation) const {
  if (is_open()) return true;
  Raise(TableErrorRecord(kEgNoTable, "No table in use", "", 0, operation));
  return false;
}

bool Table::Raise(ErrorRecord record) const {
  return RaiseError(record) == ErrorAction::kRetry;
}

// A table that is not shared returns at once, because no other program can change its record
// count.
bool Table::Refresh() {
  if (!shared()) return true;
  return WithRetry([&](ErrorRecord* error) {
    error->can_retry = true;
    return file_.RefreshCount(error);
  });
}

// When this is false and no order is set, every record number in range is a valid stop, which lets
// Skip compute its target instead of stepping.
bool Table::visibility_active() const { return g_hide_deleted || static_cast<bool>(filter_); }

bool Table::IsVisible(std::string_view record) const {
  if (g_hide_deleted && !record.empty() && record[0] == kRecordDeleted) return false;
  return !filter_ || filter_(record);
}

// The buffer keeps its length and is only blanked, so field reads at the end position still find
// bytes to slice. bof_ and eof_ are left to the caller.
void Table::MoveToEnd() {
  at_end_ = true;
  recno_ = 0;
  std::fill(current_.begin(), current_.end(), ' ');
  record_ = current_;
}

bool Table::Load(uint32_t recno) {
  if (sequential_ > 0 && order_ != nullptr) return LoadMapped(recno);
  if (sequential_ == 0) return LoadFresh(recno);
  if (recno > file_.record_count()) Refresh();
  if (recno == 0 || recno > file_.record_count()) return LoadFresh(recno);
  const size_t length = current_.size();
  if (recno < window_first_ || recno >= window_first_ + window_count_) {
    uint32_t fit = static_cast<uint32_t>(std::max<size_t>(1, kWindowBytes / length));
    uint32_t count = std::min(fit, file_.record_count() - recno + 1);
    // Sized once, so that record_ never dangles into a reallocated window.
    if (window_.size() < static_cast<size_t>(fit) * length) window_.resize(fit * length);
    window_count_ = 0;
    if (!ReadRecordsRetrying(file_, recno, count, window_.data())) {
      MoveToEnd();
      return false;
    }
    window_first_ = recno;
    window_count_ = count;
  }
  record_ = std::string_view(window_.data() + (recno - window_first_) * length, length);
  recno_ = recno;
  at_end_ = false;
  return true;
}

bool Table::LoadMapped(uint32_t recno) {
  // An ordered walk over the whole table reads its records in no order: through the view.
  if (recno == 0 || recno > file_.record_count() ||
      !file_.ReadRecordMapped(recno, current_.data())) {
    return LoadFresh(recno);
  }
  record_ = current_;
  recno_ = recno;
  at_end_ = false;
  return true;
}

bool Table::LoadFresh(uint32_t recno) {
  if (recno > file_.record_count()) Refresh();
  if (recno == 0 || recno > file_.record_count()) {
    Raise(TableErrorRecord(kEgCorruption, "Record number out of range", path(), 0));
    MoveToEnd();
    return false;
  }
  record_ = current_;
  if (!ReadRecordsRetrying(file_, recno, 1, current_.data())) {
    MoveToEnd();
    return false;
  }
  recno_ = recno;
  at_end_ = false;
  return true;
}

// Needs an open SequentialScope and no order, because it relies on Load having filled the window
// around recno. On false the position may rest on a record that failed the test, so callers follow
// up with MoveToEnd.
bool Table::LoadVisibleFrom(uint32_t recno) {
  const size_t length = current_.size();
  for (;;) {
    if (recno > file_.record_count()) Refresh();
    if (recno == 0 || recno > file_.record_count()) return false;
    if (!Load(recno)) return false;
    // The rest of the window in one call of the filter; hidden deleted records passed over.
    const char* base = window_.data();
    // Starts at recno's place inside the window, which may be its middle. FindFirst counts from
    // the pointer it is given, so i is added back, and a miss comes out as window_count_.
    for (size_t i = recno - window_first_; i < window_count_;) {
      const size_t hit =
          filter_ ? i + filter_.FindFirst(base + i * length, length, window_count_ - i) : i;
      if (hit >= window_count_) break;
      const char* record = base + hit * length;
      if (g_hide_deleted && record[0] == kRecordDeleted) {
        i = hit + 1;
        continue;
      }
      record_ = std::string_view(record, length);
      recno_ = window_first_ + static_cast<uint32_t>(hit);
      at_end_ = false;
      return true;
    }
    // A window of 1310 records starting at 1 continues at 1311, where Load reads the next one.
    recno = window_first_ + window_count_;
  }
}

uint32_t Table::FirstOf() {
  if (order_ != nullptr) return order_->First();
  return file_.record_count() > 0 ? 1 : 0;
}

uint32_t Table::LastOf() {
  if (order_ != nullptr) return order_->Last();
  return file_.record_count();
}

// The order is handed record_, so the bytes of recno must be the current record when this is
// called; the stepping loops ensure it by loading each record before asking for the next.
uint32_t Table::NextOf(uint32_t recno) {
  if (order_ != nullptr) return order_->Next(recno, record_);
  if (recno >= file_.record_count()) Refresh();
  return recno < file_.record_count() ? recno + 1 : 0;
}

uint32_t Table::PrevOf(uint32_t recno) {
  if (order_ != nullptr) return order_->Prev(recno, record_);
  return recno > 1 ? recno - 1 : 0;
}

void Table::GoTop() {
  if (!RequireOpen("GOTOP")) return;
  OrderSteps steps(order_);
  Refresh();
  bof_ = eof_ = false;
  if (sequential_ > 0 && order_ == nullptr) {
    if (LoadVisibleFrom(1)) return;
    MoveToEnd();
    bof_ = eof_ = true;
    return;
  }
  // Zero ends the walk. A failed load ends it too, and both cases finish at the end position with
  // bof and eof set.
  for (uint32_t r = FirstOf(); r != 0; r = NextOf(r)) {
    if (!Load(r)) break;
    if (IsVisible(record_)) return;
  }
  MoveToEnd();
  bof_ = eof_ = true;
}

void Table::GoBottom() {
  if (!RequireOpen("GOBOTTOM")) return;
  OrderSteps steps(order_);
  Refresh();
  bof_ = eof_ = false;
  for (uint32_t r = LastOf(); r != 0; r = PrevOf(r)) {
    if (!Load(r)) break;
    if (IsVisible(record_)) return;
  }
  MoveToEnd();
  bof_ = eof_ = true;
}

// Visibility is not tested here. A number out of range, such as 0, sets eof but not bof.
void Table::GoTo(uint32_t recno) {
  if (!RequireOpen("GOTO")) return;
  Refresh();
  bof_ = eof_ = false;
  if (recno >= 1 && recno <= file_.record_count()) {
    if (Load(recno)) return;
  }
  MoveToEnd();
  eof_ = true;
}

void Table::Skip(int64_t n) {
  if (!RequireOpen("SKIP")) return;
  OrderSteps steps(order_);
  bof_ = eof_ = false;
  if (n == 0) {
    if (!at_end_) Load(recno_);
    else eof_ = true;
    return;
  }
  if (n > 0) {
    if (at_end_) {
      eof_ = true;
      return;
    }
    if (order_ == nullptr && !visibility_active()) {
      // Summed in 64 bits so that a large n cannot wrap round to a low record number. From record
      // 5, a skip of 3 loads record 8 directly.
      uint64_t target = recno_ + static_cast<uint64_t>(n);
      if (target > file_.record_count()) Refresh();
      if (target <= file_.record_count() && Load(static_cast<uint32_t>(target))) return;
      MoveToEnd();
      eof_ = true;
      return;
    }
    if (sequential_ > 0 && order_ == nullptr) {
      while (LoadVisibleFrom(recno_ + 1)) {
        if (--n == 0) return;
      }
      MoveToEnd();
      eof_ = true;
      return;
    }
    for (uint32_t r = NextOf(recno_); r != 0; r = NextOf(r)) {
      if (!Load(r)) break;
      if (IsVisible(record_) && --n == 0) return;
    }
    MoveToEnd();
    eof_ = true;
    return;
  }
  // Backwards; from the end position the first step reaches the last visible record.
  if (order_ == nullptr && !visibility_active()) {
    if (at_end_) Refresh();
    // The end position counts as one past the last record: with 10 records, a skip of -1 from
    // there gives 11 - 1 = 10. A target below 1 goes to the top with bof set.
    int64_t from = at_end_ ? static_cast<int64_t>(file_.record_count()) + 1 : recno_;
    int64_t target = from + n;
    if (target >= 1 && Load(static_cast<uint32_t>(target))) return;
    GoTop();
    bof_ = true;
    return;
  }
  uint32_t r = at_end_ ? (Refresh(), LastOf()) : PrevOf(recno_);
  for (; r != 0; r = PrevOf(r)) {
    if (!Load(r)) break;
    // Only visible records count towards n, which rises to 0 as they are passed.
    if (IsVisible(record_) && ++n == 0) return;
  }
  GoTop();
  bof_ = true;
}

// Uses the count as last read, without a refresh, so at the end position of a shared table it can
// lag behind other programs' appends.
uint32_t Table::RecordNumber() const {
  if (!is_open()) return 0;
  return at_end_ ? file_.record_count() + 1 : recno_;
}

uint32_t Table::RecordCount() {
  if (!RequireOpen("RECCOUNT")) return 0;
  Refresh();
  return file_.record_count();
}

std::string Table::FieldName(int position) const {
  if (position < 1 || position > FieldCount()) return {};
  return format().field(position).desc.name;
}

// The old lock is released before the new one is tried, so a refusal leaves the table holding
// none. An exclusive table takes no file lock but still sets locked_, so record_locked() answers
// the same way.
bool Table::LockRecord() {
  if (!RequireOpen("RLOCK") || at_end_ || read_only()) return false;
  if (shared() && locked_ != recno_) {
    UnlockRecord();
    if (!file_.LockRecord(recno_)) return false;
  }
  locked_ = recno_;
  // Bytes read ahead may predate the lock, so the record is read again from the file now that
  // other holders are shut out.
  DropWindow();
  return LoadFresh(recno_);
}

void Table::UnlockRecord() {
  if (locked_ != 0 && shared() && is_open()) file_.UnlockRecord(locked_);
  locked_ = 0;
}

bool Table::Commit() {
  if (!RequireOpen("COMMIT")) return false;
  return WithRetry([&](ErrorRecord* error) {
    error->can_retry = true;
    return file_.Sync(error);
  });
}

}  // namespace rostelle
