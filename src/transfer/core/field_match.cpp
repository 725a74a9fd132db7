// Joins, the value rules between field types and the import of a matched source table.
#include "transfer/core/field_match.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "base/ascii.h"
#include "orders/table_append.h"
#include "orders/table_bulk.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/mailing_name.h"
#include "transfer/core/code_pages.h"
#include "transfer/core/temporary_table.h"
#include "transfer/core/text_import.h"

namespace rostelle {
namespace {

// Moves records from a source table into the open one. ImportMatched opens the source, settles its
// code page, turns the joins into field positions and, unless the caller says the text was
// checked, scans the whole source before the first append. Then each source record passes through
// ApplyJoin, join by join, into one reused TargetRecord, which is written as a new record. The
// order of the joins matters because some rules replace the target's value and others add to it.
// The conversion inside the loop ignores a stop at a lacking character, so it depends on the scan
// having run.
constexpr int kLanguageDriverOffset = 29;

// Strips blanks only, not tabs or line ends. The result views the caller's characters, so it must
// not outlive them.
std::string_view TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text) {
  text = TrimRight(text);
  // For an empty text the search gives npos; the minimum turns that into 0, where substr would
  // otherwise throw.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool IsText(FieldType type) { return type == FieldType::kCharacter || type == FieldType::kMemo; }
bool IsNumber(FieldType type) { return type == FieldType::kNumeric || type == FieldType::kFloat; }

// A join resolved to field positions.
struct ResolvedJoin {
  // Field positions count from 1. Joins for which either lookup gave 0 are dropped before they get
  // here.
  int source;
  int target;
  FieldType source_type;
  FieldType target_type;
  // Limits character targets only; StoreText ignores it for memos.
  int target_width;
};

// One target field's value while a record is built.
struct TargetValue {
  // The field's type decides which member counts; the others keep their defaults.
  std::string text;  // C and M
  Date date;
  bool logical = false;
};

// The record being built for one source record.
class TargetRecord {
 public:
  // Only a reference to the format is kept, so the target table must outlive this object.
  explicit TargetRecord(const RecordFormat& format) : format_(format) {
    values_.resize(static_cast<size_t>(format.field_count()));
  }
  // Must run before each source record. Otherwise AddText would join the new text to the previous
  // record's, and an earlier date would block the new one.
  void Reset() {
    for (TargetValue& v : values_) v = TargetValue();
    deleted_ = false;
  }
  void set_deleted(bool deleted) { deleted_ = deleted; }
  TargetValue& at(int position) { return values_[static_cast<size_t>(position - 1)]; }
  // Text of nothing but blanks counts as empty, and so does a logical false, which means that a
  // false is not staged by Append.
  static bool Empty(const TargetValue& v, FieldType type) {
    switch (type) {
      case FieldType::kDate: return v.date.empty();
      case FieldType::kLogical: return !v.logical;
      default: return TrimRight(v.text).empty();
    }
  }
  // Stages every value that differs from a blank record and appends the record.
  bool Append(Table& table) {
    Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
    for (int position = 1; position <= format_.field_count(); ++position) {
      const TargetValue& v = at(position);
      const FieldType type = format_.field(position).desc.type;
      if (Empty(v, type)) continue;
      bool ok = true;
      switch (type) {
        case FieldType::kCharacter: ok = edit.PutText(position, v.text); break;
        case FieldType::kMemo: ok = edit.PutMemo(position, v.text); break;
        case FieldType::kDate: ok = edit.PutDate(position, v.date); break;
        case FieldType::kLogical: ok = edit.PutLogical(position, v.logical); break;
        // Numeric and float fields have been skipped as empty by now, since no join rule puts a
        // value into them.
        default: break;
      }
      if (!ok) return false;
    }
    if (deleted_) edit.PutDeleted(true);
    return edit.Commit();
  }

 private:
  const RecordFormat& format_;
  std::vector<TargetValue> values_;
  bool deleted_ = false;
};

// Cuts by bytes, which cannot split a character because the text is in a single-byte code page by
// now. "12.5" bound for a field of width 2 is stored as "12".
void StoreText(TargetValue& v, std::string text, int width, FieldType type) {
  if (type == FieldType::kCharacter && text.size() > static_cast<size_t>(width)) {
    text.resize(static_cast<size_t>(width));
  }
  v.text = std::move(text);
}

// Appends `text` to the target's text after a blank (character) or a line end (memo).
void AddText(TargetValue& v, std::string_view text, const ResolvedJoin& join) {
  std::string value;
  if (TargetRecord::Empty(v, join.target_type)) {
    if (text.empty()) return;
    value = std::string(text);
  } else {
    if (text.empty() && join.target_type == FieldType::kMemo) return;
    // Old trailing blanks go first, so exactly one separator stands between the parts. An empty
    // text added to "Ann" in a character field leaves "Ann ", and a following "Lee" still gives
    // "Ann Lee".
    value = std::string(TrimRight(v.text));
    value += join.target_type == FieldType::kMemo ? "\r\n" : " ";
    value += text;
  }
  StoreText(v, std::move(value), join.target_width, join.target_type);
}

// Reads a source's text into code page 437: through the converter of its character set, with
// nearest letters for what 437 lacks when that was chosen (the pre-scan refused or skipped the
// other records already).
class SourceText {
 public:
  bool Open(const std::string& charset) { return converter_.Open(charset); }
  bool is_oem() const { return converter_.is_oem(); }
  void set_nearest(bool nearest) { nearest_ = nearest; }
  OemConverter& converter() { return converter_; }

  // The text of a character or memo field; a view into the table's buffer or into this object.
  std::string_view Read(Table& source, int position, FieldType type) {
    if (type == FieldType::kMemo) {
      raw_ = source.FieldMemo(position);
      if (is_oem()) return raw_;
      converter_.Convert(raw_, nearest_, &converted_);
      return converted_;
    }
    const std::string_view raw = source.FieldText(position);
    if (is_oem()) return raw;
    converter_.Convert(raw, nearest_, &converted_);
    return converted_;
  }

 private:
  OemConverter converter_;
  bool nearest_ = false;
  std::string raw_;
  std::string converted_;
};

// A plain loop: find_first_of with a set of two runs a search of the set per byte.
bool HasLineBreak(std::string_view text) {
  for (char c : text) {
    if (c == '\n' || c == '\r') return true;
  }
  return false;
}

// Text for a character field: every line break (CR LF, CR or LF) one blank. For a memo: every
// line break CR LF.
std::string JoinLines(std::string_view text, bool memo) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out.push_back(c);
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += memo ? "\r\n" : " ";
  }
  return out;
}

// A text read into a date: in the date format in force, else as the text formats write dates
// (YYYYMMDD) or as YYYY-MM-DD. An 8-digit text never reads in the date format, so no date read
// before changes.
Date TextToDate(std::string_view text, DateFormat format) {
  Date date = ParseDate(text, format);
  if (!date.empty()) return date;
  if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
    return DateFromStored(text);
  }
  if (text.size() == 10 && ParseIsoDate(text, &date)) return date;
  return {};
}

// A text read into a logical: T or Y (either case) is true; anything else leaves it false.
bool TextIsTrue(std::string_view text) {
  return text.size() == 1 && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

void ApplyJoin(Table& source, const ResolvedJoin& join, SourceText& reader, DateFormat format,
               TargetRecord* record, int64_t* line_breaks) {
  TargetValue& v = record->at(join.target);
  const FieldType to = join.target_type;
  const FieldType from = join.source_type;
  if (from == FieldType::kDate) {
    const Date date = source.FieldDate(join.source);
    if (to == FieldType::kDate) {
      if (v.date.empty()) v.date = date;
    } else if (IsText(to)) {
      StoreText(v, FormatDate(date, format), join.target_width, to);
    }
  } else if (IsNumber(from)) {
    if (IsText(to)) AddText(v, Trim(source.FieldText(join.source)), join);
  } else if (from == FieldType::kLogical) {
    const bool value = source.FieldLogical(join.source);
    if (to == FieldType::kLogical) {
      v.logical = value;
    } else if (IsText(to)) {
      StoreText(v, value ? "T" : "F", join.target_width, to);
    }
  } else if (IsText(from)) {
    if (!(IsText(to) || to == FieldType::kDate || to == FieldType::kLogical)) return;
    std::string_view text = reader.Read(source, join.source, from);
    if (to == FieldType::kDate) {
      if (v.date.empty()) v.date = TextToDate(Trim(text), format);
    } else if (to == FieldType::kLogical) {
      if (!v.logical) v.logical = TextIsTrue(Trim(text));
    } else if (const std::string_view trimmed = TrimRight(text); HasLineBreak(trimmed)) {
      if (to == FieldType::kCharacter) ++*line_breaks;
      AddText(v, TrimRight(JoinLines(trimmed, to == FieldType::kMemo)), join);
    } else {
      AddText(v, trimmed, join);
    }
  }
}

// Opens the source shared and read-only; a refusal becomes *problem rather than the handler's.
bool OpenSource(const std::string& path, Table* source, std::string* problem) {
  std::string reason;
  bool opened;
  {
    // Keeps the first error only, as the one nearest the cause. The handler lasts for this block,
    // so errors raised later in the import reach the caller's handler again.
    ScopedErrorHandler quiet([&](const ErrorRecord& error) {
      if (reason.empty()) reason = DescribeError(error);
      return ErrorAction::kDefault;
    });
    opened = source->Open(path, OpenMode::kShared, Access::kReadOnly);
  }
  if (!opened) *problem = reason.empty() ? "cannot open " + path : reason;
  return opened;
}

// What the pre-scan of a table source found: the values holding characters code page 437
// lacks, the records they are in, and the first of them for the message.
struct LackingScan {
  int64_t values = 0;
  std::vector<int64_t> records;
  std::string first;  // "ø" in field FIRST of record 4
};

// Counts the values bound for the target whose text holds a character code page 437 lacks.
void ScanSourceText(Table& source, const std::vector<ResolvedJoin>& joins, SourceText& reader,
                    LackingScan* scan) {
  std::vector<const ResolvedJoin*> checked;
  for (const ResolvedJoin& join : joins) {
    if (IsText(join.source_type)) checked.push_back(&join);
  }
  if (checked.empty() || reader.is_oem()) return;
  OemConverter& converter = reader.converter();
  ReadingWalk walk(source);
  std::string converted, memo;
  for (source.GoTop(); !source.eof(); source.Skip()) {
    bool in_record = false;
    for (const ResolvedJoin* join : checked) {
      std::string_view raw;
      if (join->source_type == FieldType::kMemo) {
        memo = source.FieldMemo(join->source);
        raw = memo;
      } else {
        raw = source.FieldText(join->source);
      }
      if (converter.Convert(raw, false, &converted) != OemConverter::Result::kLacking) continue;
      ++scan->values;
      if (!in_record) scan->records.push_back(source.RecordNumber());
      in_record = true;
      if (scan->first.empty()) {
        scan->first = "\"" + converter.first_lacking() + "\" in field " + source.FieldName(join->source) +
                      " of record " + std::to_string(source.RecordNumber());
      }
    }
  }
}

}  // namespace

bool ChooseUnrepresentable(const ImportSettings& settings, int64_t values,
                           const std::string& first, Unrepresentable* choice,
                           std::string* problem) {
  *choice = settings.unrepresentable;
  if (settings.choose && !settings.choose(values, first, choice)) return false;
  if (*choice != Unrepresentable::kRefuse) return true;
  *problem = std::to_string(values) + (values == 1 ? " value holds" : " values hold") +
             " characters code page 437 lacks, the first " + first +
             "; nothing was imported (--unrepresentable=nearest or skip imports them)";
  return false;
}

bool SettleUnrepresentable(const ImportSettings& settings, int64_t values,
                           const std::string& first, const std::vector<int64_t>& records,
                           ImportSettings* used, std::string* problem) {
  if (values == 0) return true;
  Unrepresentable choice;
  if (!ChooseUnrepresentable(settings, values, first, &choice, problem)) return false;
  if (choice == Unrepresentable::kSkip) used->skip_records = records;
  return true;
}

std::string ImportOutcome::Summary() const {
  std::string out;
  auto list = [&](const char* what, const std::vector<int64_t>& numbers) {
    if (numbers.empty()) return;
    if (!out.empty()) out += "\n";
    out += what;
    for (size_t i = 0; i < numbers.size(); ++i) {
      out += (i == 0 ? " " : ", ") + unit + " " + std::to_string(numbers[i]);
    }
  };
  list("nearest letters in", changed);
  list("left out:", skipped);
  if (line_breaks > 0) {
    if (!out.empty()) out += "\n";
    out += std::to_string(line_breaks) +
           (line_breaks == 1 ? " value's line breaks became blanks"
                             : " values' line breaks became blanks");
  }
  return out;
}

std::string CharsetOfCodePage(int code_page) {
  switch (code_page) {
    case 437: return std::string(kOemCharset);
    case 10000: return "macintosh";
    case 932: return "Shift_JIS";
    default: break;
  }
  const std::string prefix = code_page >= 874 ? "windows-" : "IBM";
  const std::string name = CanonicalCharset(prefix + std::to_string(code_page));
  return name.empty() ? CanonicalCharset("cp" + std::to_string(code_page)) : name;
}

std::string TableCharset(Table& table, const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  unsigned char driver = 0;
  if (fd.valid() && ::pread(fd.get(), &driver, 1, kLanguageDriverOffset) != 1) driver = 0;
  if (driver != 0) {
    const int code_page = CodePageOfDriver(driver);
    return code_page == 0 ? std::string(kOemCharset) : CharsetOfCodePage(code_page);
  }
  // No set given: a sample of the character fields' text shows it.
  std::string sample;
  const uint32_t current = table.RecordNumber();
  for (table.GoTop(); !table.eof() && sample.size() < kCharsetSampleBytes; table.Skip()) {
    for (int i = 1; i <= table.FieldCount(); ++i) {
      if (table.format().field(i).desc.type != FieldType::kCharacter) continue;
      const std::string_view text = TrimRight(table.FieldText(i));
      if (text.empty()) continue;
      sample.append(text);
      sample.push_back('\n');
    }
  }
  if (current != 0) table.GoTo(current);
  const CharsetGuess guess = DetectCharset(sample);
  return guess.charset;
}

// Names are compared with case. When the source has two fields of one name, both join the same
// target field.
ImportJoins MatchAllJoins(const FieldList& source, const FieldList& target) {
  ImportJoins joins;
  for (const FieldDescriptor& s : source) {
    for (const FieldDescriptor& t : target) {
      if (s.name == t.name) {
        joins.push_back({s.name, t.name});
        break;
      }
    }
  }
  return joins;
}

std::string JoinLine(const ImportJoin& join) { return join.source + "  ->  " + join.target; }

int TableCodePage(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return 0;
  unsigned char driver = 0;
  // A file of 29 bytes or fewer has no such byte; the read then returns 0 and the page is unknown.
  if (::pread(fd.get(), &driver, 1, kLanguageDriverOffset) != 1) return 0;
  return CodePageOfDriver(driver);
}

std::string SampleValue(Table& source, int position, DateFormat format,
                        const std::string& charset) {
  const FieldType type = source.format().field(position).desc.type;
  switch (type) {
    case FieldType::kDate: return FormatDate(source.FieldDate(position), format);
    case FieldType::kLogical: return source.FieldLogical(position) ? "Y" : "N";
    case FieldType::kNumeric:
    case FieldType::kFloat: return std::string(Trim(source.FieldText(position)));
    default: break;
  }
  std::string raw = type == FieldType::kMemo ? source.FieldMemo(position)
                                             : std::string(source.FieldText(position));
  OemConverter converter;
  if (charset.empty() || !converter.Open(charset) || converter.is_oem()) return raw;
  std::string out;
  converter.Convert(raw, false, &out);
  return out;
}

bool JoinsNameFields(const FieldList& source, const FieldList& target, const ImportJoins& joins,
                     const std::string& target_name, std::string* problem) {
  auto has = [](const FieldList& fields, const std::string& name) {
    for (const FieldDescriptor& field : fields) {
      if (EqualsIgnoringCase(field.name, name)) return true;
    }
    return false;
  };
  for (const ImportJoin& join : joins) {
    if (!has(target, join.target)) {
      *problem = "no field " + join.target + " in " + target_name;
      return false;
    }
    if (!has(source, join.source)) {
      *problem = "no field " + join.source + " in the import source";
      return false;
    }
  }
  return true;
}

bool ImportMatched(const std::string& source_path, const ImportJoins& joins, Table& target,
                   const ImportSettings& settings, ImportOutcome* outcome) {
  *outcome = ImportOutcome();
  if (joins.empty()) return true;
  Table source;
  if (!OpenSource(source_path, &source, &outcome->problem)) return false;
  if (settings.temporary_source != nullptr && !settings.temporary_source->NamesItsFile()) {
    outcome->problem = source_path + " is no longer the import's temporary table";
    return false;
  }
  // A temporary table holds code page 437 text already (its reader converted it).
  const std::string charset = settings.text != nullptr || settings.temporary_source != nullptr
                                  ? std::string(kOemCharset)
                                  : TableCharset(source, source_path);
  SourceText reader;
  if (charset.empty() || !reader.Open(charset)) {
    outcome->problem = source_path + " is in code page " +
                       std::to_string(TableCodePage(source_path)) +
                       ", which cannot be converted to code page 437";
    return false;
  }
  std::vector<ResolvedJoin> resolved;
  for (const ImportJoin& join : joins) {
    const int s = source.FieldPosition(join.source);
    const int t = target.FieldPosition(join.target);
    if (s == 0 || t == 0) continue;
    const FieldDescriptor& td = target.format().field(t).desc;
    resolved.push_back({s, t, source.format().field(s).desc.type, td.type, td.width});
  }
  std::vector<int64_t> skip = settings.skip_records;
  if (settings.text != nullptr) {
    outcome->unit = "line";
    // The reader gave these records nearest letters; unless they are left out, say so.
    if (settings.skip_records.empty()) outcome->changed = settings.text->records_lacking;
  }
  if (!settings.source_checked) {
    LackingScan scan;
    ScanSourceText(source, resolved, reader, &scan);
    if (scan.values > 0) {
      Unrepresentable choice;
      if (!ChooseUnrepresentable(settings, scan.values, scan.first, &choice,
                                 &outcome->problem)) {
        return false;
      }
      reader.set_nearest(choice == Unrepresentable::kNearest);
      (choice == Unrepresentable::kSkip ? skip : outcome->changed) = scan.records;
      if (choice == Unrepresentable::kSkip) outcome->skipped = scan.records;
    }
  }
  // A record of the source as the user knows it: its file line, or its record number.
  auto known_as = [&](int64_t recno) {
    const TextImportReport* text = settings.text;
    return text != nullptr && recno >= 1 && static_cast<size_t>(recno) <= text->record_lines.size()
               ? text->record_lines[static_cast<size_t>(recno - 1)]
               : recno;
  };
  if (settings.text != nullptr) {
    for (int64_t& n : outcome->changed) n = known_as(n);
  }

  auto field_of_type = [&](const char* name, FieldType type) {
    const int position = target.FieldPosition(name);
    return position != 0 && target.format().field(position).desc.type == type ? position : 0;
  };
  const int date_field = settings.exact_copy ? 0 : field_of_type("DATE", FieldType::kDate);
  const int mail_name = settings.kind == kAddressBook && !settings.exact_copy
                            ? field_of_type("MAIL_NAME", FieldType::kCharacter)
                            : 0;
  int name_parts[5] = {};
  const char* kNameParts[5] = {"MR_MS", "FIRST", "MI", "LAST", "HONORS"};
  for (int i = 0; i < 5; ++i) name_parts[i] = target.FieldPosition(kNameParts[i]);

  int memo_joins = 0;
  for (const ResolvedJoin& join : resolved) {
    if (join.target_type == FieldType::kMemo) ++memo_joins;
  }
  if (!RoomForAppends(target, source.RecordCount(), memo_joins > 0 ? MemoFileSize(source) : 0,
                      &outcome->problem)) {
    return false;
  }
  TargetRecord record(target.format());
  ReadingWalk walk(source);
  Table::AppendRun run(target);
  bool ok = true;
  // Records appended meanwhile (the source may be the target under another name) are not read.
  const uint32_t last = source.RecordCount();
  auto next_skip = skip.begin();
  for (source.GoTop(); !source.eof() && source.RecordNumber() <= last; source.Skip()) {
    const int64_t recno = source.RecordNumber();
    while (next_skip != skip.end() && *next_skip < recno) ++next_skip;
    if (next_skip != skip.end() && *next_skip == recno) {
      if (settings.text != nullptr) outcome->skipped.push_back(known_as(recno));
      continue;
    }
    record.Reset();
    if (settings.keep_deletion_marks) record.set_deleted(source.Deleted());
    for (const ResolvedJoin& join : resolved) {
      ApplyJoin(source, join, reader, settings.date_format, &record, &outcome->line_breaks);
    }
    if (date_field != 0 && record.at(date_field).date.empty()) {
      record.at(date_field).date = settings.today;
    }
    if (mail_name != 0 && TrimRight(record.at(mail_name).text).empty()) {
      std::string_view parts[5];
      for (int i = 0; i < 5; ++i) {
        if (name_parts[i] != 0) parts[i] = Trim(record.at(name_parts[i]).text);
      }
      record.at(mail_name).text =
          ComposeMailingName({parts[0], parts[1], parts[2], parts[3], parts[4]});
    }
    if (!record.Append(target)) {
      ok = false;
      break;
    }
    ++outcome->appended;
    run.Appended();
    if (settings.progress) settings.progress(outcome->appended);
  }
  run.Finish();
  source.Close();
  const bool committed = outcome->appended == 0 || target.Commit();
  return ok && committed;
}

}  // namespace rostelle
