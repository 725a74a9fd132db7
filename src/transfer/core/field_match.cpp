// Joins, the value rules between field types and the import of a matched source table.
#include "transfer/core/field_match.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "orders/table_bulk.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/mailing_name.h"
#include "transfer/core/code_pages.h"
#include "transfer/core/temporary_table.h"

namespace rostelle {
namespace {

constexpr int kLanguageDriverOffset = 29;

std::string_view TrimRight(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text) {
  text = TrimRight(text);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool IsText(FieldType type) { return type == FieldType::kCharacter || type == FieldType::kMemo; }
bool IsNumber(FieldType type) { return type == FieldType::kNumeric || type == FieldType::kFloat; }

// A join resolved to field positions.
struct ResolvedJoin {
  int source;
  int target;
  FieldType source_type;
  FieldType target_type;
  int target_width;
};

// One target field's value while a record is built.
struct TargetValue {
  std::string text;  // C and M
  Date date;
  bool logical = false;
};

// The record being built for one source record.
class TargetRecord {
 public:
  explicit TargetRecord(const RecordFormat& format) : format_(format) {
    values_.resize(static_cast<size_t>(format.field_count()));
  }
  void Reset() {
    for (TargetValue& v : values_) v = TargetValue();
    deleted_ = false;
  }
  void set_deleted(bool deleted) { deleted_ = deleted; }
  TargetValue& at(int position) { return values_[static_cast<size_t>(position - 1)]; }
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
    value = std::string(TrimRight(v.text));
    value += join.target_type == FieldType::kMemo ? "\r\n" : " ";
    value += text;
  }
  StoreText(v, std::move(value), join.target_width, join.target_type);
}

// Reads one source record's text field, converted into code page 437 (a lacking character cut
// the text: the pre-scan refused such sources already).
std::string SourceText(Table& source, const ResolvedJoin& join, int code_page) {
  std::string raw = join.source_type == FieldType::kMemo ? source.FieldMemo(join.source)
                                                         : std::string(source.FieldText(join.source));
  if (code_page == kCodePage437) return raw;
  std::string out;
  ConvertToOem(raw, code_page, &out);
  return out;
}

void ApplyJoin(Table& source, const ResolvedJoin& join, int code_page, DateFormat format,
               TargetRecord* record) {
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
    if (to == FieldType::kLogical || !(IsText(to) || to == FieldType::kDate)) return;
    std::string copy;
    std::string_view text;
    if (from == FieldType::kCharacter && code_page == kCodePage437) {
      text = source.FieldText(join.source);
    } else {
      copy = SourceText(source, join, code_page);
      text = copy;
    }
    if (to == FieldType::kDate) {
      if (v.date.empty()) v.date = ParseDate(Trim(text), format);
    } else {
      AddText(v, TrimRight(text), join);
    }
  }
}

// Opens the source shared and read-only; a refusal becomes *problem rather than the handler's.
bool OpenSource(const std::string& path, Table* source, std::string* problem) {
  std::string reason;
  bool opened;
  {
    ScopedErrorHandler quiet([&](const ErrorRecord& error) {
      if (reason.empty()) reason = DescribeError(error);
      return ErrorAction::kDefault;
    });
    opened = source->Open(path, OpenMode::kShared, Access::kReadOnly);
  }
  if (!opened) *problem = reason.empty() ? "cannot open " + path : reason;
  return opened;
}

// Refuses a source whose text cannot be stored as it is: a character code page 437 lacks, or a
// line break bound for a character field.
bool CheckSourceText(Table& source, const std::vector<ResolvedJoin>& joins, int code_page,
                     std::string* problem) {
  std::vector<const ResolvedJoin*> checked;
  for (const ResolvedJoin& join : joins) {
    if (!IsText(join.source_type)) continue;
    if (code_page != kCodePage437 || join.target_type == FieldType::kCharacter) {
      checked.push_back(&join);
    }
  }
  if (checked.empty()) return true;
  ReadingWalk walk(source);
  std::string converted, memo;
  for (source.GoTop(); !source.eof(); source.Skip()) {
    for (const ResolvedJoin* join : checked) {
      std::string_view raw;
      if (join->source_type == FieldType::kMemo) {
        memo = source.FieldMemo(join->source);
        raw = memo;
      } else {
        raw = source.FieldText(join->source);
      }
      auto where = [&] {
        return " in field " + source.FieldName(join->source) + " of record " +
               std::to_string(source.RecordNumber());
      };
      std::string_view text = raw;
      if (code_page != kCodePage437) {
        const size_t lacking = ConvertToOem(raw, code_page, &converted);
        if (lacking != std::string_view::npos) {
          *problem = "\"" + CharacterOf(static_cast<uint8_t>(raw[lacking]), code_page) + "\"" +
                     where() + " cannot be held by code page 437";
          return false;
        }
        text = converted;
      }
      if (join->target_type == FieldType::kCharacter &&
          text.find_first_of("\r\n") != std::string_view::npos) {
        *problem = "line break" + where();
        return false;
      }
    }
  }
  return true;
}

}  // namespace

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
  if (::pread(fd.get(), &driver, 1, kLanguageDriverOffset) != 1) return 0;
  return driver == 0 ? UnmarkedTableCodePage(path) : CodePageOfDriver(driver);
}

int UnmarkedTableCodePage(const std::string&) { return kCodePage437; }

std::string SampleValue(Table& source, int position, DateFormat format, int code_page) {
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
  if (code_page == kCodePage437 || code_page == 0) return raw;
  std::string out, piece;
  for (char c : raw) {
    out += ConvertToOem(std::string_view(&c, 1), code_page, &piece) == std::string_view::npos
               ? piece
               : std::string("?");
  }
  return out;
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
  int code_page = TableCodePage(source_path);
  if (code_page == 0) code_page = kCodePage437;
  if (!CanConvertCodePage(code_page)) {
    outcome->problem = source_path + " is in code page " + std::to_string(code_page) +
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
  if (!settings.source_checked &&
      !CheckSourceText(source, resolved, code_page, &outcome->problem)) {
    return false;
  }

  auto field_of_type = [&](const char* name, FieldType type) {
    const int position = target.FieldPosition(name);
    return position != 0 && target.format().field(position).desc.type == type ? position : 0;
  };
  const int date_field = field_of_type("DATE", FieldType::kDate);
  const int mail_name = settings.kind == kAddressBook
                            ? field_of_type("MAIL_NAME", FieldType::kCharacter)
                            : 0;
  int name_parts[5] = {};
  const char* kNameParts[5] = {"MR_MS", "FIRST", "MI", "LAST", "HONORS"};
  for (int i = 0; i < 5; ++i) name_parts[i] = target.FieldPosition(kNameParts[i]);

  TargetRecord record(target.format());
  ReadingWalk walk(source);
  Table::AppendRun run(target);
  bool ok = true;
  // Records appended meanwhile (the source may be the target under another name) are not read.
  const uint32_t last = source.RecordCount();
  for (source.GoTop(); !source.eof() && source.RecordNumber() <= last; source.Skip()) {
    record.Reset();
    if (settings.keep_deletion_marks) record.set_deleted(source.Deleted());
    for (const ResolvedJoin& join : resolved) {
      ApplyJoin(source, join, code_page, settings.date_format, &record);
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
  source.Close();
  const bool committed = outcome->appended == 0 || target.Commit();
  return ok && committed;
}

}  // namespace rostelle
