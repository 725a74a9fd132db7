// Feeds arbitrary bytes to both text readers and the import measurements. The first byte picks
// a layout; every record handed out must have the layout's length and a live flag.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_measure.h"
#include "formats/text_reader.h"

namespace {

using rostelle::FieldType;

const rostelle::RecordFormat& Layout(uint8_t pick) {
  static const rostelle::RecordFormat kLayouts[] = {
      rostelle::RecordFormat({{"A", FieldType::kCharacter, 5, 0},
                              {"N", FieldType::kNumeric, 7, 2},
                              {"M", FieldType::kMemo, 10, 0},
                              {"D", FieldType::kDate, 8, 0},
                              {"L", FieldType::kLogical, 1, 0},
                              {"F", FieldType::kFloat, 4, 3}}),
      rostelle::RecordFormat(
          {{"FIELD1", FieldType::kCharacter, 35, 0}, {"FIELD2", FieldType::kCharacter, 1, 0}}),
      rostelle::RecordFormat(rostelle::FieldList{}),
  };
  return kLayouts[pick % 3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const rostelle::RecordFormat& format = Layout(data[0]);
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto check = [&](std::string_view record) {
    if (record.size() != static_cast<size_t>(format.record_length()) || record[0] != ' ') {
      std::abort();
    }
    return true;
  };
  const rostelle::DelimitedSyntax syntax{static_cast<char>(data[0] & 0x80 ? '\'' : '"'),
                                         static_cast<char>(data[0] & 0x40 ? ';' : ',')};
  rostelle::ReadDelimitedText(text, format, check, syntax);
  rostelle::ReadFixedLengthText(text, format, check);
  // As text from other programs is read: a mark skipped, a heading left out, line breaks kept,
  // every value doubled by a conversion before the cut.
  rostelle::TextReadOptions options;
  options.syntax = syntax;
  options.skip_bytes = data[0] & 3;
  options.skip_records = (data[0] >> 2) & 1;
  options.keep_line_breaks = true;
  options.convert = [](int, std::string_view raw, std::string* out) {
    out->assign(raw);
    out->append(raw);
  };
  std::vector<int64_t> lines;
  options.record_lines = &lines;
  for (auto kind : {rostelle::TextKind::kDelimited, rostelle::TextKind::kFixedLength}) {
    lines.clear();
    const int64_t n = rostelle::ReadText(text, kind, format, check, options);
    if (static_cast<size_t>(n) != lines.size()) std::abort();
  }
  rostelle::GuessSeparator(text);
  rostelle::GuessDelimitedLayout(text);
  rostelle::CountLines(text);
  rostelle::FixedLengthSampleLines(text);
  return 0;
}
