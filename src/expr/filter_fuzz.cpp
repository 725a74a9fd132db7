// Fuzz target: any bytes as a condition text, compiled for an Address Book record and, when it
// compiles, evaluated on a fixed record with memo text. The first byte picks the date format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/expr_test_records.h"
#include "expr/filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rostelle;
  static const RecordFormat format(expr::testing::AddressBookFields());
  static const std::string record = expr::testing::RecordBuilder(format)
                                        .Set("LAST", "Smith")
                                        .Set("COMPANY", "\"Acme\" Ltd")
                                        .Set("LIST1", "T")
                                        .Set("DATE", "19930102")
                                        .Set("MEMO", "1")
                                        .bytes();
  if (size == 0) return 0;
  const DateFormat date_format = DateFormatFromCode(data[0] % 4 + 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  expr::CompileResult result = expr::Compile(text, format, date_format, 2026);
  if (!result.ok()) {
    if (result.error.offset < 0 || static_cast<std::size_t>(result.error.offset) > text.size()) {
      __builtin_trap();
    }
    return 0;
  }
  const expr::MemoReader memo = [](int, std::string_view) {
    return std::string_view("Met at the fair\r\nsecond line");
  };
  result.filter->Matches(record, memo);
  result.filter->Matches(record.substr(0, 10), memo);
  return 0;
}
