// Parsing and encoding of the table header.
#include "tables/dbf_header.h"

#include <cstring>
#include <ctime>

namespace rostelle {
namespace {

// Turns the bytes at the start of a table file into a DbfHeader, and a field list into such bytes.
// Reading takes two steps: DeclaredHeaderLength tells the caller how many bytes to fetch, then
// ParseDbfHeader checks them all. For a new table, ValidateFields has to pass before
// EncodeDbfHeader runs, because the encoder narrows widths and lengths without checking them.
// Parsing accepts more than creation does, such as wider numeric fields.
bool KnownVersion(uint8_t version) {
  switch (version) {
    case kVersionDbase3:
    case kVersionDbase3Memo:
    case kVersionDbase4Memo:
    case 0x30:  // later formats without memo fields: same descriptors, longer header
    case 0x31:
      return true;
    default:
      return false;
  }
}

// Letters are matched in upper case only. When *ok comes back false, the returned type is a mere
// filler and must not be used.
FieldType TypeFromLetter(char letter, bool* ok) {
  *ok = true;
  switch (letter) {
    case 'C': return FieldType::kCharacter;
    case 'N': return FieldType::kNumeric;
    case 'F': return FieldType::kFloat;
    case 'L': return FieldType::kLogical;
    case 'D': return FieldType::kDate;
    case 'M': return FieldType::kMemo;
    default: *ok = false; return FieldType::kCharacter;
  }
}

// Widths every reader agrees on; N, F and C vary.
bool WidthFits(const FieldDescriptor& f) {
  switch (f.type) {
    case FieldType::kLogical: return f.width == 1;
    case FieldType::kDate: return f.width == 8;
    case FieldType::kMemo: return f.width == 10;
    case FieldType::kNumeric:
    // Decimals must stay below the width: width 5 allows 4 decimals but not 5. ValidateFields sets
    // tighter limits for new tables.
    case FieldType::kFloat: return f.width >= 1 && f.width <= 32 && f.decimals < f.width;
    case FieldType::kCharacter: return f.width >= 1;
  }
  return false;
}

void TodayParts(int* year, int* month, int* day) {
  std::time_t now = std::time(nullptr);
  std::tm parts;
  localtime_r(&now, &parts);
  *year = parts.tm_year;  // years since 1900, as the header keeps them
  *month = parts.tm_mon + 1;
  *day = parts.tm_mday;
}

}  // namespace

// A plain dBASE III version byte with a memo field still counts as a dBASE III memo table, so the
// fields must be parsed before this is asked.
MemoKind DbfHeader::memo_kind() const {
  if (version == kVersionDbase4Memo) return MemoKind::kDbase4;
  if (version == kVersionDbase3Memo || (version == kVersionDbase3 && has_memo_field())) {
    return MemoKind::kDbase3;
  }
  return MemoKind::kNone;
}

bool DbfHeader::has_memo_field() const {
  for (const FieldDescriptor& f : fields) {
    if (f.type == FieldType::kMemo) return true;
  }
  return false;
}

// Gives 0 for a prefix that is too short, which the caller can pass on to ParseDbfHeader to be
// refused there.
int DeclaredHeaderLength(std::string_view prefix) {
  if (prefix.size() < static_cast<size_t>(kDbfPrefixSize)) return 0;
  return ReadLe16(prefix.data() + 8);
}

// *header is cleared first and filled along the way, so after a false return it may be partly
// filled and should not be used.
bool ParseDbfHeader(std::string_view bytes, DbfHeader* header, std::string* problem) {
  *header = DbfHeader();
  if (bytes.size() < static_cast<size_t>(kDbfPrefixSize)) {
    *problem = "file too short for a table header";
    return false;
  }
  header->version = static_cast<uint8_t>(bytes[0]);
  if (!KnownVersion(header->version)) {
    *problem = "not a dBASE table (version byte " + std::to_string(header->version) + ")";
    return false;
  }
  // The byte counts years from 1900 and is read as unsigned: 126 gives 2026.
  header->year = 1900 + static_cast<unsigned char>(bytes[1]);
  header->month = static_cast<unsigned char>(bytes[2]);
  header->day = static_cast<unsigned char>(bytes[3]);
  header->record_count = ReadLe32(bytes.data() + 4);
  header->header_length = ReadLe16(bytes.data() + 8);
  header->record_length = ReadLe16(bytes.data() + 10);
  const size_t header_length = header->header_length;
  // The least a table can have is the prefix, one descriptor and the terminator byte.
  if (header_length < static_cast<size_t>(kDbfPrefixSize + kDbfDescriptorSize + 1)) {
    *problem = "header length too small";
    return false;
  }
  // The descriptor loop indexes up to header_length, so this check has to come before it.
  if (bytes.size() < header_length) {
    *problem = "file shorter than its header";
    return false;
  }
  // Starts at 1 for the deletion flag byte that precedes the fields in each record.
  int record_length = 1;
  // Ends at the terminator, or where no whole descriptor fits any more.
  for (size_t pos = kDbfPrefixSize; pos + kDbfDescriptorSize <= header_length &&
                                    bytes[pos] != kDbfTerminator;
       pos += kDbfDescriptorSize) {
    const char* d = bytes.data() + pos;
    if (header->fields.size() >= static_cast<size_t>(kMaxFields)) {
      *problem = "too many fields";
      return false;
    }
    FieldDescriptor f;
    // The name slot is 11 bytes and may lack a closing zero, so the search is bounded.
    size_t name_length = strnlen(d, 11);
    f.name.assign(d, name_length);
    bool printable = !f.name.empty();
    // The unsigned cast lets bytes above 127 through; blanks and control characters are refused.
    for (char c : f.name) printable = printable && static_cast<unsigned char>(c) > 0x20;
    if (!printable) {
      *problem = "bad field name in descriptor " + std::to_string(header->fields.size() + 1);
      return false;
    }
    bool known = false;
    f.type = TypeFromLetter(d[11], &known);
    if (!known) {
      *problem = "unsupported field type in field " + f.name;
      return false;
    }
    f.width = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    // The decimals byte has no meaning for other types, so whatever a file holds there is dropped.
    if (f.type != FieldType::kNumeric && f.type != FieldType::kFloat) f.decimals = 0;
    if (!WidthFits(f)) {
      *problem = "bad width of field " + f.name;
      return false;
    }
    if (f.type == FieldType::kMemo && (header->version == 0x30 || header->version == 0x31)) {
      *problem = "unsupported memo format";
      return false;
    }
    record_length += f.width;
    header->fields.push_back(std::move(f));
  }
  if (header->fields.empty()) {
    *problem = "table has no fields";
    return false;
  }
  // Record offsets are computed from the header's length and values from the widths, so the two
  // must agree. Fields of 10 and 5 bytes need a record length of 16.
  if (record_length != header->record_length) {
    *problem = "record length does not match the fields";
    return false;
  }
  // Equality fails too, as the terminator needs a byte after the descriptors: with 32-byte prefix
  // and descriptors, two fields end at 96 and the length must be at least 97.
  if (kDbfPrefixSize + kDbfDescriptorSize * header->fields.size() >= header_length) {
    *problem = "header length too small for its fields";
    return false;
  }
  return true;
}

// The rules for creating a table; an existing file is held only to the looser ones in
// ParseDbfHeader.
bool ValidateFields(const FieldList& fields, std::string* problem) {
  if (fields.empty() || fields.size() > static_cast<size_t>(kMaxFields)) {
    *problem = "a table needs 1 to 255 fields";
    return false;
  }
  int record_length = 1;
  RecordFormat seen;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDescriptor& f = fields[i];
    bool name_ok = !f.name.empty() && f.name.size() <= 10;
    for (size_t k = 0; k < f.name.size() && name_ok; ++k) {
      char c = f.name[k];
      bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      // The first character must be a letter; digits and underscores are allowed after it.
      name_ok = letter || (k > 0 && ((c >= '0' && c <= '9') || c == '_'));
    }
    if (!name_ok) {
      *problem = "bad field name \"" + f.name + "\"";
      return false;
    }
    // Looks the name up among the fields before this one only, so the later of two equal names is
    // reported.
    if (RecordFormat(FieldList(fields.begin(), fields.begin() + i)).Position(f.name) != 0) {
      *problem = "duplicate field name " + f.name;
      return false;
    }
    bool numeric = f.type == FieldType::kNumeric || f.type == FieldType::kFloat;
    // Decimals must leave two places, for the point and a digit before it: width 8 takes 6
    // decimals, not 7. The width also has to fit the descriptor's single byte.
    bool width_ok = WidthFits(f) && f.width <= 254 && (numeric || f.decimals == 0) &&
                    (!numeric || f.width <= 20) &&
                    (f.decimals == 0 || (f.decimals <= 15 && f.decimals <= f.width - 2));
    bool type_ok = f.type == FieldType::kCharacter || numeric ||
                   f.type == FieldType::kLogical || f.type == FieldType::kDate ||
                   f.type == FieldType::kMemo;
    if (!type_ok || !width_ok) {
      *problem = "bad type, width or decimals of field " + f.name;
      return false;
    }
    record_length += f.width;
  }
  if (record_length > 65535) {
    *problem = "record too long";
    return false;
  }
  return true;
}

// Shifting puts the low byte first whatever the machine's byte order: 0x01020304 is written as 04
// 03 02 01.
void AppendLe32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void AppendLe16(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}

// Exactly the seven bytes at offsets 1 to 7 of the header. DbfFile::Append writes them over the
// old ones at offset 1, so another length would damage the header length that follows.
std::string EncodeDateAndCount(uint32_t record_count) {
  int year, month, day;
  TodayParts(&year, &month, &day);
  std::string out;
  out.push_back(static_cast<char>(year & 0xFF));
  out.push_back(static_cast<char>(month));
  out.push_back(static_cast<char>(day));
  AppendLe32(&out, record_count);
  return out;
}

std::string EncodeDbfHeader(const FieldList& fields, uint32_t record_count) {
  bool memo = false;
  int record_length = 1;
  for (const FieldDescriptor& f : fields) {
    memo = memo || f.type == FieldType::kMemo;
    record_length += f.width;
  }
  std::string out;
  out.reserve(kDbfPrefixSize + kDbfDescriptorSize * fields.size() + 1);
  // New memo tables are marked as dBASE III, so memo_kind gives kDbase3 for them when read back.
  out.push_back(static_cast<char>(memo ? kVersionDbase3Memo : kVersionDbase3));
  out += EncodeDateAndCount(record_count);
  AppendLe16(&out, static_cast<uint16_t>(kDbfPrefixSize + kDbfDescriptorSize * fields.size() + 1));
  AppendLe16(&out, static_cast<uint16_t>(record_length));
  // Twelve bytes are out by now; 17 zeros put the language byte at offset 29, and two more zeros
  // complete the 32.
  out.append(17, '\0');
  out.push_back(static_cast<char>(kLanguageDriver437));
  out.append(2, '\0');
  for (const FieldDescriptor& f : fields) {
    std::string d(kDbfDescriptorSize, '\0');
    // At most 10 bytes are copied, so the eleventh stays zero and closes the name.
    std::memcpy(d.data(), f.name.data(), f.name.size() < 10 ? f.name.size() : 10);
    // Only ASCII letters are raised, and in the file's copy alone; the caller's list keeps its
    // spelling.
    for (size_t i = 0; i < 10 && i < f.name.size(); ++i) {
      if (d[i] >= 'a' && d[i] <= 'z') d[i] = static_cast<char>(d[i] - 'a' + 'A');
    }
    d[11] = static_cast<char>(f.type);
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    out += d;
  }
  out.push_back(kDbfTerminator);
  return out;
}

}  // namespace rostelle
