// Test helpers: the files of the other xBase programs built byte by byte from their documented
// layouts (tables/xbase_dialect.h, tables/memo_file.h), for the tests and the fuzz target of the
// readers.
#ifndef ROSTELLE_TABLES_TESTING_XBASE_TABLES_H_
#define ROSTELLE_TABLES_TESTING_XBASE_TABLES_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rostelle::testing {

inline std::string Le(uint64_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

inline std::string Be(uint64_t value, int size) {
  std::string out;
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

inline uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// dBASE 7's coding of I and +: big-endian with the sign bit inverted.
inline std::string Dbase7Long(int32_t value) {
  return Be(static_cast<uint32_t>(value) ^ 0x80000000u, 4);
}
// dBASE 7's coding of O and @: big-endian, the sign bit inverted (positive) or all bits (negative).
inline std::string Dbase7Double(double value) {
  const uint64_t bits = BitsOf(value);
  return Be(value >= 0 ? bits ^ (uint64_t{1} << 63) : ~bits, 8);
}

struct StoredField {
  std::string name;
  char type;
  int width;
  int decimals = 0;
  uint8_t flags = 0;
};

// A table file: the fixed part, the descriptors in the dialect's size, the terminator, and for
// Visual FoxPro the backlink; then the records (each given without its deleted flag, each as long
// as the fields).
inline std::string TableBytes(uint8_t version, const std::vector<StoredField>& fields,
                              const std::vector<std::string>& records, char encrypted = 0) {
  const bool dbase7 = version == 0x04 || version == 0x8C;
  const bool vfp = version >= 0x30 && version <= 0x32;
  std::string descriptors;
  int record_length = 1;
  for (const StoredField& f : fields) {
    std::string d(dbase7 ? 48 : 32, '\0');
    std::memcpy(d.data(), f.name.data(), f.name.size());
    const size_t type_at = dbase7 ? 32 : 11;
    d[type_at] = f.type;
    d[dbase7 ? 33 : 16] = static_cast<char>(f.width);
    d[dbase7 ? 34 : 17] = static_cast<char>(f.decimals);
    if (!dbase7) {
      std::memcpy(d.data() + 12, Le(record_length, 4).data(), 4);
      d[18] = static_cast<char>(f.flags);
    }
    descriptors += d;
    record_length += f.width;
  }
  std::string prefix_tail = dbase7 ? std::string(36, '\0') : std::string();
  const size_t header_length = 32 + prefix_tail.size() + descriptors.size() + 1 + (vfp ? 263 : 0);
  std::string out;
  out.push_back(static_cast<char>(version));
  out += std::string("\x7C\x03\x04", 3);
  out += Le(records.size(), 4);
  out += Le(header_length, 2);
  out += Le(record_length, 2);
  out += std::string(3, '\0');
  out.push_back(encrypted);
  out += std::string(13, '\0');
  out.push_back('\x03');  // code page 1252
  out += std::string(2, '\0');
  out += prefix_tail + descriptors;
  out.push_back('\x0D');
  out.resize(header_length, '\0');
  for (const std::string& r : records) {
    out += " " + r;
  }
  out.push_back('\x1A');
  return out;
}

// A .FPT memo file of `block_size` holding `texts` from block `first` on, one block run each.
inline std::string FptBytes(int block_size, uint32_t first, const std::vector<std::string>& texts) {
  std::string blocks;
  for (const std::string& text : texts) {
    std::string b = Be(1, 4) + Be(text.size(), 4) + text;
    b.resize((b.size() + block_size - 1) / block_size * block_size, '\0');
    blocks += b;
  }
  std::string out =
      Be(first + blocks.size() / block_size, 4) + std::string(2, '\0') + Be(block_size, 2);
  out.resize(static_cast<size_t>(first) * block_size, '\0');
  return out + blocks;
}

// A dBASE IV-style .DBT of `block_size` holding `texts` from block 1 on.
inline std::string Dbase4MemoBytes(int block_size, const std::vector<std::string>& texts) {
  std::string blocks;
  for (const std::string& text : texts) {
    std::string b = std::string("\xFF\xFF\x08\x00", 4) + Le(text.size() + 8, 4) + text;
    b.resize((b.size() + block_size - 1) / block_size * block_size, '\0');
    blocks += b;
  }
  std::string out = Le(1 + blocks.size() / block_size, 4);
  out.resize(20, '\0');
  out += Le(block_size, 2);
  out.resize(static_cast<size_t>(block_size), '\0');
  return out + blocks;
}

inline std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace rostelle::testing

#endif  // ROSTELLE_TABLES_TESTING_XBASE_TABLES_H_
