// Finding a text file's layout, naming its temporary fields from a heading row, and the
// conversion its reading goes through.
#include "transfer/core/text_import.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/ascii.h"
#include "base/codepage.h"
#include "formats/text_measure.h"
#include "transfer/core/field_match.h"

namespace rostelle {
namespace {

// Words column headings are made of, lower case (English, German, French, Spanish).
constexpr std::string_view kHeadingWords[] = {
    "name",    "first",   "last",    "given",    "family",   "surname", "title",  "company",
    "address", "street",  "city",    "town",     "county",   "state",   "zip",    "postcode",
    "postal",  "code",    "country", "phone",    "mobile",   "fax",     "email",  "e-mail",
    "mail",    "notes",   "note",    "date",     "birthday", "vorname", "nachname", "firma",
    "strasse", "straße",  "ort",     "plz",      "land",     "telefon", "nom",    "prénom",
    "adresse", "ville",   "pays",    "nombre",   "apellido", "ciudad",  "honors", "user",
    "job",     "organization", "department", "remark", "list",   "middle", "initial", "web",
};

// The width the first line's values are read in.
constexpr int kHeadingWidth = 254;

// Converts text of `charset` into UTF-8 for showing.
std::string ShownText(std::string_view text, const std::string& charset) {
  if (charset == kOemCharset) return OemToUtf8(text);
  std::string out;
  return ConvertToUtf8(text, charset, &out) ? out : std::string(text);
}

}  // namespace

bool FindTextLayout(const std::string& path, TextKind kind, const ImportSettings& settings,
                    const FieldList& target, TextLayout* layout, std::string* problem) {
  *layout = TextLayout();
  const std::string name = TextFilePath(path);
  CharsetGuess guess;
  if (!DetectFileCharset(name, &guess)) {
    *problem = "cannot read " + name;
    return false;
  }
  layout->charset = guess.charset;
  if (!settings.charset.empty()) {
    layout->charset = CanonicalCharset(settings.charset);
    if (layout->charset.empty()) {
      *problem = "unknown character set \"" + settings.charset + "\"";
      return false;
    }
  }
  std::string head;
  if (!ReadFileHead(name, 4, &head)) {
    *problem = "cannot read " + name;
    return false;
  }
  layout->bom_bytes = ByteOrderMarkLength(head, layout->charset);
  if (kind != TextKind::kDelimited) return true;
  if (!ReadTextHead(name, *layout, kCharsetSampleBytes, &head)) {
    *problem = "cannot read " + name + " as " + layout->charset;
    return false;
  }
  const std::string_view text = head;
  layout->separator = settings.separator != 0 ? settings.separator : GuessSeparator(text);
  layout->headings = settings.headings >= 0
                         ? settings.headings == 1
                         : LooksLikeHeadings(FirstLineValues(text, *layout), target);
  return true;
}

bool ReadTextHead(const std::string& path, const TextLayout& layout, size_t limit,
                  std::string* head) {
  // `limit` bytes of UTF-8 take at most twice as many of UTF-16 (ASCII), or of UTF-32 four
  // times; a code unit cut by the end is left out.
  const bool whole = layout.converted_whole();
  const size_t unit = layout.charset.find("32") != std::string::npos ? 4 : 2;
  std::string raw;
  if (!ReadFileHead(path, layout.bom_bytes + (whole ? limit * unit : limit), &raw)) return false;
  raw.erase(0, std::min(layout.bom_bytes, raw.size()));
  if (!whole) {
    *head = std::move(raw);
    return true;
  }
  raw.resize(raw.size() - raw.size() % unit);
  if (!ConvertToUtf8(raw, layout.charset, head)) return false;
  if (head->size() > limit) head->resize(limit);
  return true;
}

std::vector<std::string> FirstLineValues(std::string_view head, const TextLayout& layout) {
  std::vector<std::string> values;
  const std::string_view line = DelimitedFirstLine(head);
  if (line.empty() && head.empty()) return values;
  const std::string_view first = line.empty() ? head.substr(0, kFirstLineSearchBytes) : line;
  FieldList fields;
  const int count = CountPieces(first, layout.separator);
  for (int i = 1; i <= count; ++i) fields.push_back(TemporaryField(i, kHeadingWidth));
  const RecordFormat format(fields);
  TextReadOptions options;
  options.syntax.separator = layout.separator;
  options.keep_line_breaks = true;
  ReadText(head, TextKind::kDelimited, format, [&](std::string_view record) {
    for (const FieldSlot& slot : format.fields()) {
      std::string_view value = record.substr(static_cast<size_t>(slot.offset),
                                             static_cast<size_t>(slot.desc.width));
      const size_t end = value.find_last_not_of(' ');
      value = end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
      values.push_back(ShownText(value, layout.read_charset()));
    }
    return false;
  }, options);
  while (!values.empty() && values.back().empty()) values.pop_back();
  return values;
}

bool LooksLikeHeadings(const std::vector<std::string>& values, const FieldList& target) {
  if (values.empty()) return false;
  std::set<std::string> seen;
  int known = 0;
  for (const std::string& value : values) {
    if (value.empty() || std::isdigit(static_cast<unsigned char>(value[0])) ||
        value.find('@') != std::string::npos) {
      return false;
    }
    if (!seen.insert(AsciiLowerText(value)).second) return false;
    const std::string name = FieldNameOfHeading(value);
    bool is_known = std::any_of(target.begin(), target.end(),
                                [&](const FieldDescriptor& f) { return f.name == name; });
    const std::string lower = AsciiLowerText(value);
    for (std::string_view word : kHeadingWords) {
      const size_t at = lower.find(word);
      if (at == std::string::npos) continue;
      // A whole word of the heading, not part of another (Ortega holds "ort").
      const size_t end = at + word.size();
      const bool starts = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
      const bool ends = end == lower.size() || !std::isalpha(static_cast<unsigned char>(lower[end]));
      if (starts && ends) is_known = true;
    }
    known += is_known;
  }
  return known * 2 > static_cast<int>(values.size());
}

std::string FieldNameOfHeading(std::string_view heading) {
  std::string name;
  for (char c : NearestAscii(heading)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) {
      name.push_back(static_cast<char>(std::toupper(u)));
    } else if (!name.empty() && name.back() != '_') {
      name.push_back('_');
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.size() > 10) name.resize(10);
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (!name.empty() && !std::isalpha(static_cast<unsigned char>(name[0]))) return {};
  return name;
}

const std::vector<SeparatorChoice>& SeparatorChoices() {
  static const std::vector<SeparatorChoice> choices = {
      {',', "Comma", "comma"}, {';', "Semicolon", "semicolon"}, {'\t', "Tab", "tab"}};
  return choices;
}

bool SeparatorFromName(std::string_view name, char* separator) {
  for (const SeparatorChoice& c : SeparatorChoices()) {
    if (name == c.name || (name.size() == 1 && name[0] == c.separator)) {
      *separator = c.separator;
      return true;
    }
  }
  return false;
}

namespace {

// The fields of the temporary table a delimited file is read into, as the guess gives them but
// within what a table can hold: at most kMaxFields fields, none wider than a character field
// may be, and records no longer than the header can say. A longer value is cut at its field's
// width, as any value longer than its field is; the line still imports.
FieldList DelimitedTemporaryFields(const DelimitedGuess& guess) {
  constexpr int kMaxFields = 255;
  constexpr int kMaxCharacterWidth = 254;
  constexpr int kMaxRecordLength = 65535;
  const int count = std::min(guess.field_count, kMaxFields);
  const int width = std::max(1, std::min({guess.width, kMaxCharacterWidth,
                                          (kMaxRecordLength - 1) / std::max(count, 1)}));
  return TemporaryFields(count, width);
}

}  // namespace

FieldList DelimitedFieldsFor(std::string_view head, const TextLayout& layout,
                             std::vector<std::string>* columns) {
  DelimitedGuess guess = GuessDelimitedLayout(head, layout.separator);
  if (layout.headings) {
    // Headings are short: the first record's line sizes the fields too.
    const std::string_view first = DelimitedFirstLine(head);
    size_t next = first.size();
    while (next < head.size() && (head[next] == '\r' || head[next] == '\n')) ++next;
    const DelimitedGuess data = GuessDelimitedLayout(head.substr(next), layout.separator);
    guess.width = std::max(guess.width, data.width);
  }
  FieldList fields = DelimitedTemporaryFields(guess);
  std::vector<std::string> headings;
  if (layout.headings) headings = FirstLineValues(head, layout);
  std::set<std::string> taken;
  std::vector<bool> named(fields.size(), false);
  for (size_t i = 0; i < fields.size() && i < headings.size(); ++i) {
    const std::string name = FieldNameOfHeading(headings[i]);
    if (!name.empty() && taken.insert(name).second) {
      fields[i].name = name;
      named[i] = true;
    }
  }
  // A column without a name of its own keeps FIELDn, or COLUMNn when a heading took that.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (named[i]) continue;
    if (taken.count(fields[i].name) != 0) fields[i].name = "COLUMN" + std::to_string(i + 1);
    taken.insert(fields[i].name);
  }
  if (columns != nullptr) {
    columns->assign(fields.size(), std::string());
    for (size_t i = 0; i < fields.size() && i < headings.size(); ++i) (*columns)[i] = headings[i];
  }
  return fields;
}

TextConversion::TextConversion(const TextLayout& layout, const FieldList& fields,
                               TextImportReport* report)
    : report_(report) {
  for (const FieldDescriptor& field : fields) {
    if (field.type == FieldType::kMemo) continue;
    widths_.push_back(static_cast<size_t>(field.width));
    line_width_ += static_cast<size_t>(field.width);
  }
  options_.syntax.separator = layout.separator;
  // A file converted whole is read without its mark.
  options_.skip_bytes = layout.converted_whole() ? 0 : layout.bom_bytes;
  options_.skip_records = layout.headings ? 1 : 0;
  options_.keep_line_breaks = true;
  options_.record_lines = &report->record_lines;
  if (layout.byte_exact()) return;
  ok_ = converter_.Open(layout.read_charset());
  options_.convert = [this](int value, std::string_view raw, std::string* out) {
    Convert(value, raw, out);
  };
}

void TextConversion::Convert(int value, std::string_view raw, std::string* out) {
  if (converter_.Convert(raw, true, out) != OemConverter::Result::kNearest) return;
  // Only what the field keeps counts: the rest of a long value is cut.
  const size_t width = value < 0 ? line_width_
                       : static_cast<size_t>(value) < widths_.size()
                           ? widths_[static_cast<size_t>(value)]
                           : 0;
  if (converter_.first_lacking_at() >= width) return;
  ++report_->values_lacking;
  if (!lacking_in_record_) report_->records_lacking.push_back(records_ + 1);
  lacking_in_record_ = true;
  if (!report_->first.empty()) return;
  report_->first_character = converter_.first_lacking();
  const int64_t line = report_->record_lines.empty() ? 1 : report_->record_lines.back();
  report_->first = "\"" + report_->first_character + "\"" + ColumnName(value) + " on line " +
                   std::to_string(line);
}

std::string TextConversion::ColumnName(int value) const {
  if (value < 0) return {};
  const size_t i = static_cast<size_t>(value);
  if (i < report_->columns.size() && !report_->columns[i].empty()) {
    return " in column \"" + report_->columns[i] + "\"";
  }
  return " in column " + std::to_string(value + 1);
}

void TextConversion::RecordRead() {
  ++records_;
  lacking_in_record_ = false;
}

}  // namespace rostelle
