// Table: field values of the current record, record changes built in memory (RecordEdit) and
// written whole, appends, deleted flags.
#include "tables/table.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tables/memo_file.h"

namespace rostelle {
namespace {

// Reads and changes the fields of one record, held as text at fixed offsets. The getters decode
// bytes of the current record. Changes go through RecordEdit: it keeps the original in start_,
// lets the Put methods overwrite record_, and on Commit writes the memo texts, then the whole
// record, then updates the table's current record and tells the observer. The one-field writes,
// Delete, Recall and the appends each build a RecordEdit and commit it at once. In shared mode an
// existing record can be changed only while it is the locked one.
bool IsNumeric(FieldType type) { return type == FieldType::kNumeric || type == FieldType::kFloat; }
bool IsCharacter(FieldType type) { return type == FieldType::kCharacter; }
bool IsLogical(FieldType type) { return type == FieldType::kLogical; }
bool IsDate(FieldType type) { return type == FieldType::kDate; }
bool IsMemo(FieldType type) { return type == FieldType::kMemo; }

// The stored text of `value` in a numeric field, or empty when it does not fit.
std::string FormatNumber(double value, int width, int decimals) {
  char buffer[400];
  // The width is only a minimum for snprintf, which returns the full length, so a number that is
  // too long is refused and not cut. For example, 1234.5 with width 5 and 2 decimals gives
  // "1234.50", 7 characters, and the result is empty.
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  if (n < 0 || n > width) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

// The reference to memo `block` in a field `width` bytes wide: right-aligned digits.
std::string MemoPointerOfWidth(uint32_t block, int width) {
  std::string pointer = FormatMemoPointer(block);
  const size_t w = static_cast<size_t>(width);
  // Either way the last digit ends on the field's last byte: a short reference is padded on the
  // left, a long one loses its leading characters.
  if (pointer.size() < w) return std::string(w - pointer.size(), ' ') + pointer;
  return pointer.substr(pointer.size() - w);
}

// Brackets one change for the observer (RecordObserver::BeginChange and EndChange).
class ChangeScope {
 public:
  // Without an observer begun_ is true, so callers need to test only this one flag.
  explicit ChangeScope(RecordObserver* observer)
      : observer_(observer), begun_(observer == nullptr || observer->BeginChange()) {}
  ~ChangeScope() {
    // EndChange is sent only after a BeginChange that succeeded, and then on every way out of the
    // commit, failed writes included.
    if (observer_ != nullptr && begun_) observer_->EndChange();
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;
  bool begun() const { return begun_; }

 private:
  RecordObserver* observer_;
  bool begun_;
};

}  // namespace

std::string BlankRecord(const RecordFormat& format) {
  // Byte 0, the deleted flag, and the character, date and memo fields keep these blanks; only
  // logical and numeric fields are filled in below.
  std::string record(format.record_length(), ' ');
  for (const FieldSlot& slot : format.fields()) {
    if (slot.desc.type == FieldType::kLogical) {
      record[slot.offset] = 'F';
    } else if (IsNumeric(slot.desc.type)) {
      std::string zero = FormatNumber(0, slot.desc.width, slot.desc.decimals);
      // A zero with its decimals may be wider than the field: width 3 with 2 decimals needs the 4
      // characters of "0.00", so the field gets "  0" instead.
      if (zero.empty()) zero = std::string(slot.desc.width - 1, ' ') + "0";
      record.replace(slot.offset, slot.desc.width, zero);
    }
  }
  return record;
}


// Positions count from 1. A null result means the error has already been raised, so callers just
// return.
const FieldSlot* Table::Slot(int position, const char* operation) const {
  if (!RequireOpen(operation)) return nullptr;
  if (position < 1 || position > FieldCount()) {
    ErrorRecord record = TableErrorRecord(kEgArg, "Argument error", "", 0, operation);
    record.args.push_back(static_cast<double>(position));
    Raise(record);
    return nullptr;
  }
  return &format().field(position);
}

std::string_view Table::BadField(int position) const {
  // Called only for the error it raises; the empty view then tells callers such as FieldMemo that
  // the position was bad.
  Slot(position, "FIELDGET");
  return {};
}

Date Table::FieldDate(int position) const { return DateFromStored(FieldBytes(position)); }

// Blank fields and text that does not start with a number read as 0. Parsing stops at the first
// character that cannot belong to the number, so "12A" reads as 12.
double Table::FieldNumber(int position) const {
  std::string_view bytes = FieldBytes(position);
  size_t start = bytes.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  size_t end = bytes.find_last_not_of(' ');
  std::string_view digits = bytes.substr(start, end - start + 1);
  // from_chars accepts a leading minus but no plus, so "+5" would otherwise read as 0.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return result.ec == std::errc() ? value : 0;
}

std::string Table::FieldMemo(int position) {
  std::string_view bytes = FieldBytes(position);
  if (bytes.empty()) return {};  // a bad position, already reported
  if (format().field(position).desc.type != FieldType::kMemo) {
    Raise(TableErrorRecord(kEgDataType, "Data type error", path(), 0, "MEMOREAD"));
    return {};
  }
  uint32_t block = 0;
  if (!ParseMemoPointer(bytes, &block)) {
    Raise(TableErrorRecord(kEgCorruption, "Corruption detected: bad memo reference", path()));
    return {};
  }
  std::string text;
  // Block 0 stands for a field without a memo, which is an empty text and no error.
  if (block == 0) return text;
  WithRetry([&](ErrorRecord* error) {
    if (file_.ReadMemo(block, &text, error)) return true;
    error->can_default = true;
    // Any failure may be defaulted, but only a read error may be tried again.
    error->can_retry = error->gen_code == kEgRead;
    return false;
  });
  return text;
}

FieldValue Table::GetField(int position) {
  const FieldSlot* slot = Slot(position, "FIELDGET");
  // The error is already raised; the empty string only fills the return value.
  if (slot == nullptr) return std::string();
  switch (slot->desc.type) {
    case FieldType::kCharacter: return std::string(FieldText(position));
    case FieldType::kNumeric:
    case FieldType::kFloat: return FieldNumber(position);
    case FieldType::kLogical: return FieldLogical(position);
    case FieldType::kDate: return FieldDate(position);
    case FieldType::kMemo: return FieldMemo(position);
  }
  return std::string();
}

bool Table::CanWrite(const char* operation) {
  if (!RequireOpen(operation)) return false;
  if (read_only()) {
    Raise(TableErrorRecord(kEgReadOnly, "Table is read-only", path(), 0, operation));
    return false;
  }
  // A shared table needs the lock on exactly this record: with locked_ 7 and recno_ 8 the write is
  // refused. A table that is not shared needs no lock, but it too has no record to write at the
  // end.
  if (at_end_ || (shared() && locked_ != recno_)) {
    Raise(TableErrorRecord(kEgUnlocked, "Record not locked", path(), 0, operation));
    return false;
  }
  return true;
}

// Asks for no lock, since the record does not exist yet; TakeAppended locks it once it does.
bool Table::CanAppend() {
  if (!RequireOpen("APPEND")) return false;
  if (read_only()) {
    Raise(TableErrorRecord(kEgReadOnly, "Table is read-only", path(), 0, "APPEND"));
    return false;
  }
  return true;
}

// RecordEdit

Table::RecordEdit::RecordEdit(Table& table, Kind kind) : table_(table), kind_(kind) {
  if (kind == Kind::kNewRecord) {
    start_ = BlankRecord(table.format());
  } else {
    start_.assign(table.Record());
    // At the end of the table there is no record to change, so no number is taken; CommitChange
    // refuses the number 0.
    if (!table.at_end_) recno_ = table.recno_;
  }
  // start_ is not touched after this. It is what the commit compares with and what the observer
  // gets as the old contents.
  record_ = start_;
}

Table::RecordEdit::RecordEdit(Table& table, std::string_view record)
    : table_(table), kind_(Kind::kNewRecord), start_(record), record_(record) {
  // A record of another length is refused when committed.
  wrong_length_ = record.size() != static_cast<size_t>(table.format().record_length());
}

// Looks up the field and checks its type with the predicate the Put method passes, such as IsDate.
// Null means the error was raised and nothing was staged.
const FieldSlot* Table::RecordEdit::Field(int position, bool (*accepts)(FieldType type)) {
  const FieldSlot* slot = table_.Slot(position, "FIELDPUT");
  if (slot == nullptr) return nullptr;
  if (!accepts(slot->desc.type)) {
    table_.Raise(TableErrorRecord(kEgDataType, "Data type error", table_.path(), 0, "FIELDPUT"));
    return nullptr;
  }
  return slot;
}

void Table::RecordEdit::Stage(const FieldSlot& slot, std::string_view bytes) {
  // As many bytes go in as come out, so later fields keep their offsets. Callers pass the full
  // field width; a shorter text would leave old bytes behind it.
  record_.replace(slot.offset, bytes.size(), bytes);
}

bool Table::RecordEdit::PutText(int position, std::string_view text) {
  const FieldSlot* slot = Field(position, IsCharacter);
  if (slot == nullptr) return false;
  // Text longer than the field is cut without an error, unlike a number. "Al" in a field of 10
  // becomes "Al" and 8 blanks, which also clears the previous value.
  std::string bytes(text.substr(0, slot->desc.width));
  bytes.resize(slot->desc.width, ' ');
  Stage(*slot, bytes);
  return true;
}

bool Table::RecordEdit::PutLogical(int position, bool value) {
  const FieldSlot* slot = Field(position, IsLogical);
  if (slot == nullptr) return false;
  Stage(*slot, value ? "T" : "F");
  return true;
}

bool Table::RecordEdit::PutDate(int position, Date date) {
  const FieldSlot* slot = Field(position, IsDate);
  if (slot == nullptr) return false;
  Stage(*slot, DateToStored(date));
  return true;
}

bool Table::RecordEdit::PutNumber(int position, double value) {
  const FieldSlot* slot = Field(position, IsNumeric);
  if (slot == nullptr) return false;
  // NaN and infinities have no stored form; the empty string sends them down the same error path
  // as a number that is too wide.
  std::string bytes = std::isfinite(value)
                          ? FormatNumber(value, slot->desc.width, slot->desc.decimals)
                          : std::string();
  if (bytes.empty()) {
    ErrorRecord record = TableErrorRecord(kEgDataWidth, "Data width error", table_.path(), 0,
                                          "FIELDPUT");
    record.args.push_back(value);
    table_.Raise(record);
    return false;
  }
  Stage(*slot, bytes);
  return true;
}

bool Table::RecordEdit::PutMemo(int position, std::string_view text) {
  const FieldSlot* slot = Field(position, IsMemo);
  if (slot == nullptr) return false;
  // The last text put into a field wins, so an earlier one for the same position is never written
  // to the memo file.
  std::erase_if(memos_, [&](const StagedMemo& m) { return m.position == position; });
  // The stored text, to leave an unchanged memo alone; an unreadable one is always replaced.
  uint32_t block = 0;
  std::string stored;
  // Read from start_, because a new reference enters record_ only in WriteMemos. Block 0 counts as
  // a known empty text, so putting "" into a field without a memo stages nothing.
  bool known = ParseMemoPointer(table_.format().Bytes(start_, position), &block);
  if (known && block != 0) {
    ErrorRecord ignored;
    known = table_.file_.ReadMemo(block, &stored, &ignored);
  }
  if (!known || stored != text) memos_.push_back({position, std::string(text)});
  return true;
}

// Dispatches on the type held by the value and then on the field's type. Nothing is converted: a
// string for a numeric field falls through to the data type error at the end.
bool Table::RecordEdit::PutField(int position, const FieldValue& value) {
  const FieldSlot* slot = table_.Slot(position, "FIELDPUT");
  if (slot == nullptr) return false;
  FieldType type = slot->desc.type;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (type == FieldType::kMemo) return PutMemo(position, *text);
    if (type == FieldType::kCharacter) return PutText(position, *text);
  } else if (const auto* number = std::get_if<double>(&value)) {
    if (IsNumeric(type)) return PutNumber(position, *number);
  } else if (const auto* logical = std::get_if<bool>(&value)) {
    if (type == FieldType::kLogical) return PutLogical(position, *logical);
  } else if (const auto* date = std::get_if<Date>(&value)) {
    if (type == FieldType::kDate) return PutDate(position, *date);
  }
  table_.Raise(TableErrorRecord(kEgDataType, "Data type error", table_.path(), 0, "FIELDPUT"));
  return false;
}

void Table::RecordEdit::PutDeleted(bool deleted) {
  if (!record_.empty()) record_[0] = deleted ? kRecordDeleted : kRecordLive;
}

bool Table::RecordEdit::PutStored(std::string_view record) {
  if (record.size() != record_.size()) {
    table_.Raise(TableErrorRecord(kEgDataWidth, "Record length differs from the table's",
                                  table_.path(), 0, "FIELDPUT"));
    return false;
  }
  record_.assign(record);
  memos_.clear();
  return true;
}

// Stores each staged text and only then puts its block number into record_, so the record written
// afterwards refers to texts that are already stored. A failure stops the commit before the record
// is written.
bool Table::RecordEdit::WriteMemos() {
  for (const StagedMemo& memo : memos_) {
    uint32_t block = 0;
    bool stored = WithRetry([&](ErrorRecord* error) {
      return table_.file_.WriteMemo(memo.text, &block, error);
    });
    if (!stored) return false;
    const FieldSlot& slot = table_.format().field(memo.position);
    Stage(slot, MemoPointerOfWidth(block, slot.desc.width));
  }
  return true;
}

bool Table::RecordEdit::Commit() {
  if (committed_) {
    table_.Raise(TableErrorRecord(kEgArg, "Record change already committed", table_.path(), 0,
                                  kind_ == Kind::kNewRecord ? "APPEND" : "FIELDPUT"));
    return false;
  }
  // Set before anything is tried, so an edit can be committed once only, even if that attempt
  // fails. Another try needs a new RecordEdit.
  committed_ = true;
  if (wrong_length_) {
    table_.Raise(TableErrorRecord(kEgDataWidth, "Record length differs from the table's",
                                  table_.path(), 0, "APPEND"));
    return false;
  }
  return kind_ == Kind::kNewRecord ? CommitNew() : CommitChange();
}

bool Table::RecordEdit::CommitChange() {
  Table& t = table_;
  if (!t.RequireOpen("FIELDPUT")) return false;
  if (t.read_only()) {
    t.Raise(TableErrorRecord(kEgReadOnly, "Table is read-only", t.path(), 0, "FIELDPUT"));
    return false;
  }
  if (recno_ == 0 || (t.shared() && t.locked_ != recno_) || record_.size() != t.current_.size()) {
    t.Raise(TableErrorRecord(kEgUnlocked, "Record not locked", t.path(), 0, "FIELDPUT"));
    return false;
  }
  if (!changed()) return true;
  ChangeScope scope(t.observer_);
  if (!scope.begun() || (t.observer_ != nullptr && !t.observer_->MakeRoom(start_, record_)) ||
      !WriteMemos()) {
    return false;
  }
  if (record_ != start_) {
    bool written = WithRetry([&](ErrorRecord* error) {
      return t.file_.WriteRecord(recno_, record_, start_, error);
    });
    if (!written) return false;
  }
  t.DropWindow();
  if (!t.at_end_ && t.recno_ == recno_) {
    t.current_ = record_;
    t.record_ = t.current_;
  }
  if (t.observer_ != nullptr) t.observer_->RecordChanged(recno_, start_, record_);
  return true;
}

bool Table::RecordEdit::CommitNew() {
  Table& t = table_;
  if (!t.CanAppend()) return false;
  ChangeScope scope(t.observer_);
  if (!scope.begun() || (t.observer_ != nullptr && !t.observer_->MakeRoom({}, record_))) {
    return false;
  }
  // With memo texts to write first, the record's space is made sure of before them; alone, a
  // failed append of the record puts the file back itself.
  if (!memos_.empty()) {
    bool reserved = WithRetry([&](ErrorRecord* error) { return t.file_.ReserveAppend(error); });
    if (!reserved || !WriteMemos()) return false;
  }
  uint32_t recno = 0;
  bool appended = WithRetry([&](ErrorRecord* error) {
    return t.file_.Append(record_, &recno, error);
  });
  if (!appended) return false;
  t.TakeAppended(recno, record_);
  return true;
}

// Table's one-field writes

template <typename Put>
bool Table::PutOne(int position, Put&& put) {
  // A bad position is reported before a missing lock. If the put fails it has raised its own
  // error, and the edit is dropped without a commit.
  if (Slot(position, "FIELDPUT") == nullptr || !CanWrite("FIELDPUT")) return false;
  RecordEdit edit(*this);
  return put(edit) && edit.Commit();
}

bool Table::PutText(int position, std::string_view text) {
  return PutOne(position, [&](RecordEdit& edit) { return edit.PutText(position, text); });
}

bool Table::PutLogical(int position, bool value) {
  return PutOne(position, [&](RecordEdit& edit) { return edit.PutLogical(position, value); });
}

bool Table::PutDate(int position, Date date) {
  return PutOne(position, [&](RecordEdit& edit) { return edit.PutDate(position, date); });
}

bool Table::PutNumber(int position, double value) {
  return PutOne(position, [&](RecordEdit& edit) { return edit.PutNumber(position, value); });
}

bool Table::PutMemo(int position, std::string_view text) {
  return PutOne(position, [&](RecordEdit& edit) { return edit.PutMemo(position, text); });
}

bool Table::PutField(int position, const FieldValue& value) {
  return PutOne(position, [&](RecordEdit& edit) { return edit.PutField(position, value); });
}

bool Table::Delete() {
  if (!CanWrite("DELETE")) return false;
  RecordEdit edit(*this);
  // Only the flag in byte 0 changes. The field contents stay in the file, which is why Recall can
  // undo this.
  edit.PutDeleted(true);
  return edit.Commit();
}

bool Table::Recall() {
  if (!CanWrite("RECALL")) return false;
  RecordEdit edit(*this);
  edit.PutDeleted(false);
  return edit.Commit();
}

// Appends

bool Table::AppendBlank() { return RecordEdit(*this, RecordEdit::Kind::kNewRecord).Commit(); }

// The text must be a whole record including the flag byte, record_length() bytes in all; Commit
// refuses any other length with an error.
bool Table::AppendRecord(std::string_view record) { return RecordEdit(*this, record).Commit(); }

void Table::TakeAppended(uint32_t recno, std::string_view record) {
  UnlockRecord();
  // The new record becomes the locked one, so its fields can be written right away. If LockRecord
  // fails the append still stands, but locked_ does not take the new number.
  if (!shared() || file_.LockRecord(recno)) locked_ = recno;
  DropWindow();
  current_.assign(record);
  record_ = current_;
  recno_ = recno;
  at_end_ = bof_ = eof_ = false;
  // Comes last so that the observer finds the table already positioned on the new record.
  if (observer_ != nullptr) observer_->RecordAppended(recno_, current_);
}

}  // namespace rostelle
