// Reading the label data table the report engine prints: a dBASE III table whose fields LINE1 ..
// LINEn (C 36) hold code page 437 text. Rows are read in file order, a few at a time, so a job
// of any length is never held in memory. Pure C++ over the table files (no Qt).
#ifndef ROSTELLE_ENGINE_LABEL_DATA_H_
#define ROSTELLE_ENGINE_LABEL_DATA_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/report_definition.h"
#include "tables/dbf_file.h"

namespace rostelle::engine {

// One row: its lines as UTF-8, trailing blanks removed; lines past line_count() are empty;
// then the extra fields' values, if any were asked for.
using LabelRow = std::vector<std::string>;

class LabelData {
 public:
  LabelData() = default;
  LabelData(const LabelData&) = delete;
  LabelData& operator=(const LabelData&) = delete;

  // Opens the table shared and read-only. `lines` is the definition's count (0: every LINE
  // field). On failure *error says why, naming the file.
  bool Open(const std::string& path, int lines, std::string* error);
  void Close() { file_.Close(); }

  // Other fields each row carries after its lines, in this order (a missing one reads blank;
  // values are never changed to upper case).
  void SetExtraFields(const std::vector<std::string>& names);

  uint32_t row_count() const { return file_.record_count(); }
  // How many lines each row has: the definition's count, else the highest LINEn in the table.
  int line_count() const { return lines_; }

  // Reads rows [first, first + count) (0-based, clipped to the table) into *rows, in upper case
  // when `upper`. False with *error when the file cannot be read.
  enum class Case { kAsStored, kUpper };
  bool ReadRows(uint32_t first, uint32_t count, Case letter_case, std::vector<LabelRow>* rows,
                std::string* error);

 private:
  DbfFile file_;
  int lines_ = 0;
  std::array<int, kMaxLines> position_{};  // field position of LINEn, 0 when missing
  std::vector<int> extra_position_;  // field positions of the extra fields, 0 when missing
  std::string buffer_;
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_LABEL_DATA_H_
