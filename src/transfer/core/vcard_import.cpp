// Reading a vCard file into its temporary table, and the user's say over refused cards and
// characters code page 437 lacks.
#include "transfer/core/vcard_import.h"

#include <algorithm>

#include "tables/date.h"
#include "tables/error.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "transfer/core/charset.h"
#include "vcard/vcard_contact.h"

namespace rostelle {
namespace {

FieldType TypeOf(VcardFieldType type) {
  switch (type) {
    case VcardFieldType::kLogical: return FieldType::kLogical;
    case VcardFieldType::kDate: return FieldType::kDate;
    case VcardFieldType::kMemo: return FieldType::kMemo;
    default: return FieldType::kCharacter;
  }
}

// Failures raised while the table is filled become *problem (the first one).
ErrorHandler NoteFailure(std::string* problem) {
  return [problem](const ErrorRecord& error) {
    if (problem->empty()) *problem = DescribeError(error);
    return ErrorAction::kDefault;
  };
}

using TextWidths = std::array<int, kVcardFieldCount>;

FieldList SourceFields(const TextWidths* widths) {
  FieldList fields;
  for (int i = 0; i < kVcardFieldCount; ++i) {
    const VcardFieldInfo& info = InfoOf(static_cast<VcardField>(i));
    const FieldType type = TypeOf(info.type);
    const int text = widths == nullptr ? info.width : (*widths)[static_cast<size_t>(i)];
    const int width = type == FieldType::kMemo ? 10 : type == FieldType::kLogical ? 1
                      : type == FieldType::kDate                                  ? 8
                                                                                  : text;
    fields.push_back(FieldDescriptor{info.name, type, width, 0});
  }
  return fields;
}

// The widest value of each text field once in code page 437 (at least 1, at most the field's
// own width), read in a first pass over the file, so that the temporary table is no wider than
// the cards: with every field at its full width each card would take more than 7 KB.
bool MeasureWidths(const std::string& path, const std::array<std::string, 3>& sublists,
                   OemConverter& converter, TextWidths* widths, std::string* problem) {
  widths->fill(1);
  VcardReader reader;
  if (!reader.Open(path, problem)) return false;
  VcardCard card;
  VcardRefusal refusal;
  std::string oem;
  for (;;) {
    const VcardReader::Next next = reader.Read(&card, &refusal);
    if (next == VcardReader::Next::kEnd) return true;
    if (next == VcardReader::Next::kRefused) continue;
    const VcardContact contact = ContactOfCard(card, sublists);
    for (int i = 0; i < kVcardFieldCount; ++i) {
      const VcardFieldInfo& info = InfoOf(static_cast<VcardField>(i));
      const std::string& value = contact.values[static_cast<size_t>(i)];
      int& width = (*widths)[static_cast<size_t>(i)];
      if (info.type != VcardFieldType::kText || value.size() <= static_cast<size_t>(width)) {
        continue;  // a converted value is never longer than its UTF-8 bytes
      }
      converter.Convert(value, true, &oem);
      width = std::max(width, std::min(info.width, static_cast<int>(oem.size())));
    }
  }
}

}  // namespace

FieldList VcardSourceFields() { return SourceFields(nullptr); }

ImportJoins VcardDefaultJoins(int kind) {
  ImportJoins joins;
  for (int i = 0; i < kVcardFieldCount; ++i) {
    const VcardFieldInfo& info = InfoOf(static_cast<VcardField>(i));
    const char* target = kind == kGeneric ? info.generic : info.address_book;
    if (target != nullptr) joins.push_back({info.name, target});
  }
  return joins;
}

std::vector<std::string> RefusalLines(const VcardImportReport& report) {
  std::vector<std::string> lines;
  for (const VcardRefusal& r : report.refused) lines.push_back(r.reason);
  return lines;
}

bool BuildVcardTable(const std::string& path, const std::array<std::string, 3>& sublists,
                     const std::string& dir, TemporaryTable* table, VcardImportReport* report,
                     std::string* problem) {
  *report = VcardImportReport();
  VcardReader reader;
  if (!reader.Open(path, problem)) return false;
  OemConverter converter;
  if (!converter.Open(kUtf8Charset)) {
    *problem = "the character set UTF-8 cannot be converted";
    return false;
  }
  TextWidths widths;
  if (!MeasureWidths(path, sublists, converter, &widths, problem)) return false;
  ScopedErrorHandler handler(NoteFailure(problem));
  if (!table->Create(dir, SourceFields(&widths))) return false;
  Table t;
  if (!t.Open(table->path(), OpenMode::kExclusive, Access::kReadWrite) ||
      !table->CheckOpened(t)) {
    table->Remove();
    return false;
  }
  bool ok = true;
  {
    Table::AppendRun run(t);
    VcardCard card;
    VcardRefusal refusal;
    std::string oem, record, memo;
    for (;;) {
      VcardReader::Next next = reader.Read(&card, &refusal);
      if (next == VcardReader::Next::kEnd) break;
      if (next == VcardReader::Next::kRefused) {
        report->refused.push_back(refusal);
        continue;
      }
      const VcardContact contact = ContactOfCard(card, sublists);
      // The stored bytes of the record built here and appended in one write; the memo
      // follows once the record is there.
      record.assign(static_cast<size_t>(t.format().record_length()), ' ');
      memo.clear();
      int memo_position = 0;
      bool lacking = false;
      for (int i = 0; i < kVcardFieldCount; ++i) {
        const VcardFieldInfo& info = InfoOf(static_cast<VcardField>(i));
        const std::string& value = contact.values[static_cast<size_t>(i)];
        const int position = i + 1;
        const FieldSlot& slot = t.format().field(position);
        const size_t offset = static_cast<size_t>(slot.offset);
        switch (info.type) {
          case VcardFieldType::kLogical: record[offset] = value == "T" ? 'T' : 'F'; break;
          case VcardFieldType::kDate: {
            const std::string stored = value.empty() ? "" : DateToStored(DateFromStored(value));
            if (stored.size() == 8) record.replace(offset, 8, stored);
            break;
          }
          default: {
            if (value.empty()) break;
            if (converter.Convert(value, true, &oem) == OemConverter::Result::kNearest) {
              ++report->values_lacking;
              if (report->first.empty()) {
                report->first_character = converter.first_lacking();
                report->first = "\"" + converter.first_lacking() + "\" in " + info.name +
                                " of card " + std::to_string(card.number);
              }
              lacking = true;
            }
            if (info.type == VcardFieldType::kMemo) {
              memo = oem;
              memo_position = position;
            } else {
              record.replace(offset, std::min(oem.size(), static_cast<size_t>(slot.desc.width)),
                             oem, 0, static_cast<size_t>(slot.desc.width));
            }
          }
        }
      }
      ok = t.AppendRecord(record) && (memo.empty() || t.PutMemo(memo_position, memo));
      if (!ok) break;
      run.Appended();
      ++report->cards;
      if (lacking) report->records_lacking.push_back(report->cards);
    }
  }
  t.Close();
  if (!ok) table->Remove();
  return ok;
}

bool BuildVcardImport(const std::string& path, const std::string& dir,
                      const ImportSettings& settings, TemporaryTable* table,
                      VcardImportReport* report, ImportSettings* used, std::string* problem) {
  *used = settings;
  if (!BuildVcardTable(path, settings.sublists, dir, table, report, problem)) return false;
  used->source_checked = true;
  used->temporary_source = table;
  if (!report->refused.empty()) {
    const std::vector<std::string> lines = RefusalLines(*report);
    if (report->cards == 0 || !settings.accept_partial || !settings.accept_partial(lines)) {
      *problem = path + ": " + std::to_string(lines.size()) +
                 (lines.size() == 1 ? " card cannot be read: " : " cards cannot be read: ") +
                 lines.front();
      table->Remove();
      return false;
    }
  }
  if (!SettleUnrepresentable(settings, report->values_lacking, report->first,
                             report->records_lacking, used, problem)) {
    table->Remove();
    return false;
  }
  return true;
}

}  // namespace rostelle
