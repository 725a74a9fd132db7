// The record text of both table kinds.
#include "tables/record_text.h"

#include <string_view>

#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle {

namespace {

// Address Book field positions.
enum : int {
  // Positions count from 1 and must follow the field order of the Address Book layout. The run
  // from kCountry to kUser3 must stay unbroken, because BuildRecordText loops over it.
  kMrMs = 1, kFirst, kMi, kLast, kHonors, kMailName, kTitle, kCompany, kAddress1, kAddress2,
  kTown, kCounty, kPostcode, kCountry, kPhoneHome, kPhoneWork, kPhoneFax, kPhoneCar, kUser1,
  kUser2, kUser3, kList1, kList2, kList3, kMemo, kDate
};
constexpr int kGenericLines = 6;
constexpr int kGenericMemo = 7;
constexpr int kGenericDate = 8;

std::string_view TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

class TextBuilder {
 public:
  TextBuilder(Table& table, std::string* text) : table_(table), text_(*text) { text_.clear(); }

  std::string_view Field(int position) const { return TrimRight(table_.FieldText(position)); }
  void Append(std::string_view part) { text_.append(part); }
  void Line(std::string_view line) {
    text_.append(line);
    text_.append("\r\n");
  }
  void LineIfAny(int position) {
    std::string_view value = Field(position);
    if (!value.empty()) Line(value);
  }
  void Memo(int position) {
    // A blank memo reference has no text; reading it would only cost a call.
    if (TrimRight(table_.FieldBytes(position)).empty()) {
      // The empty line is still written, so the date stays on the line after the memo.
      Line({});
      return;
    }
    // Only blanks at the very end are cut. Line breaks inside the memo stay, so one memo can add
    // several lines to the text.
    Line(TrimRight(table_.FieldMemo(position)));
  }
  void DateLine(int position, DateFormat format) {
    Line(FormatDate(table_.FieldDate(position), format));
  }

 private:
  Table& table_;
  std::string& text_;
};

}  // namespace

void BuildRecordText(Table& table, int kind, DateFormat format, std::string* text) {
  TextBuilder b(table, text);
  if (kind == kGeneric) {
    for (int p = 1; p <= kGenericLines; ++p) b.Line(b.Field(p));
    b.Memo(kGenericMemo);
    b.DateLine(kGenericDate, format);
    return;
  }
  // Each part that is present brings its own blank, so without honors the line ends in one: "Mr.
  // John Smith ".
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
  // The separating blanks are written even around an empty county, which gives "Leeds  LS1" with
  // two blanks.
  b.Append(b.Field(kTown));
  b.Append(" ");
  b.Append(b.Field(kCounty));
  b.Append(" ");
  b.Line(b.Field(kPostcode));
  // Country, four phones and three user fields give eight lines, empty or not. The three list
  // fields that follow them are left out of the text.
  for (int p = kCountry; p <= kUser3; ++p) b.Line(b.Field(p));
  b.Memo(kMemo);
  b.DateLine(kDate, format);
}

std::string XREC2STR(Table& table, int kind, DateFormat format) {
  std::string text;
  BuildRecordText(table, kind, format, &text);
  return text;
}

}  // namespace rostelle
