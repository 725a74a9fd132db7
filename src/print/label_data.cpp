// Creating and filling the label data table.
#include "print/label_data.h"

#include <algorithm>
#include <optional>

#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/sort_keys.h"

namespace rostelle {
namespace {

// Writes the label table in one pass: DOMAKEPRO creates the file and opens it exclusively,
// DOFILLPRO appends the blank starting rows and then one group of rows per printed record.
// DOLBLABX and DOLBLGEN share AppendRecordRows and differ only in the kind they give the line
// composer. Each record is composed into lines, which LabelRow lays out as the bytes of one row. A
// false from any append travels up and stops the fill.
bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string::npos; }

void PutLine(std::string_view line, std::string* row, size_t offset) {
  std::string_view cut = line.substr(0, kLabelLineWidth);
  // Replaces as many bytes as it writes, so the row keeps its length and a short line keeps the
  // blanks behind it.
  row->replace(offset, cut.size(), cut);
}

bool Raise(ErrorRecord record) {
  RaiseError(record);
  return false;
}

// The barcode fields of each row, when the options ask for them and the label table has them.
class PostalFields {
 public:
  PostalFields(const Table& table, int kind, PostalOptions* options, const Table& labels)
      : table_(table), options_(options) {
    barcode_ = labels.FieldPosition("BARCODE");
    if (labels.FieldPosition("BARTYPE") != barcode_ + 1) barcode_ = 0;
    // Only an Address Book record has an address to take a code from.
    if (kind != kAddressBook) options_ = nullptr;
    country_ = table.FieldPosition("COUNTRY");
    postcode_ = table.FieldPosition("POSTCODE");
    address1_ = table.FieldPosition("ADDRESS1");
    address2_ = table.FieldPosition("ADDRESS2");
  }

  // Widens `row` (the lines' bytes) by the two fields and fills them for the current record;
  // a label without a barcode is counted.
  void Fill(std::string* row) {
    if (barcode_ == 0) return;
    size_t at = 1 + static_cast<size_t>(barcode_ - 1) * kLabelLineWidth;
    row->resize(at, ' ');
    row->append(kBarcodeWidth + kBarcodeTypeWidth, ' ');
    if (!options_) return;
    auto text = [this](int position) {
      return position > 0 ? table_.FieldText(position) : std::string_view();
    };
    std::optional<PostalCode> code =
        PostalCodeFor({text(country_), text(postcode_), text(address1_), text(address2_)},
                      options_->default_country, options_->ids, options_->pieces);
    if (!code || code->data.size() > kBarcodeWidth) {
      ++options_->left_out;
      if (!options_->ids.Valid() && !ZipDigits(text(postcode_)).empty() &&
          PostalCountryOf(text(country_), options_->default_country) ==
              PostalCountry::kUnitedStates) {
        ++options_->missing_ids;
      }
      return;
    }
    ++options_->pieces;
    row->replace(at, code->data.size(), code->data);
    row->replace(at + kBarcodeWidth, code->symbology.size(), code->symbology);
  }

 private:
  const Table& table_;
  PostalOptions* options_;
  int barcode_ = 0, country_ = 0, postcode_ = 0, address1_ = 0, address2_ = 0;
};

// Calls `each(unit)` with the table at each printed record, in printing order before a presort:
// the record of every unit, or with All Records every record from the current one to the end,
// else the current record (none at the end position); `unit` is null for a record of its own.
// False as soon as `each` is.
template <typename Each>
bool ForEachPrinted(Table& table, const LabelOptions& options, Each& each) {
  if (options.units) {
    for (const LabelUnit& unit : options.units->units) {
      table.GoTo(unit.recno);
      if (!each(&unit)) return false;
    }
    return true;
  }
  if (options.records == RecordRange::kCurrentRecord) return table.at_end() || each(nullptr);
  Table::SequentialScope walk(table);
  for (; !table.eof(); table.Skip()) {
    if (!each(nullptr)) return false;
  }
  return true;
}

// Sort for the post: the printed records' numbers and postcode-order keys are gathered in one
// walk, sorted, grouped, and the rows then written group by group, each copy one piece.
template <typename AppendOne>
bool AppendPresorted(const LabelSource& source, const LabelOptions& options,
                     AppendOne& append_one) {
  Table& table = source.table;
  PresortOptions& presort = *options.presort;
  OrderKeyBuilder key_of(OrdersOfKind(kAddressBook)[3], table.format());
  struct Entry {
    std::string key;
    uint32_t recno;
    const LabelUnit* unit;
  };
  std::vector<Entry> entries;
  auto gather = [&](const LabelUnit* unit) {
    Entry entry{{}, table.RecordNumber(), unit};
    key_of.Build(table.Record(), &entry.key);
    entries.push_back(std::move(entry));
    return true;
  };
  ForEachPrinted(table, options, gather);
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.recno < b.recno;
  });
  int copies = options.copies > 1 ? options.copies : 1;
  int country = table.FieldPosition("COUNTRY");
  int postcode = table.FieldPosition("POSTCODE");
  std::vector<SortingPrefixes> pieces;
  pieces.reserve(entries.size() * static_cast<size_t>(copies));
  for (const Entry& entry : entries) {
    table.GoTo(entry.recno);
    SortingPrefixes prefixes = SortingPrefixesOf(
        country > 0 ? table.FieldText(country) : std::string_view(),
        postcode > 0 ? table.FieldText(postcode) : std::string_view(), presort.default_country);
    for (int i = 0; i < copies; ++i) pieces.push_back(prefixes);
  }
  presort.result = Presort(pieces, presort.minimums);
  const PresortResult& result = presort.result;
  for (size_t at = 0; at < result.order.size(); ++at) {
    const Entry& entry = entries[result.order[at] / static_cast<uint32_t>(copies)];
    table.GoTo(entry.recno);
    bool first = at == 0 || result.group_of[at] != result.group_of[at - 1];
    std::string mark;
    if (first) {
      const PresortGroup& group = result.groups[static_cast<size_t>(result.group_of[at])];
      mark = group.Name() + " (" + std::to_string(group.count) + ")";
    }
    if (!append_one(entry.unit, mark)) return false;
  }
  return true;
}

// The rows of the printed records for a table of `kind`.
bool AppendRecordRows(int kind, const LabelSource& source, const LabelOptions& options,
                      Table& labels) {
  Table& table = source.table;
  LabelLineComposer composer(kind, source.layout, table.format(), source.texts,
                             options.letter_case);
  std::optional<LabelLineComposer> unit_composer;
  if (options.units) {
    unit_composer.emplace(kind, options.units->layout, table.format(), source.texts,
                          options.letter_case);
  }
  MemoReader memo = [&table](int position) { return table.FieldMemo(position); };
  // The label table's own width decides, so that every row fits it.
  int extra = labels.FieldPosition("BARCODE");
  if (extra == 0) extra = labels.FieldPosition("PRESORT");
  int n = std::min(extra > 0 ? extra - 1 : labels.FieldCount(), kMaxLabelLines);
  int mark = labels.FieldPosition("PRESORT");
  int copies = options.copies > 1 ? options.copies : 1;
  LabelLines lines;
  std::string row;
  PostalFields postal(table, kind, options.postal, labels);
  // One row of the current record (or of `unit`, at its record), with `group_mark` (the presort
  // group's name) when given.
  auto append_one = [&](const LabelUnit* unit, std::string_view group_mark) {
    if (unit && !unit->record.empty()) {
      unit_composer->Compose(unit->record, memo, n, &lines);
    } else {
      composer.Compose(table.Record(), memo, n, &lines);
    }
    LabelRow(lines, n, options.blank_lines, &row);
    postal.Fill(&row);
    if (options.presort) {
      row.resize(static_cast<size_t>(labels.format().record_length()) - kPresortMarkWidth, ' ');
      row.append(std::string(group_mark.substr(0, kPresortMarkWidth)));
      row.resize(static_cast<size_t>(labels.format().record_length()), ' ');
    }
    return labels.AppendRecord(row);
  };
  auto append = [&](const LabelUnit* unit) {
    for (int i = 0; i < copies; ++i) {
      if (!append_one(unit, {})) return false;
    }
    return true;
  };
  if (options.presort && kind == kAddressBook && mark > 0) {
    return AppendPresorted(source, options, append_one);
  }
  return ForEachPrinted(table, options, append);
}

}  // namespace

FieldList LabelDataFields(int lines, bool postal, bool presort) {
  FieldList fields;
  for (int n = 1; n <= lines; ++n) {
    fields.push_back({"LINE" + std::to_string(n), FieldType::kCharacter, kLabelLineWidth, 0});
  }
  if (postal) {
    fields.push_back({"BARCODE", FieldType::kCharacter, kBarcodeWidth, 0});
    fields.push_back({"BARTYPE", FieldType::kCharacter, kBarcodeTypeWidth, 0});
  }
  if (presort) fields.push_back({"PRESORT", FieldType::kCharacter, kPresortMarkWidth, 0});
  return fields;
}

void LabelRow(const LabelLines& lines, int n, BlankLines blank_lines, std::string* row) {
  // The first byte is the deleted flag, blank for a live record; two lines give 1 + 2 * 36 = 73
  // bytes.
  row->assign(1 + static_cast<size_t>(n) * kLabelLineWidth, ' ');
  int field = 0;
  for (int i = 0; i < n; ++i) {
    if (blank_lines == BlankLines::kOmit && IsBlank(lines[i])) continue;
    PutLine(lines[i], row, 1 + static_cast<size_t>(field++) * kLabelLineWidth);
  }
}

bool DOMAKEPRO(const LabelSource& source, const LabelOptions& options, const std::string& path) {
  if (options.lines < 1 || options.lines > kMaxLabelLines) {
    return Raise(
        TableErrorRecord(kEgArg, "Create error: a label has 1 to 12 lines", path, 0, "DOMAKEPRO"));
  }
  // The table is emptied in place (never through a link, never a file of another kind).
  if (!Table::Create(path, LabelDataFields(options.lines, options.postal != nullptr,
                                           options.presort != nullptr))) {
    return false;
  }
  Table labels;
  if (!labels.Open(path, OpenMode::kExclusive, Access::kReadWrite)) return false;
  return DOFILLPRO(source, options, labels);
}

bool DOFILLPRO(const LabelSource& source, const LabelOptions& options, Table& labels) {
  Table& table = source.table;
  // Back to the remembered record on every way out, a raised error included.
  struct Restore {
    Table& table;
    uint32_t recno;
    ~Restore() {
      try {
        table.GoTo(recno);
      } catch (const TableError&) {
        // The error that ended the fill is the one to report.
      }
    }
  } restore{table, table.RecordNumber()};
  if (options.records == RecordRange::kAllRecords) table.GoTop();
  std::string blank(static_cast<size_t>(labels.format().record_length()), ' ');
  bool filled = true;
  // Starting label 4 runs i = 1, 2, 3 and gives three blank rows; 1 or less gives none.
  for (int i = 1; filled && i < options.starting_label; ++i) filled = labels.AppendRecord(blank);
  if (filled) {
    filled = source.kind == kGeneric ? DOLBLGEN(source, options, labels)
                                     : DOLBLABX(source, options, labels);
  }
  filled = filled && labels.Commit();
  labels.Close();
  return filled;
}

bool DOLBLABX(const LabelSource& source, const LabelOptions& options, Table& labels) {
  return AppendRecordRows(kAddressBook, source, options, labels);
}

bool DOLBLGEN(const LabelSource& source, const LabelOptions& options, Table& labels) {
  return AppendRecordRows(kGeneric, source, options, labels);
}

}  // namespace rostelle
