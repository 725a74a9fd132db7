// One record's printed lines from the print layout.
#include "print/label_lines.h"

#include <algorithm>
#include <cctype>

#include "base/ascii.h"
#include "base/codepage.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

std::string_view TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Sublist n (1 to 3) when `name` is "LIST" + n.
int ListNumber(std::string_view name) {
  if (name.size() != 5 || !EqualsIgnoringCase(name.substr(0, 4), "LIST")) return 0;
  return name[4] >= '1' && name[4] <= '3' ? name[4] - '0' : 0;
}

}  // namespace

void HalveBlanks(std::string* line) {
  std::string& s = *line;
  size_t out = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    s[out++] = s[i];
    if (s[i] == ' ' && i + 1 < s.size() && s[i + 1] == ' ') ++i;
  }
  s.resize(out);
  size_t end = s.find_last_not_of(' ');
  if (end == std::string::npos) {
    s.clear();
    return;
  }
  s.resize(end + 1);
  s.erase(0, s.find_first_not_of(' '));
}

LabelLineComposer::LabelLineComposer(int kind, const PrintLayout& layout,
                                     const RecordFormat& format, const LabelTexts& texts,
                                     LetterCase letter_case)
    : address_book_(kind != kGeneric),
      letter_case_(letter_case),
      date_format_(texts.date_format),
      format_(format) {
  for (int i = 0; i < 3; ++i) list_names_[i] = Utf8ToOem(texts.list_names[i]);
  const std::vector<CombinedField>& combined = CombinedFields();
  for (int n = 0; n < kLayoutLines; ++n) {
    Line& line = lines_[n];
    // The settings file holds typed texts in the user interface's set, as the Layout dialog
    // wrote them; the label data table holds code page 437. A text that is not UTF-8 is
    // taken as written in code page 437 already.
    const std::string& text = layout.texts[n];
    line.text = IsValidUtf8(text) ? Utf8ToOem(text) : text;
    const std::string& name = layout.fields[n];
    if (name.empty()) continue;
    if (int position = format.Position(name); position > 0) {
      line.position = position;
      switch (format.field(position).desc.type) {
        case FieldType::kDate:
          line.source = Source::kDate;
          break;
        case FieldType::kMemo:
          line.source = Source::kMemo;
          break;
        case FieldType::kLogical:
          line.source = address_book_ && ListNumber(name) ? Source::kListFlag : Source::kStored;
          break;
        default:
          line.source = Source::kStored;
      }
      continue;
    }
    // Combined fields use positions of the Address Book layout: only meaningful when the table
    // has them all.
    if (!address_book_ || format.field_count() < kAddressBookFieldCount) continue;
    for (size_t c = 0; c < combined.size(); ++c) {
      if (EqualsIgnoringCase(name, combined[c].name)) {
        line.source = Source::kCombined;
        line.position = static_cast<int>(c);
      }
    }
  }
}

void LabelLineComposer::AppendValue(const Line& line, std::string_view record,
                                    const MemoReader& memo, std::string* out) const {
  switch (line.source) {
    case Source::kNone:
      return;
    case Source::kStored:
      out->append(format_.Bytes(record, line.position));
      return;
    case Source::kDate:
      out->append(FormatDate(DateFromStored(format_.Bytes(record, line.position)), date_format_));
      return;
    case Source::kListFlag: {
      char flag = format_.Bytes(record, line.position)[0];
      if (flag == 'T' || flag == 't' || flag == 'Y' || flag == 'y') {
        out->append(list_names_[ListNumber(format_.field(line.position).desc.name) - 1]);
      }
      return;
    }
    case Source::kMemo: {
      std::string text = memo(line.position);
      out->append(text.substr(0, text.find_first_of("\r\n")));
      return;
    }
    case Source::kCombined: {
      bool first = true;
      for (int position : CombinedFields()[line.position].positions) {
        if (!first) out->push_back(' ');
        first = false;
        out->append(TrimRight(format_.Bytes(record, position)));
      }
      return;
    }
  }
}

void LabelLineComposer::Compose(std::string_view record, const MemoReader& memo, int count,
                                LabelLines* lines) const {
  count = std::clamp(count, 0, kLayoutLines);
  for (int n = count; n < kLayoutLines; ++n) (*lines)[n].clear();
  for (int n = 0; n < count; ++n) {
    const Line& line = lines_[n];
    std::string& out = (*lines)[n];
    out = line.text;
    if (line.source != Source::kNone) {
      if (!out.empty()) out.push_back(' ');
      AppendValue(line, record, memo, &out);
    }
    if (address_book_) HalveBlanks(&out);
    if (letter_case_ == LetterCase::kUpper) {
      for (char& c : out) c = OemUpper(c);
    }
  }
}

}  // namespace rostelle
