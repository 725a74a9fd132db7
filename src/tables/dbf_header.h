// The dBASE table file header: parsing what other programs write and encoding what we write.
// Pure functions over bytes; dbf_file.h does the file access.
//
// A table file (.dbf) is a header, the records, and an end-of-file byte:
//   offset 0   1 byte   version: 0x03 dBASE III, 0x83 dBASE III with memo, 0x8B dBASE IV with
//                       memo (read only: also 0x02, 0x04, 0x30, 0x31 without memo fields)
//   offset 1   3 bytes  date of last update: year - 1900, month, day
//   offset 4   4 bytes  record count, little-endian
//   offset 8   2 bytes  header length (the offset of the first record), little-endian
//   offset 10  2 bytes  record length including the deleted flag, little-endian
//   offset 12  17 bytes reserved, zero when we write
//   offset 29  1 byte   language driver: 0x01 (code page 437) when we write
//   offset 30  2 bytes  reserved, zero
//   offset 32  32 bytes per field descriptor:
//       0  11 bytes name, NUL padded (up to 10 characters)
//       11  1 byte  type letter C, N, F, L, D or M
//       12  4 bytes reserved (zero when we write)
//       16  1 byte  width
//       17  1 byte  decimals
//       18 14 bytes reserved (zero when we write)
//   then 0x0D, the terminator. We write the header as exactly 32 + 32n + 1 bytes; readers take
//   the header length field as the start of the records (later formats keep more bytes there).
// Records follow at header length + (n - 1) * record length for record n (1-based): the deleted
// flag (' ' live, '*' deleted) then the fields, no separators (field.h). C text is blank padded,
// N/F right-aligned digits, L one of T/F (read: T t Y y true, else false), D "YYYYMMDD" or eight
// blanks, M ten characters holding the memo block number (blank: no memo). After the last record
// we write 0x1A; readers do not need it.
#ifndef ROSTELLE_TABLES_DBF_HEADER_H_
#define ROSTELLE_TABLES_DBF_HEADER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/field.h"

namespace rostelle {

inline constexpr int kDbfPrefixSize = 32;      // fixed part before the descriptors
inline constexpr int kDbfDescriptorSize = 32;  // one field descriptor
inline constexpr char kDbfTerminator = 0x0D;
inline constexpr char kDbfEndOfFile = 0x1A;
inline constexpr uint8_t kVersionDbase3 = 0x03;
inline constexpr uint8_t kVersionDbase3Memo = 0x83;
inline constexpr uint8_t kVersionDbase4Memo = 0x8B;
inline constexpr uint8_t kLanguageDriver437 = 0x01;
inline constexpr int kMaxFields = 255;

// The memo flavour a table's version byte announces.
enum class MemoKind { kNone, kDbase3, kDbase4, kFoxPro };  // kFoxPro: read only (xbase_dialect.h)

struct DbfHeader {
  uint8_t version = kVersionDbase3;
  int year = 0, month = 0, day = 0;  // last update (full year)
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  FieldList fields;

  MemoKind memo_kind() const;
  bool has_memo_field() const;
};

// Reads the header from the first bytes of a file. `bytes` holds the whole header (or all of a
// shorter file). Returns false and sets *problem for anything that is not a table we can read:
// unknown version, short header, bad descriptor, record length not the sum of the widths.
bool ParseDbfHeader(std::string_view bytes, DbfHeader* header, std::string* problem);

// Header length of a header whose fixed part is `prefix` (at least 32 bytes), 0 when too short.
int DeclaredHeaderLength(std::string_view prefix);

// Checks a field list for creating a table; false and *problem when a name, type, width or the
// total record length is not allowed.
bool ValidateFields(const FieldList& fields, std::string* problem);

// The header we write for `fields` with `record_count` records and today's date (header exactly
// 32 + 32n + 1 bytes).
std::string EncodeDbfHeader(const FieldList& fields, uint32_t record_count);

// The seven bytes at offset 1 (date + record count) written after an append.
std::string EncodeDateAndCount(uint32_t record_count);

inline uint32_t ReadLe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
inline uint16_t ReadLe16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
// The FoxPro memo file keeps its numbers big-endian.
inline uint32_t ReadBe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (static_cast<uint32_t>(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}
inline uint16_t ReadBe16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>((u[0] << 8) | u[1]);
}
void AppendLe32(std::string* out, uint32_t value);
void AppendLe16(std::string* out, uint16_t value);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_DBF_HEADER_H_
