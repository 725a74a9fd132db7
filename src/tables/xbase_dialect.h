// The tables of the other xBase programs, read as sources only: FoxPro 2, Visual FoxPro and
// dBASE 7 headers, and each of their records translated into the dBASE III form the table layer
// reads (dbf_header.h), so that everything above DbfFile sees C, N, F, L, D and M fields.
//
// The fixed part is dBASE III's (dbf_header.h); offset 15 is the dBASE IV encryption flag
// (non-zero: encrypted), offset 29 the code-page mark. Then, by version byte:
//   0xF5, 0xFB  FoxPro 2.x, FoxBASE: 32-byte descriptors as dBASE III; types C N F L D, M G P
//               (ten digits: a block of the .FPT memo file).
//   0x30, 0x31, 0x32  Visual FoxPro: 32-byte descriptors (offset 18: flags 0x01 system field,
//               0x02 may be null), the terminator, then 263 bytes of backlink (the header length
//               covers it). Types C N F L D; I (4 bytes, little-endian signed); Y currency (8
//               bytes, little-endian signed, in ten-thousandths); T date-time (4 bytes Julian day
//               number, 4 bytes milliseconds, both little-endian; day 0 empty); B double (8 bytes
//               IEEE, little-endian); M G P W (4 bytes, little-endian .FPT block number); V Q
//               (varchar, varbinary: the bytes, or, when its length bit is set, the length in the
//               last byte); 0 the null flags (_NullFlags, a system field). Bits of the null flags,
//               from bit 0 of its first byte, go to the fields in order: a V or Q field takes one
//               length bit, then a field that may be null takes one null bit.
//   0x04, 0x8C  dBASE 7: the fixed part, 32 bytes of language-driver name, 4 reserved, then
//               48-byte descriptors (0 name, 32 bytes NUL padded; 32 type; 33 width; 34
//               decimals; the rest reserved or autoincrement state). Types C N F L D, M B G (ten
//               digits: a block of the dBASE IV-style .DBT, memo_file.h); I and + (4 bytes,
//               big-endian, the sign bit inverted); O double (8 bytes, big-endian, the sign bit
//               inverted when it was clear, every bit inverted when it was set); @ timestamp (8
//               bytes coded as O: milliseconds since 0001-01-01 00:00, day 0 being Julian day
//               1721426; zero empty).
// .FPT memo file: offset 0 next free block (4 bytes, big-endian), offset 6 block size (2 bytes,
//   big-endian); a memo block starts with its type (4 bytes) and its length (4 bytes, both
//   big-endian), then that many bytes of text.
// Translated: I and + are N(11), Y N(21,4), B and O N(24) with their decimals, T and @ D, V and Q
// C of their width, memo pointers M(10). G, P, W, dBASE 7's B and G, the null flags and other
// system fields are left out. A field whose null bit is set reads as blank.
#ifndef ROSTELLE_TABLES_XBASE_DIALECT_H_
#define ROSTELLE_TABLES_XBASE_DIALECT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/dbf_header.h"
#include "tables/error.h"

namespace rostelle {

enum class XbaseDialect { kNone, kDbase4, kFoxPro, kVisualFoxPro, kDbase7 };

// "FoxPro", "Visual FoxPro", "dBASE IV", "dBASE 7".
const char* DialectName(XbaseDialect dialect);

// How one stored field becomes a field of the translated record.
enum class ValueCoding : uint8_t {
  kCopy,            // the bytes as they are (C N F L D, ten-digit memo pointers)
  kIntegerLe,       // I of Visual FoxPro
  kIntegerFlipped,  // I and + of dBASE 7
  kCurrency,        // Y
  kDoubleLe,        // B of Visual FoxPro
  kDoubleFlipped,   // O of dBASE 7
  kDateTime,        // T
  kTimestamp,       // @ of dBASE 7
  kMemoBinary,      // M of Visual FoxPro
  kVariable,        // V and Q
};

struct DialectField {
  ValueCoding coding = ValueCoding::kCopy;
  int stored_offset = 0;  // in the stored record (the deleted flag is offset 0)
  int stored_width = 0;
  int offset = 0;  // in the translated record
  int width = 0;
  int decimals = 0;
  int null_bit = -1;    // bit of the null flags set when the value is null; -1 none
  int length_bit = -1;  // V, Q: bit set when the last byte holds the length; -1 none
};

// How the records of a foreign table are translated; inactive for the tables DbfFile reads as
// they are.
struct DialectLayout {
  XbaseDialect dialect = XbaseDialect::kNone;
  MemoKind memo_kind = MemoKind::kNone;
  const char* memo_extension = ".DBT";
  int null_flags_offset = 0;  // 0: no null flags
  int null_flags_width = 0;
  int stored_length = 0;
  int translated_length = 0;
  std::vector<DialectField> fields;

  bool active() const { return dialect != XbaseDialect::kNone; }
  // Translates one stored record (stored_length bytes) into `out` (translated_length bytes).
  void Translate(const char* stored, char* out) const;
};

enum class DialectStatus {
  kNotForeign,  // none of these dialects: the caller keeps its own verdict
  kMalformed,   // one of them, but its header does not hold together (*problem says why)
  kRefused,     // one of them, with a feature that is not read (*problem names it)
  kRead,        // *header (translated fields, stored lengths) and *layout filled
};

// Reads the header of a foreign table from its first bytes (the whole header, as for
// ParseDbfHeader). For kRefused, *problem is a phrase such as "a Visual FoxPro table with
// encrypted data"; for kMalformed a corruption as ParseDbfHeader gives it.
DialectStatus ParseDialectHeader(std::string_view bytes, DbfHeader* header, DialectLayout* layout,
                                 std::string* problem);

// The dialects DbfFile reads as they are (dBASE IV) can still carry a feature that is not read:
// true with the phrase in *problem.
bool DialectFeatureRefused(std::string_view bytes, std::string* problem);

// The error of a table refused by its dialect: "<path> is <phrase>, which cannot be imported",
// or "... which is read only as a source" for `opened_for_writing`.
ErrorRecord DialectRefusal(const std::string& path, const std::string& phrase,
                           bool opened_for_writing);
// Whether an open failed with a DialectRefusal (its description is then the whole message).
bool IsDialectRefusal(const ErrorRecord& error);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_XBASE_DIALECT_H_
