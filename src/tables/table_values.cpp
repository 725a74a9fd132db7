// Table: field values of the current record, appends, deleted flags.
#include "tables/table.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tables/memo_file.h"

namespace rostelle {
namespace {

bool IsNumeric(FieldType type) { return type == FieldType::kNumeric || type == FieldType::kFloat; }

// The stored text of `value` in a numeric field, or empty when it does not fit.
std::string FormatNumber(double value, int width, int decimals) {
  char buffer[400];
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  if (n < 0 || n > width) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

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
  Slot(position, "FIELDGET");
  return {};
}

Date Table::FieldDate(int position) const { return DateFromStored(FieldBytes(position)); }

double Table::FieldNumber(int position) const {
  std::string_view bytes = FieldBytes(position);
  size_t start = bytes.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  size_t end = bytes.find_last_not_of(' ');
  std::string_view digits = bytes.substr(start, end - start + 1);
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
  if (block == 0) return text;
  WithRetry([&](ErrorRecord* error) {
    if (file_.ReadMemo(block, &text, error)) return true;
    error->can_default = true;
    error->can_retry = error->gen_code == kEgRead;
    return false;
  });
  return text;
}

FieldValue Table::GetField(int position) {
  const FieldSlot* slot = Slot(position, "FIELDGET");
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
  if (at_end_ || (shared() && locked_ != recno_)) {
    Raise(TableErrorRecord(kEgUnlocked, "Record not locked", path(), 0, operation));
    return false;
  }
  return true;
}

bool Table::WriteField(int offset, std::string_view bytes) {
  OwnRecord();
  if (observer_ != nullptr) scratch_ = current_;
  std::memcpy(current_.data() + offset, bytes.data(), bytes.size());
  DropWindow();
  bool written = WithRetry([&](ErrorRecord* error) {
    return file_.WriteInRecord(recno_, offset, bytes, error);
  });
  if (written && observer_ != nullptr) observer_->RecordChanged(recno_, scratch_, current_);
  return written;
}

bool Table::PutText(int position, std::string_view text) {
  const FieldSlot* slot = Slot(position, "FIELDPUT");
  if (slot == nullptr || !CanWrite("FIELDPUT")) return false;
  if (slot->desc.type != FieldType::kCharacter) {
    Raise(TableErrorRecord(kEgDataType, "Data type error", path(), 0, "FIELDPUT"));
    return false;
  }
  std::string bytes(text.substr(0, slot->desc.width));
  bytes.resize(slot->desc.width, ' ');
  return WriteField(slot->offset, bytes);
}

bool Table::PutLogical(int position, bool value) {
  const FieldSlot* slot = Slot(position, "FIELDPUT");
  if (slot == nullptr || !CanWrite("FIELDPUT")) return false;
  if (slot->desc.type != FieldType::kLogical) {
    Raise(TableErrorRecord(kEgDataType, "Data type error", path(), 0, "FIELDPUT"));
    return false;
  }
  return WriteField(slot->offset, value ? "T" : "F");
}

bool Table::PutDate(int position, Date date) {
  const FieldSlot* slot = Slot(position, "FIELDPUT");
  if (slot == nullptr || !CanWrite("FIELDPUT")) return false;
  if (slot->desc.type != FieldType::kDate) {
    Raise(TableErrorRecord(kEgDataType, "Data type error", path(), 0, "FIELDPUT"));
    return false;
  }
  return WriteField(slot->offset, DateToStored(date));
}

bool Table::PutNumber(int position, double value) {
  const FieldSlot* slot = Slot(position, "FIELDPUT");
  if (slot == nullptr || !CanWrite("FIELDPUT")) return false;
  if (!IsNumeric(slot->desc.type)) {
    Raise(TableErrorRecord(kEgDataType, "Data type error", path(), 0, "FIELDPUT"));
    return false;
  }
  std::string bytes = std::isfinite(value)
                          ? FormatNumber(value, slot->desc.width, slot->desc.decimals)
                          : std::string();
  if (bytes.empty()) {
    ErrorRecord record = TableErrorRecord(kEgDataWidth, "Data width error", path(), 0,
                                          "FIELDPUT");
    record.args.push_back(value);
    Raise(record);
    return false;
  }
  return WriteField(slot->offset, bytes);
}

bool Table::PutMemo(int position, std::string_view text) {
  const FieldSlot* slot = Slot(position, "FIELDPUT");
  if (slot == nullptr || !CanWrite("FIELDPUT")) return false;
  if (slot->desc.type != FieldType::kMemo) {
    Raise(TableErrorRecord(kEgDataType, "Data type error", path(), 0, "FIELDPUT"));
    return false;
  }
  uint32_t old_block = 0;
  if (!ParseMemoPointer(record_.substr(slot->offset, slot->desc.width),
                        &old_block)) {
    old_block = 0;  // an unreadable reference is replaced, never followed
  }
  uint32_t block = 0;
  bool stored = WithRetry([&](ErrorRecord* error) {
    return file_.WriteMemo(text, old_block, &block, error);
  });
  return stored && WriteField(slot->offset, FormatMemoPointer(block));
}

bool Table::PutField(int position, const FieldValue& value) {
  const FieldSlot* slot = Slot(position, "FIELDPUT");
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
  Raise(TableErrorRecord(kEgDataType, "Data type error", path(), 0, "FIELDPUT"));
  return false;
}

bool Table::AppendBlank() {
  if (!RequireOpen("APPEND")) return false;
  std::string record(format().record_length(), ' ');
  for (const FieldSlot& slot : format().fields()) {
    if (slot.desc.type == FieldType::kLogical) {
      record[slot.offset] = 'F';
    } else if (IsNumeric(slot.desc.type)) {
      std::string zero = FormatNumber(0, slot.desc.width, slot.desc.decimals);
      if (zero.empty()) zero = std::string(slot.desc.width - 1, ' ') + "0";
      record.replace(slot.offset, slot.desc.width, zero);
    }
  }
  return AppendRecord(record);
}

bool Table::AppendRecord(std::string_view record) {
  if (!RequireOpen("APPEND")) return false;
  if (read_only()) {
    Raise(TableErrorRecord(kEgReadOnly, "Table is read-only", path(), 0, "APPEND"));
    return false;
  }
  if (record.size() != current_.size()) {
    Raise(TableErrorRecord(kEgDataWidth, "Record length differs from the table's", path(), 0,
                           "APPEND"));
    return false;
  }
  uint32_t recno = 0;
  bool appended = WithRetry([&](ErrorRecord* error) {
    return file_.Append(record, &recno, error);
  });
  if (!appended) return false;
  UnlockRecord();
  if (!shared() || file_.LockRecord(recno)) locked_ = recno;
  DropWindow();
  current_.assign(record);
  record_ = current_;
  recno_ = recno;
  at_end_ = bof_ = eof_ = false;
  if (observer_ != nullptr) observer_->RecordAppended(recno_, current_);
  return true;
}

bool Table::Delete() {
  if (!CanWrite("DELETE")) return false;
  return WriteField(0, std::string_view(&kRecordDeleted, 1));
}

bool Table::Recall() {
  if (!CanWrite("RECALL")) return false;
  return WriteField(0, std::string_view(&kRecordLive, 1));
}

}  // namespace rostelle
