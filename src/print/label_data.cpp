// Creating and filling the label data table.
#include "print/label_data.h"

#include <algorithm>

#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string::npos; }

void PutLine(std::string_view line, std::string* row, size_t offset) {
  std::string_view cut = line.substr(0, kLabelLineWidth);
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

// The rows of the printed records for a table of `kind`.
bool AppendRecordRows(int kind, const LabelSource& source, const LabelOptions& options,
                      Table& labels) {
  Table& table = source.table;
  LabelLineComposer composer(kind, source.layout, table.format(), source.texts,
                             options.letter_case);
  MemoReader memo = [&table](int position) { return table.FieldMemo(position); };
  // The label table's own width decides, so that every row fits it.
  int barcode = labels.FieldPosition("BARCODE");
  int n = std::min(barcode > 0 ? barcode - 1 : labels.FieldCount(), kMaxLabelLines);
  int copies = options.copies > 1 ? options.copies : 1;
  LabelLines lines;
  std::string row;
  PostalFields postal(table, kind, options.postal, labels);
  auto append = [&]() {
    composer.Compose(table.Record(), memo, n, &lines);
    LabelRow(lines, n, options.blank_lines, &row);
    for (int i = 0; i < copies; ++i) {
      postal.Fill(&row);
      if (!labels.AppendRecord(row)) return false;
    }
    return true;
  };
  if (options.records == RecordRange::kCurrentRecord) return table.at_end() || append();
  Table::SequentialScope walk(table);
  for (; !table.eof(); table.Skip()) {
    if (!append()) return false;
  }
  return true;
}

}  // namespace

FieldList LabelDataFields(int lines, bool postal) {
  FieldList fields;
  for (int n = 1; n <= lines; ++n) {
    fields.push_back({"LINE" + std::to_string(n), FieldType::kCharacter, kLabelLineWidth, 0});
  }
  if (postal) {
    fields.push_back({"BARCODE", FieldType::kCharacter, kBarcodeWidth, 0});
    fields.push_back({"BARTYPE", FieldType::kCharacter, kBarcodeTypeWidth, 0});
  }
  return fields;
}

void LabelRow(const LabelLines& lines, int n, BlankLines blank_lines, std::string* row) {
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
  if (!Table::Create(path, LabelDataFields(options.lines, options.postal != nullptr))) {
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
