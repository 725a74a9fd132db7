// One open table as the rest of the program sees it: positioning over visible records (hidden
// deleted records, a visibility filter, an optional active order), field values of the current
// record, appends, deleted flags and record locks. Failures go to RaiseError (error.h).
//
// A Table is not thread-safe. Record bytes are read fresh from the file at every positioning
// operation and when the record is locked, so another program's changes are seen; only inside a
// SequentialScope may a walk read ahead. A change of a record is built in memory (RecordEdit)
// and goes to the file at once, the record in one write, so a kill or a full disk never leaves
// a record half changed; Commit() makes the changes durable.
#ifndef ROSTELLE_TABLES_TABLE_H_
#define ROSTELLE_TABLES_TABLE_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tables/date.h"
#include "tables/dbf_file.h"
#include "tables/field.h"

namespace rostelle {

// The alias of a table file: its name without directory and extension, upper case. It names
// the table's sections in the settings file.
std::string TableAlias(std::string_view table_path);

// The process-wide switch that hides records marked for deletion from positioning.
void SetHidingDeleted(bool hide);
bool HidingDeleted();

// Reads records first..first+count-1 of `file` into `buffer`; a read error goes to RaiseError
// with a retry offered. False once it is given up.
bool ReadRecordsRetrying(const DbfFile& file, uint32_t first, uint32_t count, char* buffer);

// A visibility condition that can also look through many records at once: a window of records
// read ahead is tested in one call, without a call per record.
class RecordTest {
 public:
  virtual ~RecordTest() = default;
  // Whether the stored record (deleted flag first) satisfies the condition.
  virtual bool Matches(std::string_view record) const = 0;
  // The index of the first of `count` records of `length` bytes each, stored back to back at
  // `records`, that satisfies the condition; `count` when none does. The same answers as
  // Matches record by record.
  virtual size_t FindFirst(const char* records, size_t length, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
      if (Matches(std::string_view(records + i * length, length))) return i;
    }
    return count;
  }
};

// A visibility condition over the stored record bytes (deleted flag first): any callable taking
// the record, or a RecordTest. Copies share the test.
class RecordFilter {
 public:
  RecordFilter() = default;
  RecordFilter(std::nullptr_t) {}  // NOLINT: no filter, as with std::function
  explicit RecordFilter(std::shared_ptr<const RecordTest> test) : test_(std::move(test)) {}
  template <typename F>
    requires(std::is_invocable_r_v<bool, const F&, std::string_view> &&
             !std::is_same_v<std::decay_t<F>, RecordFilter> &&
             !std::is_convertible_v<F, std::shared_ptr<const RecordTest>>)
  RecordFilter(F f)  // NOLINT: a plain callable is a filter
      : test_(std::make_shared<CallableTest<F>>(std::move(f))) {}

  explicit operator bool() const { return test_ != nullptr; }
  bool operator()(std::string_view record) const { return test_->Matches(record); }
  size_t FindFirst(const char* records, size_t length, size_t count) const {
    return test_->FindFirst(records, length, count);
  }

 private:
  template <typename F>
  class CallableTest final : public RecordTest {
   public:
    explicit CallableTest(F f) : f_(std::move(f)) {}
    bool Matches(std::string_view record) const override { return f_(record); }

   private:
    F f_;
  };

  std::shared_ptr<const RecordTest> test_;
};

// An active order (an index cursor) for positioning. Each call returns a record number, or 0
// when there is none in that direction. `record` holds the stored bytes of `recno`, so an order
// can find the record's place again after another program changed the index.
class RecordOrder {
 public:
  virtual ~RecordOrder() = default;
  virtual uint32_t First() = 0;
  virtual uint32_t Last() = 0;
  virtual uint32_t Next(uint32_t recno, std::string_view record) = 0;
  virtual uint32_t Prev(uint32_t recno, std::string_view record) = 0;
  // Called around each positioning operation, which may step over many invisible records, so
  // that an order can hold its lock across the steps. No record changes in between.
  virtual void BeginSteps() {}
  virtual void EndSteps() {}
};

// Told of every change this table makes, so that open index files can follow. Each change or
// append is bracketed by BeginChange and EndChange; RecordAppended or RecordChanged comes between
// them, once, with the whole records, and only after the record write succeeded.
class RecordObserver {
 public:
  virtual ~RecordObserver() = default;
  // Called before the first write of a change or append (memo included); false refuses the change
  // (the observer has already raised why) and nothing is written.
  virtual bool BeginChange() { return true; }
  // Called after BeginChange, before anything is written, with the record as it was (empty for
  // an append) and as it will be: false refuses the change (the observer has raised why), as
  // when the disk cannot take what the change adds to the observer's own files.
  virtual bool MakeRoom(std::string_view before, std::string_view after) {
    (void)before;
    (void)after;
    return true;
  }
  // Called after the change (whether it succeeded or not), once for each BeginChange that
  // returned true.
  virtual void EndChange() {}
  virtual void RecordAppended(uint32_t recno, std::string_view record) = 0;
  virtual void RecordChanged(uint32_t recno, std::string_view before, std::string_view after) = 0;
  // A run of appends (Table::AppendRun) holds the table's append lock from AppendRunBegun to
  // AppendRunEnded, which come in pairs (again at each renewal of the hold). Between them an
  // observer may keep its files locked and follow the appends in batches; it is up to date
  // again when AppendRunEnded returns.
  virtual void AppendRunBegun() {}
  virtual void AppendRunEnded() {}
};

// A record of `format` as a new one starts: C blank, N zero, L false, D empty, M none.
std::string BlankRecord(const RecordFormat& format);

// A field value: text for C (and memo text for M), number for N and F, logical, date.
using FieldValue = std::variant<std::string, double, bool, Date>;

class Table {
 public:
  Table();
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Creates an empty table (with its memo file, named by MemoNameFor, when a field has type M).
  static bool Create(const std::string& path, const FieldList& fields);

  // Opens the table, closing what was open, and goes to the first visible record. Sets
  // open_failed_for_sharing() when another program's use of the table refused the open.
  bool Open(const std::string& path, OpenMode mode, Access access);
  // Opens, exclusively and read-write, the file at `path` that `held_fd` has open and locked
  // exclusively: a file just renamed into place stays locked from rename to reopen.
  bool OpenHeld(const std::string& path, int held_fd);
  void Close();
  bool is_open() const { return file_.is_open(); }
  bool open_failed_for_sharing() const { return sharing_refused_; }

  const std::string& path() const { return file_.path(); }
  // The file name without directory and extension, upper case.
  std::string alias() const;
  bool shared() const { return file_.shared(); }
  bool read_only() const { return file_.read_only(); }
  const RecordFormat& format() const { return file_.format(); }
  FieldList Structure() const { return file_.format().descriptors(); }
  const DbfFile& file() const { return file_; }

  // Positioning. Each re-reads the record count of a shared table when it needs it.
  void GoTop();
  void GoBottom();
  // Physical record `recno`, visible or not; outside 1..count the end position.
  void GoTo(uint32_t recno);
  void Skip(int64_t n = 1);
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  // The current record number; record count + 1 at the end position.
  uint32_t RecordNumber() const;
  uint32_t RecordCount();
  bool at_end() const { return at_end_; }

  int FieldCount() const { return format().field_count(); }
  std::string FieldName(int position) const;
  int FieldPosition(std::string_view name) const { return format().Position(name); }

  // The current record's stored bytes (deleted flag then fields); blanks at the end position.
  std::string_view Record() const { return record_; }
  std::string_view FieldBytes(int position) const {
    const std::vector<FieldSlot>& fields = file_.format().fields();
    if (position < 1 || position > static_cast<int>(fields.size())) return BadField(position);
    const FieldSlot& f = fields[position - 1];
    return std::string_view(record_.data() + f.offset, f.desc.width);
  }
  bool Deleted() const { return !record_.empty() && record_[0] == kRecordDeleted; }
  bool IsVisible(std::string_view record) const;

  // Typed reads of field `position` (1-based) of the current record; none allocates except
  // FieldMemo. A position outside the table, or the wrong type, raises EG_ARG / EG_DATATYPE.
  std::string_view FieldText(int position) const {  // C: the text, width bytes, blank padded
    return FieldBytes(position);
  }
  bool FieldLogical(int position) const {  // T t Y y true; anything else false
    std::string_view bytes = FieldBytes(position);
    return !bytes.empty() &&
           (bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y');
  }
  Date FieldDate(int position) const;
  double FieldNumber(int position) const;          // blank or unreadable digits give 0
  std::string FieldMemo(int position);
  FieldValue GetField(int position);

  // A change of one record built in memory and written once: memo texts first (each appended to
  // the memo file, never over old blocks), then the record in one write (for a new record: the
  // record, then the header count, under the append lock), then the observer once. The table's
  // current record changes only after the record write succeeded; a failure leaves the table as
  // it was (at most some unreferenced memo blocks) and the current record untouched.
  //
  // The Put functions check position, type and width as Table's own do (raising the same
  // errors) and stage the value; memo texts are kept until Commit, so Record() holds a memo
  // field's old reference until then. A text equal to the stored memo stages nothing.
  class RecordEdit {
   public:
    // Starts from the current record, which must be locked on a shared table (else EG_UNLOCKED
    // when committing), or, with Kind::kNewRecord, from a blank record (C blank, N zero, L false,
    // D empty, M none) that Commit appends, makes current and locks.
    enum class Kind { kCurrentRecord, kNewRecord };
    explicit RecordEdit(Table& table, Kind kind = Kind::kCurrentRecord);
    // A new record starting from the stored bytes `record` (record length, deleted flag first,
    // memo references blank): an import's record with its memo texts still to be put.
    RecordEdit(Table& table, std::string_view record);
    RecordEdit(const RecordEdit&) = delete;
    RecordEdit& operator=(const RecordEdit&) = delete;

    bool PutText(int position, std::string_view text);
    bool PutLogical(int position, bool value);
    bool PutDate(int position, Date date);
    bool PutNumber(int position, double value);
    bool PutMemo(int position, std::string_view text);
    bool PutField(int position, const FieldValue& value);
    // The deleted flag.
    void PutDeleted(bool deleted);
    // The whole stored record (deleted flag first, memo references included) in place of what
    // is staged, memo texts staged before dropped: a record put back as it once was. A record
    // of another length raises EG_DATAWIDTH and stages nothing.
    bool PutStored(std::string_view record);

    std::string_view Record() const { return record_; }  // the staged bytes
    // Some staged byte or memo differs from the start.
    bool changed() const { return record_ != start_ || !memos_.empty(); }
    // See above. A change that stages nothing new writes nothing (a new record is always
    // appended). A RecordEdit is committed at most once (a second Commit raises EG_ARG).
    bool Commit();

   private:
    struct StagedMemo {
      int position;
      std::string text;
    };
    // The field at `position` when it exists and has one of the types `accepts` allows.
    const FieldSlot* Field(int position, bool (*accepts)(FieldType type));
    void Stage(const FieldSlot& slot, std::string_view bytes);
    bool WriteMemos();  // the staged memo texts; their references go into record_
    bool CommitChange();
    bool CommitNew();

    Table& table_;
    Kind kind_;
    uint32_t recno_ = 0;  // the record changed (kCurrentRecord); 0 at the end position
    std::string start_;   // the record as it was
    std::string record_;  // the staged bytes
    std::vector<StagedMemo> memos_;
    bool committed_ = false;
    bool wrong_length_ = false;
  };

  // Writes of the current record, each a RecordEdit of one field committed at once. A shared
  // table needs the record lock (else EG_UNLOCKED); a read-only one refuses (EG_READONLY). Text
  // is stored as given (OEM bytes), cut or padded to the width; a number too wide for its field
  // raises EG_DATAWIDTH.
  bool PutText(int position, std::string_view text);
  bool PutLogical(int position, bool value);
  bool PutDate(int position, Date date);
  bool PutNumber(int position, double value);
  bool PutMemo(int position, std::string_view text);
  bool PutField(int position, const FieldValue& value);

  // Adds a blank record (C blank, N zero, L false, D empty, M none), makes it current and locks
  // it: RecordEdit(*this, RecordEdit::Kind::kNewRecord).Commit().
  bool AppendBlank();
  // Appends a record given as its stored bytes (record length, deleted flag first), makes it
  // current and locks it: one write, then the count, for a record built elsewhere (imports,
  // copies). Its memo references must be blank; memo texts are written afterwards with PutMemo.
  bool AppendRecord(std::string_view record);
  bool Delete();
  bool Recall();

  // Locks the current record, releasing this table's previous record lock, and re-reads it.
  // False when another holder has it.
  bool LockRecord();
  void UnlockRecord();
  bool record_locked() const { return locked_ != 0 && locked_ == recno_ && !at_end_; }

  // Makes the changes durable: fdatasync of the table and its memo file.
  bool Commit();

  // Plug-ins for the filter and for index files. `order` and `observer` are not owned and must
  // outlive their use; nullptr restores record order / no observer. Neither moves the position.
  void SetFilter(RecordFilter filter) { filter_ = std::move(filter); }
  bool has_filter() const { return static_cast<bool>(filter_); }
  void SetOrder(RecordOrder* order) { order_ = order; }
  RecordOrder* order() const { return order_; }
  void SetObserver(RecordObserver* observer) { observer_ = observer; }
  // Run once at the start of the next Close() (also the one Open() does first), before the file
  // closes: what is attached to this open table (its index files) detaches there.
  void SetCloseHook(std::function<void()> hook) { close_hook_ = std::move(hook); }

  // Whether a SequentialScope is alive: a walk over the whole table is going on.
  bool in_sequential_walk() const { return sequential_ > 0; }

  // While one is alive, forward skips in record order may be served from a read-ahead window,
  // and an ordered walk reads its records through a mapped view: for walks over the whole table
  // within one operation. Nested scopes are allowed.

  class SequentialScope {
   public:
    explicit SequentialScope(Table& table) : table_(table) { ++table_.sequential_; }
    ~SequentialScope();
    SequentialScope(const SequentialScope&) = delete;
    SequentialScope& operator=(const SequentialScope&) = delete;

   private:
    Table& table_;
  };

  // A run of appends (an import, a bulk copy) under one hold of the header lock: each append
  // then costs its writes only, and the observer (the index files) may follow in batches. Other
  // programs wait to append until the hold ends, so a long run renews it every kRenewEvery
  // appends (Appended), and when a shared table's hold has lasted kHoldBeforePause lets go for
  // kPause first: longer than a waiter's poll, so that a waiting program gets its turn. Nothing is held when
  // the lock was not had in time: the appends then lock one by one.
  class AppendRun {
   public:
    static constexpr int kRenewEvery = 256;
    static constexpr std::chrono::milliseconds kHoldBeforePause{20};
    static constexpr std::chrono::microseconds kPause{1500};
    explicit AppendRun(Table& table);
    ~AppendRun();
    AppendRun(const AppendRun&) = delete;
    AppendRun& operator=(const AppendRun&) = delete;
    // Counts one append; every kRenewEvery appends the hold is given up and taken again.
    void Appended();
    // Ends the run: the observer's batch goes out and the hold is given up. A failure there is
    // raised like any failed write. The destructor ends a run that was not finished and lets
    // nothing it raises escape (a destructor never throws): a run that completes calls this.
    void Finish();

   private:
    void Begin();
    void End();

    Table& table_;
    RecordObserver* observer_;
    bool held_ = false;
    int since_renewed_ = 0;
    std::chrono::steady_clock::time_point held_since_;
  };

 private:
  bool OpenWith(const std::string& path, OpenMode mode, Access access, int held_fd);
  bool RequireOpen(const char* operation) const;
  std::string_view BadField(int position) const;  // raises the error of a bad position
  bool Raise(ErrorRecord record) const;  // hands on `record`; true when told to retry
  bool Refresh();                        // re-reads the count of a shared table
  // Makes record `recno` current (from the window inside a SequentialScope); false on a read
  // failure (then at the end position). LoadFresh always reads the file into current_.
  bool Load(uint32_t recno);
  bool LoadFresh(uint32_t recno);
  bool LoadMapped(uint32_t recno);
  void MoveToEnd();
  // Inside a SequentialScope in record order: makes the first visible record from `recno` on
  // current, testing whole read-ahead windows at once; false at the end (nothing current).
  bool LoadVisibleFrom(uint32_t recno);
  uint32_t NextOf(uint32_t recno);
  uint32_t PrevOf(uint32_t recno);
  uint32_t FirstOf();
  uint32_t LastOf();
  bool visibility_active() const;
  const FieldSlot* Slot(int position, const char* operation) const;
  bool CanWrite(const char* operation);
  bool CanAppend();
  // A change of the field at `position` of the current record (after the checks of `operation`),
  // made by `put` and committed at once.
  template <typename Put>
  bool PutOne(int position, Put&& put);
  // Makes the appended record `recno` (stored as `record`) current and locked.
  void TakeAppended(uint32_t recno, std::string_view record);
  void DropWindow() { window_count_ = 0; }

  DbfFile file_;
  std::string current_;      // the record read fresh, or being changed
  std::string_view record_;  // the current record: current_ or a slice of window_
  uint32_t recno_ = 0;   // valid when !at_end_
  bool at_end_ = true;
  bool bof_ = true;
  bool eof_ = true;
  bool sharing_refused_ = false;
  uint32_t locked_ = 0;  // record this table holds the lock of, 0 for none
  RecordFilter filter_;
  RecordOrder* order_ = nullptr;
  RecordObserver* observer_ = nullptr;
  std::function<void()> close_hook_;

  int sequential_ = 0;
  std::string window_;
  uint32_t window_first_ = 0;
  uint32_t window_count_ = 0;
};

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_TABLE_H_
