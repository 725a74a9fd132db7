// Field descriptors and the byte layout of a record, shared by the table layer, the filter
// language and the text formats. A record is the deleted flag (one byte, ' ' or '*') followed by
// the fields in file order, each exactly `width` bytes, with no separators.
#ifndef ROSTELLE_TABLES_FIELD_H_
#define ROSTELLE_TABLES_FIELD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle {

// Field types of dBASE III (and the F of dBASE IV, read as N).
enum class FieldType : char {
  kCharacter = 'C',
  kNumeric = 'N',
  kFloat = 'F',
  kLogical = 'L',
  kDate = 'D',
  kMemo = 'M',
};

struct FieldDescriptor {
  std::string name;  // up to 10 characters, as the file stores it
  FieldType type = FieldType::kCharacter;
  int width = 0;
  int decimals = 0;

  bool operator==(const FieldDescriptor&) const = default;
};

using FieldList = std::vector<FieldDescriptor>;

// A field descriptor placed in the record: `offset` counts from the deleted-flag byte (so the
// first field is at offset 1).
struct FieldSlot {
  FieldDescriptor desc;
  int offset = 0;
};

class RecordFormat {
 public:
  RecordFormat() = default;
  explicit RecordFormat(const FieldList& fields);

  const std::vector<FieldSlot>& fields() const { return fields_; }
  int field_count() const { return static_cast<int>(fields_.size()); }
  // 1-based position.
  const FieldSlot& field(int position) const { return fields_[position - 1]; }
  // Record length including the deleted flag.
  int record_length() const { return record_length_; }
  // 1-based position of a field, names compared without regard to case; 0 when absent.
  int Position(std::string_view name) const;
  FieldList descriptors() const;

  // The stored bytes of field `position` inside `record` (which holds record_length() bytes).
  std::string_view Bytes(std::string_view record, int position) const {
    const FieldSlot& f = field(position);
    return record.substr(f.offset, f.desc.width);
  }

 private:
  std::vector<FieldSlot> fields_;
  int record_length_ = 1;
};

constexpr char kRecordLive = ' ';
constexpr char kRecordDeleted = '*';

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_FIELD_H_
