// The import sources: type texts, the DOS list trailer, the temporary tables and the whole
// import of one file.
#include "transfer/core/import_sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "base/fd_io.h"
#include "formats/text_measure.h"
#include "formats/text_reader.h"
#include "orders/table_append.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/temp_file.h"
#include "transfer/core/code_pages.h"
#include "transfer/core/vcard_import.h"

namespace rostelle {
namespace {

// Cardfiles larger than this are not read (a card holds at most 64 KB of text and a picture).
constexpr uint64_t kMaxCardfileBytes = uint64_t{1} << 30;

// Runs `step` with raised failures noted as *problem (the first one) and answered kDefault.
template <typename Step>
bool NotingFailures(std::string* problem, Step&& step) {
  // The handler stays installed while `step` runs. Only the first failure is kept, so an error
  // raised later, during clean-up for instance, cannot hide the cause; a *problem that already
  // holds text is left alone too.
  ScopedErrorHandler note([&](const ErrorRecord& error) {
    if (problem->empty()) {
      *problem = error.gen_code == kEgDataType ? error.description : DescribeError(error);
    }
    return ErrorAction::kDefault;
  });
  // The result is the step's own. A noted failure does not turn it false, so callers test the
  // return value and take *problem only as the explanation.
  return step();
}

// Opens `path` for reading when it is a regular file, *st its status; otherwise an invalid
// descriptor and *problem.
UniqueFd OpenRegularFile(const std::string& path, struct stat* st, std::string* problem) {
  // The file is opened first and examined through its descriptor, so the status and the later
  // reads concern the same file even if the path is renamed in between.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // A directory also opens read-only, which is why the type is tested: the callers size their
  // buffers from st_size, and that is a byte count only for a regular file.
  if (!fd.valid() || ::fstat(fd.get(), st) != 0 || !S_ISREG(st->st_mode)) {
    *problem = "cannot read " + path;
    return UniqueFd();
  }
  return fd;
}

bool ReadWhole(const std::string& path, uint64_t limit, std::string* bytes, std::string* problem) {
  struct stat st;
  const UniqueFd fd = OpenRegularFile(path, &st, problem);
  if (!fd.valid()) return false;
  if (static_cast<uint64_t>(st.st_size) > limit) {
    *problem = path + " is too large";
    return false;
  }
  bytes->resize(static_cast<size_t>(st.st_size));
  const ptrdiff_t done = ReadFull(fd.get(), bytes->data(), bytes->size());
  bytes->resize(done < 0 ? 0 : static_cast<size_t>(done));
  return true;
}

std::string DirectoryOfTable(const Table& table) { return DirectoryOf(table.path()); }

// Opens the temporary table exclusively and appends records from `fill`, which calls its
// argument once per record and returns whether all went well.
template <typename Fill>
bool FillTable(const TemporaryTable& temporary, Fill&& fill) {
  Table table;
  if (!table.Open(temporary.path(), OpenMode::kExclusive, Access::kReadWrite) ||
      !temporary.CheckOpened(table)) {
    return false;
  }
  // The table is this import's own, open exclusively: one hold serves all its appends.
  bool ok;
  {
    Table::AppendRun run(table);
    ok = fill(table);
    run.Finish();
  }
  table.Close();
  return ok;
}

}  // namespace

bool ImportTypeFromText(std::string_view text, ImportType* type) {
  static const std::pair<std::string_view, ImportType> kTypes[] = {
      {"ABXGEN", ImportType::kSameKind},  {"DBF", ImportType::kDbase},
      {"CSV", ImportType::kDelimited},    {"SDF", ImportType::kFixedLength},
      {"WCRD", ImportType::kCardfile},    {"QKL", ImportType::kDosList},
      {"VCF", ImportType::kVcard},
  };
  for (const auto& [name, value] : kTypes) {
    if (name == text) return *type = value, true;
  }
  return false;
}

// Order and names both matter. The values of a delimited line fill the fields by position, and
// MatchAllJoins then pairs the fields with the target's by name, so a moved entry would put values
// under the wrong name.
FieldList DosListFields() {
  auto c = [](const char* name, int width) -> FieldDescriptor {
    return {name, FieldType::kCharacter, width, 0};
  };
  return {c("SYSTEM1", 6),      {"RECORDNO", FieldType::kNumeric, 5, 0},
          c("MAIL_NAME", 35),   c("FIRST", 13),
          c("MI", 3),           c("LAST", 18),
          c("MR_MS", 17),       c("TITLE", 36),
          c("COMPANY", 36),     c("ADDRESS1", 36),
          c("ADDRESS2", 36),    c("TOWN", 21),
          c("COUNTY", 15),      c("POSTCODE", 10),
          c("COUNTRY", 36),     c("PHONE_HOME", 36),
          c("QKSYS_DATE", 8),   c("HONORS", 12),
          c("USER1", 15),       c("PHONE_WORK", 36),
          c("USER2", 15),       c("SYSTEM2", 1),
          c("USER3", 15),       c("REMARK1", 57),
          c("REMARK2", 57),     c("REMARK3", 57),
          {"DATE", FieldType::kDate, 8, 0}};
}

// Works in two passes: the CR LF pairs are dropped first, then the last 0xFF pair is sought. In
// one pass a marker split by a line break, 0xFF CR LF 0xFF, would be missed. A CR or LF standing
// alone is kept.
bool DosListTrailerCount(std::string_view tail, int64_t* count) {
  std::string text;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] == '\r' && i + 1 < tail.size() && tail[i + 1] == '\n') {
      ++i;
    } else {
      text.push_back(tail[i]);
    }
  }
  size_t marker = std::string::npos;
  // Stepping over the second byte keeps pairs from overlapping, and a later pair replaces an
  // earlier one. With three 0xFF bytes in a row the first two form the marker and the third is
  // left as text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\xFF' && text[i + 1] == '\xFF') marker = i++;
  }
  if (marker == std::string::npos) return false;
  // A marker has two bytes, so marker + 2 is at most the text's length and substr cannot throw; at
  // the very end it gives an empty view. Blanks count towards the five characters: "  100" gives
  // 100, while "1234567" is cut to 12345.
  std::string_view digits = std::string_view(text).substr(marker + 2, 5);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  // At most five digits are read, so the value stays below 100000. Text without a leading digit
  // leaves 0, which still counts as a trailer because the marker was found.
  int64_t value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
  }
  *count = value;
  return true;
}

bool ReadDosListTrailer(const std::string& path, int64_t* count, std::string* problem) {
  struct stat st;
  const UniqueFd fd = OpenRegularFile(path, &st, problem);
  if (!fd.valid()) return false;
  const off_t size = st.st_size;
  // A file of 1000 bytes is read from offset 863; one of 137 bytes or fewer is read whole from 0,
  // as a negative offset would be refused.
  const off_t start = size > static_cast<off_t>(kDosListTrailerBytes)
                          ? size - static_cast<off_t>(kDosListTrailerBytes)
                          : 0;
  std::string tail(static_cast<size_t>(size - start), '\0');
  const ssize_t got = ::pread(fd.get(), tail.data(), tail.size(), start);
  // A failed read becomes an empty tail, which has no marker and so ends in the same refusal as a
  // file of another kind.
  tail.resize(got < 0 ? 0 : static_cast<size_t>(got));
  if (!DosListTrailerCount(tail, count)) {
    *problem = "Not Velliran Rostelle (DOS) structure or no records";
    return false;
  }
  return true;
}

bool ReadCardfileFile(const std::string& path, std::vector<Card>* cards, CardfileStatus* status,
                      std::string* problem) {
  std::string bytes;
  *status = CardfileStatus::kNotCardfile;
  // The reason ReadWhole gives is replaced: a missing file and one over the size limit are both
  // reported as not being a Cardfile.
  if (!ReadWhole(path, kMaxCardfileBytes, &bytes, problem)) {
    *problem = "Not a Windows Cardfile (Text)";
    return false;
  }
  *status = ReadCardfile(bytes, cards);
  switch (*status) {
    case CardfileStatus::kRead: return CardsToOem(cards, problem);
    case CardfileStatus::kNotCardfile: *problem = "Not a Windows Cardfile (Text)"; break;
    case CardfileStatus::kEmpty: *problem = "The Windows Cardfile is empty"; break;
    case CardfileStatus::kDamaged:
      *problem = "The Windows Cardfile is damaged: a card runs past the end of the file";
      break;
  }
  return false;
}

namespace {

// The whole of a file in a set that is not ASCII-compatible, without its mark, in UTF-8.
bool ReadConvertedWhole(const std::string& path, const TextLayout& layout, std::string* text,
                        std::string* problem) {
  std::string raw;
  const std::string name = TextFilePath(path);
  if (!ReadWhole(name, kMaxConvertedTextBytes, &raw, problem)) return false;
  raw.erase(0, std::min(layout.bom_bytes, raw.size()));
  if (ConvertToUtf8(raw, layout.charset, text)) return true;
  *problem = "cannot read " + name + " as " + layout.charset;
  return false;
}

// Reads the text file into the empty table `t`, each record appended with its memo texts.
bool ReadIntoTable(const std::string& path, TextKind kind, const TextLayout* layout,
                   TextConversion* conversion, Table& t, std::string* problem) {
  std::vector<int> memo_positions;
  for (size_t i = 0; i < t.format().fields().size(); ++i) {
    if (t.format().fields()[i].desc.type == FieldType::kMemo) {
      memo_positions.push_back(static_cast<int>(i) + 1);
    }
  }
  bool appended = true;
  auto sink = [&](std::string_view record) {
    if (conversion != nullptr) conversion->RecordRead();
    appended = t.AppendRecord(record);
    for (size_t m = 0; appended && conversion != nullptr && m < memo_positions.size(); ++m) {
      const std::string& text = conversion->memo_texts()[m];
      if (!text.empty()) appended = t.PutMemo(memo_positions[m], text);
    }
    return appended;
  };
  bool read;
  if (conversion == nullptr) {
    read = ReadTextFile(path, kind, t.format(), sink);
  } else if (!layout->converted_whole()) {
    read = ReadTextFileWith(path, kind, t.format(), sink, conversion->options());
  } else {
    std::string text;
    read = ReadConvertedWhole(path, *layout, &text, problem);
    if (read) ReadText(text, kind, t.format(), sink, conversion->options());
  }
  return read && appended;
}

}  // namespace

bool BuildTextTable(const std::string& path, TextKind kind, const FieldList& fields,
                    const std::string& dir, TemporaryTable* table, std::string* problem,
                    const TextLayout* layout, TextImportReport* report) {
  TextImportReport unused;
  if (report == nullptr) report = &unused;
  // A delimited file of another program's sizes its fields from its first lines; a later value
  // longer than its field has the file read again into fields that hold it whole (a memo field
  // where a character field cannot), the last time with every field still cutting made memo.
  constexpr int kReadings = 3;
  const bool holds_whole = layout != nullptr && kind == TextKind::kDelimited;
  const std::vector<std::string> columns = report->columns;
  FieldList used = fields;
  for (int reading = 1;; ++reading) {
    *report = TextImportReport();
    report->columns = columns;
    std::optional<TextConversion> conversion;
    if (layout != nullptr) {
      conversion.emplace(*layout, used, report);
      if (!conversion->ok()) {
        *problem = "unknown character set \"" + layout->charset + "\"";
        return false;
      }
    }
    if (!table->Create(dir, used)) return false;
    const bool ok = NotingFailures(problem, [&] {
      return FillTable(*table, [&](Table& t) {
        return ReadIntoTable(path, kind, layout, conversion ? &*conversion : nullptr, t,
                             problem);
      });
    });
    if (!ok) {
      table->Remove();
      return false;
    }
    if (!holds_whole || conversion->cut_lengths().empty() || reading == kReadings) return true;
    used = DelimitedFieldsHoldingWhole(used, conversion->cut_lengths(),
                                       reading + 1 == kReadings);
    table->Remove();
  }
}

bool BuildTextImport(const std::string& path, TextKind kind, const FieldList& fields,
                     const TextLayout& layout, const std::string& dir,
                     const ImportSettings& settings, TemporaryTable* table,
                     TextImportReport* report, ImportSettings* used, std::string* problem) {
  *used = settings;
  if (!BuildTextTable(path, kind, fields, dir, table, problem, &layout, report)) return false;
  used->source_checked = true;
  used->temporary_source = table;
  used->text = report;
  if (!SettleUnrepresentable(settings, report->values_lacking, report->first,
                             report->records_lacking, used, problem)) {
    table->Remove();
    return false;
  }
  return true;
}

// Converts in place, so it must run once per set of cards. Byte 0xF6 becomes 0x94, and a second
// pass would take that 0x94 for a different code page 1252 character. On failure the cards before
// the refused one are already converted.
bool CardsToOem(std::vector<Card>* cards, std::string* problem) {
  for (size_t n = 0; n < cards->size(); ++n) {
    for (std::string* text : {&(*cards)[n].title, &(*cards)[n].text}) {
      std::string oem;
      // The result goes to a separate string because `bad` is an index into the unconverted text,
      // which the message still needs.
      size_t bad = ConvertToOem(*text, kCardfileCodePage, &oem);
      if (bad != std::string_view::npos) {
        *problem = "card " + std::to_string(n + 1) + " holds \"" +
                   CharacterOf(static_cast<uint8_t>((*text)[bad]), kCardfileCodePage) +
                   "\", which code page 437 cannot hold";
        return false;
      }
      *text = std::move(oem);
    }
  }
  return true;
}

bool BuildCardfileTable(const std::vector<Card>& cards, const std::string& dir,
                        TemporaryTable* table) {
  if (!table->Create(dir, CardfileFields())) return false;
  // Raised failures are not noted here; ImportFile wraps the call for that.
  const bool ok = FillTable(*table, [&](Table& t) {
    for (const Card& card : cards) {
      if (!t.AppendRecord(CardfileRecord(t.format(), card))) return false;
    }
    return true;
  });
  if (!ok) table->Remove();
  return ok;
}

bool ImportSameKind(const std::string& source_path, Table& target,
                    const ImportSettings& settings, ImportOutcome* outcome) {
  *outcome = ImportOutcome();
  Table source;
  bool opened = NotingFailures(&outcome->problem, [&] {
    return source.Open(source_path, OpenMode::kShared, Access::kReadOnly);
  });
  if (!opened) return false;
  const int kind = StructureKind(source.Structure());
  const uint32_t records = source.RecordCount();
  const uint64_t memo_bytes = MemoFileSize(source);
  const std::string charset = TableCharset(source, source_path);
  source.Close();
  if (!RoomForAppends(target, records, memo_bytes, &outcome->problem)) return false;
  const int want = StructureKind(target.Structure());
  if (kind != want) {
    outcome->problem = source_path + (want == kAddressBook ? " is not an Address Book"
                                                           : " is not a Generic");
    return false;
  }
  if (charset != kOemCharset) {
    ImportSettings marked = settings;
    marked.keep_deletion_marks = true;
    marked.exact_copy = true;
    return ImportMatched(source_path, MatchAllJoins(target.Structure(), target.Structure()),
                         target, marked, outcome);
  }
  return AppendFromTable(target, source_path, &outcome->appended);
}

bool ImportFile(ImportType type, const std::string& source_path, Table& target,
                const ImportJoins& joins, const std::vector<int>& fixed_widths,
                const ImportSettings& settings, ImportOutcome* outcome) {
  *outcome = ImportOutcome();
  if (type == ImportType::kSameKind) {
    return ImportSameKind(source_path, target, settings, outcome);
  }
  const std::string dir = DirectoryOfTable(target);
  TemporaryTable temporary;
  std::string source = source_path;
  std::string problem;
  TextImportReport report;
  VcardImportReport vcard_report;
  ImportSettings text_settings;
  const bool text = type == ImportType::kDelimited || type == ImportType::kFixedLength ||
                    type == ImportType::kVcard;
  switch (type) {
    case ImportType::kDelimited:
    case ImportType::kFixedLength: {
      const TextKind kind =
          type == ImportType::kDelimited ? TextKind::kDelimited : TextKind::kFixedLength;
      TextLayout layout;
      if (!FindTextLayout(source_path, kind, settings, target.Structure(), &layout, &problem)) {
        break;
      }
      FieldList fields;
      if (kind == TextKind::kDelimited) {
        std::string head;
        int64_t lines = 0;
        if (!NotingFailures(&problem, [&] {
              return ReadTextHead(source_path, layout, kFirstLineSearchBytes, &head) &&
                     CountLinesInFile(source_path, &lines);
            })) {
          break;
        }
        if (lines == 0 || head.empty()) {
          problem = "The import file is empty";
          break;
        }
        fields = DelimitedFieldsFor(head, layout, &report.columns);
      } else {
        for (int width : fixed_widths) {
          fields.push_back(TemporaryField(static_cast<int>(fields.size()) + 1, width));
        }
        std::string why;
        if (fields.empty() || !ValidateFields(fields, &why)) {
          problem = "give the fields' widths" + (why.empty() ? std::string() : ": " + why);
          break;
        }
      }
      BuildTextImport(source_path, kind, fields, layout, dir, settings, &temporary, &report,
                      &text_settings, &problem);
      break;
    }
    case ImportType::kCardfile: {
      std::vector<Card> cards;
      CardfileStatus status;
      if (ReadCardfileFile(source_path, &cards, &status, &problem)) {
        NotingFailures(&problem, [&] { return BuildCardfileTable(cards, dir, &temporary); });
      }
      break;
    }
    case ImportType::kDosList: {
      int64_t count = 0;
      if (ReadDosListTrailer(source_path, &count, &problem)) {
        BuildTextTable(source_path, TextKind::kDelimited, DosListFields(), dir, &temporary,
                       &problem);
      }
      break;
    }
    case ImportType::kVcard:
      BuildVcardImport(source_path, dir, settings, &temporary, &vcard_report, &text_settings,
                       &problem);
      break;
    default:
      break;
  }
  ImportSettings used_settings = text ? text_settings : settings;
  if (type != ImportType::kDbase) {
    used_settings.source_checked = true;
    used_settings.temporary_source = &temporary;
    if (!temporary.valid()) {
      outcome->problem = problem.empty() ? "cannot read " + source_path : problem;
      return false;
    }
    source = temporary.path();
  }
  ImportJoins used = joins;
  if (used.empty() && type == ImportType::kVcard) used = VcardDefaultJoins(settings.kind);
  Table probe;
  std::string why;
  if (!NotingFailures(&why, [&] {
        return probe.Open(source, OpenMode::kShared, Access::kReadOnly);
      })) {
    outcome->problem = why;
    return false;
  }
  if (used.empty()) {
    used = MatchAllJoins(probe.Structure(), target.Structure());
    if (used.empty()) {
      outcome->problem = "no field of the source has the name of a field of " + target.path();
      return false;
    }
  } else if (settings.joins_name_fields &&
             !JoinsNameFields(probe.Structure(), target.Structure(), used, target.path(),
                              &outcome->problem)) {
    return false;
  }
  probe.Close();
  return ImportMatched(source, used, target, used_settings, outcome);
}

}  // namespace rostelle
