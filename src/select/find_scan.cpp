// Find's walks. Each holds a SequentialScope, so that record order reads ahead.
#include "select/find_scan.h"

#include "select/expr/expr_text.h"
#include "select/expr/table_filter.h"
#include "tables/layouts.h"

namespace rostelle::select {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Address Book positions (the layout's order).
enum : int {
  kMrMs = 1, kFirst, kMi, kLast, kHonors, kMailName, kTitle, kCompany, kAddress1, kAddress2,
  kTown, kCounty, kPostcode, kCountry, kPhoneHome, kPhoneWork, kPhoneFax, kPhoneCar, kUser1,
  kUser2, kUser3, kList1, kList2, kList3, kMemo, kDate
};
constexpr int kGenericMemo = 7;
constexpr int kGenericDate = 8;

std::string_view Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

class TextBuilder {
 public:
  TextBuilder(Table& table, std::string* text) : table_(table), text_(*text) { text_.clear(); }

  std::string_view Field(int position) const { return Trimmed(table_.FieldText(position)); }
  void Append(std::string_view part) { text_.append(part); }
  void Line(std::string_view line) {
    text_.append(line);
    text_.append(kLineEnd);
  }
  void LineIfAny(int position) {
    std::string_view value = Field(position);
    if (!value.empty()) Line(value);
  }
  void Memo(int position) {
    // A blank memo reference has no text; reading it would only cost a call.
    if (IsBlankText(table_.FieldBytes(position))) {
      Line({});
      return;
    }
    Line(Trimmed(table_.FieldMemo(position)));
  }
  void DateLine(int position, DateFormat format) { Line(FormatDate(table_.FieldDate(position), format)); }

 private:
  Table& table_;
  std::string& text_;
};

}  // namespace

void BuildRecordText(Table& table, int kind, DateFormat format, std::string* text) {
  TextBuilder b(table, text);
  if (kind == kGeneric) {
    for (int p = 1; p <= 6; ++p) b.Line(b.Field(p));
    b.Memo(kGenericMemo);
    b.DateLine(kGenericDate, format);
    return;
  }
  for (int p : {kMrMs, kFirst, kMi, kLast}) {
    std::string_view value = b.Field(p);
    if (value.empty()) continue;
    b.Append(value);
    b.Append(" ");
  }
  b.Line(b.Field(kHonors));
  b.Line(b.Field(kMailName));
  b.LineIfAny(kTitle);
  b.LineIfAny(kCompany);
  b.Line(b.Field(kAddress1));
  b.LineIfAny(kAddress2);
  b.Append(b.Field(kTown));
  b.Append(" ");
  b.Append(b.Field(kCounty));
  b.Append(" ");
  b.Line(b.Field(kPostcode));
  for (int p = kCountry; p <= kUser3; ++p) b.Line(b.Field(p));
  b.Memo(kMemo);
  b.DateLine(kDate, format);
}

std::string RecordText(Table& table, int kind, DateFormat format) {
  std::string text;
  BuildRecordText(table, kind, format, &text);
  return text;
}

bool ScanRecordTexts(Table& table, int kind, std::string_view needle, MatchCase match_case,
                     DateFormat format) {
  Table::SequentialScope walk(table);
  const bool upper = match_case == MatchCase::kIgnore;
  const expr::TextRef wanted{needle, upper};
  std::string text;
  for (; !table.eof(); table.Skip()) {
    BuildRecordText(table, kind, format, &text);
    if (expr::Contains(wanted, expr::TextRef{text, upper})) return true;
  }
  return false;
}

bool ScanCondition(Table& table, const expr::Filter& condition) {
  Table::SequentialScope walk(table);
  RecordFilter holds = expr::MakeRecordFilter(condition, table.file());
  for (; !table.eof(); table.Skip()) {
    if (holds(table.Record())) return true;
  }
  return false;
}

uint64_t CountVisibleRecords(Table& table) {
  Table::SequentialScope walk(table);
  uint64_t count = 0;
  for (table.GoTop(); !table.eof(); table.Skip()) ++count;
  return count;
}

}  // namespace rostelle::select
