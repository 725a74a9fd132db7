// Test and benchmark helper: the Address Book field list and a builder of stored records, so
// tests can write records by field name. Header-only; not part of the library.
#ifndef ROSTELLE_EXPR_EXPR_TEST_RECORDS_H_
#define ROSTELLE_EXPR_EXPR_TEST_RECORDS_H_

#include <string>
#include <string_view>

#include "tables/field.h"

namespace rostelle::expr::testing {

inline FieldList AddressBookFields() {
  constexpr FieldType C = FieldType::kCharacter;
  return {
      {"MR_MS", C, 10, 0},      {"FIRST", C, 13, 0},      {"MI", C, 2, 0},
      {"LAST", C, 18, 0},       {"HONORS", C, 12, 0},     {"MAIL_NAME", C, 36, 0},
      {"TITLE", C, 36, 0},      {"COMPANY", C, 36, 0},    {"ADDRESS1", C, 36, 0},
      {"ADDRESS2", C, 36, 0},   {"TOWN", C, 21, 0},       {"COUNTY", C, 15, 0},
      {"POSTCODE", C, 10, 0},   {"COUNTRY", C, 36, 0},    {"PHONE_HOME", C, 36, 0},
      {"PHONE_WORK", C, 36, 0}, {"PHONE_FAX", C, 36, 0},  {"PHONE_CAR", C, 36, 0},
      {"USER1", C, 36, 0},      {"USER2", C, 36, 0},      {"USER3", C, 36, 0},
      {"LIST1", FieldType::kLogical, 1, 0},
      {"LIST2", FieldType::kLogical, 1, 0},
      {"LIST3", FieldType::kLogical, 1, 0},
      {"MEMO", FieldType::kMemo, 10, 0},
      {"DATE", FieldType::kDate, 8, 0},
  };
}

// A blank live record of `format` (logicals "F", dates and memo references blank) whose fields
// are set by name; values are cut or padded with blanks to the field width.
class RecordBuilder {
 public:
  explicit RecordBuilder(const RecordFormat& format)
      : format_(format), bytes_(format.record_length(), ' ') {
    for (const FieldSlot& slot : format.fields()) {
      if (slot.desc.type == FieldType::kLogical) bytes_[slot.offset] = 'F';
    }
  }

  RecordBuilder& Set(std::string_view name, std::string_view value) {
    const FieldSlot& slot = format_.field(format_.Position(name));
    std::string field(value.substr(0, slot.desc.width));
    field.resize(slot.desc.width, ' ');
    bytes_.replace(slot.offset, slot.desc.width, field);
    return *this;
  }

  RecordBuilder& Deleted() {
    bytes_[0] = kRecordDeleted;
    return *this;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  const RecordFormat& format_;
  std::string bytes_;
};

}  // namespace rostelle::expr::testing

#endif  // ROSTELLE_EXPR_EXPR_TEST_RECORDS_H_
