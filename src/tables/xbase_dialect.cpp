// Reading the headers of FoxPro 2, Visual FoxPro and dBASE 7 tables into a translated field list.
#include "tables/xbase_dialect.h"

#include <cstring>

namespace rostelle {
namespace {

constexpr int kEncryptionFlagOffset = 15;
constexpr int kDbase7PrefixSize = 68;
constexpr int kDbase7DescriptorSize = 48;
constexpr int kDbase7NameSize = 32;
constexpr uint8_t kVfpSystemField = 0x01;
constexpr uint8_t kVfpNullable = 0x02;
constexpr const char kRefusalSubsystem[] = "XBASE";

XbaseDialect DialectOfVersion(uint8_t version) {
  switch (version) {
    case 0xF5:
    case 0xFB:
      return XbaseDialect::kFoxPro;
    case 0x30:
    case 0x31:
    case 0x32:
      return XbaseDialect::kVisualFoxPro;
    case 0x04:
    case 0x8C:
      return XbaseDialect::kDbase7;
    case kVersionDbase4Memo:
      return XbaseDialect::kDbase4;
    default:
      return XbaseDialect::kNone;
  }
}

// One stored field as its descriptor gives it.
struct StoredField {
  std::string name;
  char type = 0;
  int width = 0;
  int decimals = 0;
  uint8_t flags = 0;
};

// What a stored type becomes: the coding, the translated type and width (0: the stored width),
// or hidden. False for a type the dialect does not have.
struct TypeRule {
  char letter;
  int stored_width;  // 0: any from 1 to 254
  ValueCoding coding;
  FieldType type;
  int width;  // 0: the stored width
  bool hidden;
};

constexpr TypeRule kCommonRules[] = {
    {'C', 0, ValueCoding::kCopy, FieldType::kCharacter, 0, false},
    {'N', 0, ValueCoding::kCopy, FieldType::kNumeric, 0, false},
    {'F', 0, ValueCoding::kCopy, FieldType::kFloat, 0, false},
    {'L', 1, ValueCoding::kCopy, FieldType::kLogical, 0, false},
    {'D', 8, ValueCoding::kCopy, FieldType::kDate, 0, false},
};
constexpr TypeRule kFoxProRules[] = {
    {'M', 10, ValueCoding::kCopy, FieldType::kMemo, 0, false},
    {'G', 10, ValueCoding::kCopy, FieldType::kMemo, 0, true},
    {'P', 10, ValueCoding::kCopy, FieldType::kMemo, 0, true},
};
constexpr TypeRule kVisualFoxProRules[] = {
    {'I', 4, ValueCoding::kIntegerLe, FieldType::kNumeric, 11, false},
    {'Y', 8, ValueCoding::kCurrency, FieldType::kNumeric, 21, false},
    {'B', 8, ValueCoding::kDoubleLe, FieldType::kNumeric, 24, false},
    {'T', 8, ValueCoding::kDateTime, FieldType::kDate, 8, false},
    {'M', 4, ValueCoding::kMemoBinary, FieldType::kMemo, 10, false},
    {'G', 4, ValueCoding::kCopy, FieldType::kMemo, 0, true},
    {'P', 4, ValueCoding::kCopy, FieldType::kMemo, 0, true},
    {'W', 4, ValueCoding::kCopy, FieldType::kMemo, 0, true},
    {'V', 0, ValueCoding::kVariable, FieldType::kCharacter, 0, false},
    {'Q', 0, ValueCoding::kVariable, FieldType::kCharacter, 0, false},
    {'0', 0, ValueCoding::kCopy, FieldType::kCharacter, 0, true},
};
constexpr TypeRule kDbase7Rules[] = {
    {'M', 10, ValueCoding::kCopy, FieldType::kMemo, 0, false},
    {'B', 10, ValueCoding::kCopy, FieldType::kMemo, 0, true},
    {'G', 10, ValueCoding::kCopy, FieldType::kMemo, 0, true},
    {'I', 4, ValueCoding::kIntegerFlipped, FieldType::kNumeric, 11, false},
    {'+', 4, ValueCoding::kIntegerFlipped, FieldType::kNumeric, 11, false},
    {'O', 8, ValueCoding::kDoubleFlipped, FieldType::kNumeric, 24, false},
    {'@', 8, ValueCoding::kTimestamp, FieldType::kDate, 8, false},
};

template <size_t N>
const TypeRule* FindRule(const TypeRule (&rules)[N], char letter) {
  for (const TypeRule& rule : rules) {
    if (rule.letter == letter) return &rule;
  }
  return nullptr;
}

const TypeRule* RuleFor(XbaseDialect dialect, char letter) {
  if (const TypeRule* rule = FindRule(kCommonRules, letter)) return rule;
  switch (dialect) {
    case XbaseDialect::kFoxPro:
      return FindRule(kFoxProRules, letter);
    case XbaseDialect::kVisualFoxPro:
      return FindRule(kVisualFoxProRules, letter);
    case XbaseDialect::kDbase7:
      return FindRule(kDbase7Rules, letter);
    default:
      return nullptr;
  }
}

bool WidthAllowed(const TypeRule& rule, const StoredField& f) {
  if (rule.stored_width != 0) return f.width == rule.stored_width;
  if (rule.type == FieldType::kNumeric || rule.type == FieldType::kFloat) {
    return f.width >= 1 && f.width <= 32;
  }
  return f.width >= 1;
}

std::string TablePhrase(XbaseDialect dialect) {
  return std::string("a ") + DialectName(dialect) + " table";
}

// The descriptors from `first` on, `size` bytes each, up to the terminator; false (with
// *problem) when the header ends before it.
bool ReadDescriptors(std::string_view bytes, size_t header_length, size_t first, size_t size,
                     size_t name_size, size_t type_at, size_t width_at,
                     std::vector<StoredField>* out, std::string* problem) {
  size_t pos = first;
  for (; pos < header_length && bytes[pos] != kDbfTerminator; pos += size) {
    if (pos + size > header_length) break;
    if (out->size() >= static_cast<size_t>(kMaxFields)) {
      *problem = "too many fields";
      return false;
    }
    const char* d = bytes.data() + pos;
    StoredField f;
    f.name.assign(d, strnlen(d, name_size));
    bool printable = !f.name.empty();
    for (char c : f.name) printable = printable && static_cast<unsigned char>(c) > 0x20;
    if (!printable) {
      *problem = "bad field name in descriptor " + std::to_string(out->size() + 1);
      return false;
    }
    f.type = d[type_at];
    f.width = static_cast<unsigned char>(d[width_at]);
    f.decimals = static_cast<unsigned char>(d[width_at + 1]);
    f.flags = name_size == 11 ? static_cast<uint8_t>(d[18]) : 0;
    out->push_back(std::move(f));
  }
  if (pos >= header_length || bytes[pos] != kDbfTerminator) {
    *problem = "header length too small for its fields";
    return false;
  }
  if (out->empty()) {
    *problem = "table has no fields";
    return false;
  }
  return true;
}

}  // namespace

const char* DialectName(XbaseDialect dialect) {
  switch (dialect) {
    case XbaseDialect::kDbase4:
      return "dBASE IV";
    case XbaseDialect::kFoxPro:
      return "FoxPro";
    case XbaseDialect::kVisualFoxPro:
      return "Visual FoxPro";
    case XbaseDialect::kDbase7:
      return "dBASE 7";
    case XbaseDialect::kNone:
      break;
  }
  return "dBASE";
}

bool DialectFeatureRefused(std::string_view bytes, std::string* problem) {
  if (bytes.size() < static_cast<size_t>(kDbfPrefixSize)) return false;
  const XbaseDialect dialect = DialectOfVersion(static_cast<uint8_t>(bytes[0]));
  if (dialect == XbaseDialect::kNone || bytes[kEncryptionFlagOffset] == 0) return false;
  *problem = TablePhrase(dialect) + " with encrypted data";
  return true;
}

DialectStatus ParseDialectHeader(std::string_view bytes, DbfHeader* header, DialectLayout* layout,
                                 std::string* problem) {
  *header = DbfHeader();
  *layout = DialectLayout();
  if (bytes.size() < static_cast<size_t>(kDbfPrefixSize)) return DialectStatus::kNotForeign;
  const uint8_t version = static_cast<uint8_t>(bytes[0]);
  const XbaseDialect dialect = DialectOfVersion(version);
  if (dialect == XbaseDialect::kNone || dialect == XbaseDialect::kDbase4) {
    return DialectStatus::kNotForeign;
  }
  if (DialectFeatureRefused(bytes, problem)) return DialectStatus::kRefused;
  header->version = version;
  header->year = 1900 + static_cast<unsigned char>(bytes[1]);
  header->month = static_cast<unsigned char>(bytes[2]);
  header->day = static_cast<unsigned char>(bytes[3]);
  header->record_count = ReadLe32(bytes.data() + 4);
  header->header_length = ReadLe16(bytes.data() + 8);
  header->record_length = ReadLe16(bytes.data() + 10);
  const size_t header_length = header->header_length;
  if (bytes.size() < header_length) {
    *problem = "file shorter than its header";
    return DialectStatus::kMalformed;
  }
  std::vector<StoredField> stored;
  const bool read =
      dialect == XbaseDialect::kDbase7
          ? ReadDescriptors(bytes, header_length, kDbase7PrefixSize, kDbase7DescriptorSize,
                            kDbase7NameSize, 32, 33, &stored, problem)
          : ReadDescriptors(bytes, header_length, kDbfPrefixSize, kDbfDescriptorSize, 11, 11, 16,
                            &stored, problem);
  if (!read) return DialectStatus::kMalformed;

  layout->dialect = dialect;
  layout->memo_kind = dialect == XbaseDialect::kDbase7 ? MemoKind::kDbase4 : MemoKind::kFoxPro;
  layout->memo_extension = dialect == XbaseDialect::kDbase7 ? ".DBT" : ".FPT";
  int stored_offset = 1;
  int offset = 1;
  int bit = 0;
  for (const StoredField& f : stored) {
    const TypeRule* rule = RuleFor(dialect, f.type);
    if (rule == nullptr) {
      const std::string letter =
          static_cast<unsigned char>(f.type) > 0x20 ? std::string(1, f.type) : "?";
      *problem = TablePhrase(dialect) + " with field " + f.name + " of type " + letter;
      *layout = DialectLayout();
      return DialectStatus::kRefused;
    }
    if (!WidthAllowed(*rule, f)) {
      *problem = "bad width of field " + f.name;
      *layout = DialectLayout();
      return DialectStatus::kMalformed;
    }
    DialectField field;
    field.coding = rule->coding;
    field.stored_offset = stored_offset;
    field.stored_width = f.width;
    if (dialect == XbaseDialect::kVisualFoxPro) {
      if (rule->coding == ValueCoding::kVariable) field.length_bit = bit++;
      if ((f.flags & kVfpNullable) != 0) field.null_bit = bit++;
    }
    stored_offset += f.width;
    if (f.type == '0' && dialect == XbaseDialect::kVisualFoxPro) {
      layout->null_flags_offset = field.stored_offset;
      layout->null_flags_width = f.width;
      continue;
    }
    const bool system_field =
        dialect == XbaseDialect::kVisualFoxPro && (f.flags & kVfpSystemField) != 0;
    if (rule->hidden || system_field) continue;
    FieldDescriptor d;
    d.name = f.name;
    d.type = rule->type;
    d.width = rule->width != 0 ? rule->width : f.width;
    const bool numeric = d.type == FieldType::kNumeric || d.type == FieldType::kFloat;
    d.decimals = numeric && f.decimals < d.width - 1 ? f.decimals : 0;
    if (rule->coding == ValueCoding::kCurrency) d.decimals = 4;
    field.offset = offset;
    field.width = d.width;
    field.decimals = d.decimals;
    offset += d.width;
    header->fields.push_back(std::move(d));
    layout->fields.push_back(field);
  }
  if (stored_offset != header->record_length) {
    *problem = "record length does not match the fields";
    *layout = DialectLayout();
    return DialectStatus::kMalformed;
  }
  if (header->fields.empty()) {
    *problem = TablePhrase(dialect) + " with no field that can be read";
    *layout = DialectLayout();
    return DialectStatus::kRefused;
  }
  layout->stored_length = stored_offset;
  layout->translated_length = offset;
  return DialectStatus::kRead;
}

ErrorRecord DialectRefusal(const std::string& path, const std::string& phrase,
                           bool opened_for_writing) {
  ErrorRecord record;
  record.gen_code = kEgUnsupported;
  record.sub_system = kRefusalSubsystem;
  record.description =
      path + " is " + phrase +
      (opened_for_writing ? ", which is read only as a source" : ", which cannot be imported");
  return record;
}

bool IsDialectRefusal(const ErrorRecord& error) {
  return error.gen_code == kEgUnsupported && error.sub_system == kRefusalSubsystem;
}

}  // namespace rostelle
