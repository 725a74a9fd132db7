// Translating one stored record of a foreign table into the dBASE III form: binary numbers to
// right-aligned digits, date-times to their dates, binary memo pointers to ten digits.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "tables/date.h"
#include "tables/xbase_dialect.h"

namespace rostelle {
namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;
constexpr int64_t kJulianDayOfYearOne = 1721426;  // 0001-01-01 of the Gregorian calendar

uint64_t ReadBe(const unsigned char* p, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | p[i];
  return value;
}

uint64_t ReadLe(const unsigned char* p, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

double DoubleOfBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// dBASE 7 keeps numbers so that their bytes sort as the numbers do: the sign bit inverted for
// positive values, every bit inverted for negative ones.
double FlippedDouble(const unsigned char* p) {
  uint64_t bits = ReadBe(p, 8);
  bits = (bits & (uint64_t{1} << 63)) != 0 ? bits ^ (uint64_t{1} << 63) : ~bits;
  return DoubleOfBits(bits);
}

// Writes `text` right-aligned into the `width` bytes at `out` (blanks when it does not fit).
void PutRight(std::string_view text, char* out, int width) {
  std::memset(out, ' ', static_cast<size_t>(width));
  if (text.size() > static_cast<size_t>(width)) return;
  std::memcpy(out + width - text.size(), text.data(), text.size());
}

void PutInteger(int64_t value, char* out, int width) {
  char text[24];
  const auto made = std::to_chars(text, text + sizeof text, value);
  PutRight(std::string_view(text, static_cast<size_t>(made.ptr - text)), out, width);
}

// Ten-thousandths as a number with four decimals.
void PutCurrency(int64_t value, char* out, int width) {
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char text[32];
  char* at = text;
  if (value < 0) *at++ = '-';
  at = std::to_chars(at, text + sizeof text, magnitude / 10000).ptr;
  *at++ = '.';
  uint64_t fraction = magnitude % 10000;
  for (int i = 3; i >= 0; --i, fraction /= 10) at[i] = static_cast<char>('0' + fraction % 10);
  PutRight(std::string_view(text, static_cast<size_t>(at + 4 - text)), out, width);
}

// The shortest text that reads back as `value`: plain digits where they fit, else exponent form.
void PutDouble(double value, char* out, int width) {
  if (!std::isfinite(value)) {
    std::memset(out, ' ', static_cast<size_t>(width));
    return;
  }
  char text[64];
  auto made = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (made.ec != std::errc() || made.ptr - text > width) {
    made = std::to_chars(text, text + sizeof text, value);
  }
  PutRight(made.ec == std::errc() ? std::string_view(text, made.ptr - text) : std::string_view(),
           out, width);
}

// A Julian day number as "YYYYMMDD"; blanks for day 0 and days outside years 1 to 9999.
void PutJulianDay(int64_t jdn, char* out) {
  if (jdn <= 0 || jdn < kJulianDayOfYearOne || jdn > 5373484) {
    std::memset(out, ' ', 8);
    return;
  }
  // Fliegel and Van Flandern's conversion to the Gregorian calendar.
  int64_t l = jdn + 68569;
  const int64_t n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  const int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const int64_t j = 80 * l / 2447;
  const int day = static_cast<int>(l - 2447 * j / 80);
  l = j / 11;
  const int month = static_cast<int>(j + 2 - 12 * l);
  const int year = static_cast<int>(100 * (n - 49) + i + l);
  const std::string stored = DateToStored(Date{year, month, day});
  std::memcpy(out, stored.data(), 8);
}

bool BitSet(const char* flags, int width, int bit) {
  if (bit < 0 || bit / 8 >= width) return false;
  return (static_cast<unsigned char>(flags[bit / 8]) >> (bit % 8)) & 1;
}

}  // namespace

void DialectLayout::Translate(const char* stored, char* out) const {
  out[0] = stored[0];
  const char* flags = null_flags_width > 0 ? stored + null_flags_offset : nullptr;
  for (const DialectField& f : fields) {
    const auto* in = reinterpret_cast<const unsigned char*>(stored + f.stored_offset);
    char* to = out + f.offset;
    if (flags != nullptr && BitSet(flags, null_flags_width, f.null_bit)) {
      std::memset(to, ' ', static_cast<size_t>(f.width));
      continue;
    }
    switch (f.coding) {
      case ValueCoding::kCopy:
        std::memcpy(to, in, static_cast<size_t>(f.width));
        break;
      case ValueCoding::kIntegerLe:
        PutInteger(static_cast<int32_t>(ReadLe(in, 4)), to, f.width);
        break;
      case ValueCoding::kIntegerFlipped:
        PutInteger(static_cast<int32_t>(ReadBe(in, 4) ^ 0x80000000u), to, f.width);
        break;
      case ValueCoding::kCurrency:
        PutCurrency(static_cast<int64_t>(ReadLe(in, 8)), to, f.width);
        break;
      case ValueCoding::kDoubleLe:
        PutDouble(DoubleOfBits(ReadLe(in, 8)), to, f.width);
        break;
      case ValueCoding::kDoubleFlipped:
        PutDouble(FlippedDouble(in), to, f.width);
        break;
      case ValueCoding::kDateTime:
        PutJulianDay(static_cast<int32_t>(ReadLe(in, 4)), to);
        break;
      case ValueCoding::kTimestamp: {
        const double ms = FlippedDouble(in);
        const bool usable = std::isfinite(ms) && ms > 0 && ms < 1e15;
        PutJulianDay(usable ? static_cast<int64_t>(std::floor(ms / kMillisecondsPerDay)) +
                                  kJulianDayOfYearOne
                            : 0,
                     to);
        break;
      }
      case ValueCoding::kMemoBinary: {
        const uint32_t block = static_cast<uint32_t>(ReadLe(in, 4));
        if (block == 0) {
          std::memset(to, ' ', static_cast<size_t>(f.width));
        } else {
          PutInteger(block, to, f.width);
        }
        break;
      }
      case ValueCoding::kVariable: {
        size_t length = static_cast<size_t>(f.stored_width);
        if (flags != nullptr && BitSet(flags, null_flags_width, f.length_bit)) {
          length = std::min<size_t>(in[f.stored_width - 1], length - 1);
        }
        std::memset(to, ' ', static_cast<size_t>(f.width));
        std::memcpy(to, in, length);
        break;
      }
    }
  }
}

}  // namespace rostelle
