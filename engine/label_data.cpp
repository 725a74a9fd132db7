// The label data table reader: field lookup by name, chunked record reads, code page 437 to
// UTF-8.
#include "engine/label_data.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/codepage.h"
#include "engine/regular_file.h"

namespace rostelle::engine {

bool LabelData::Open(const std::string& path, int lines, std::string* error) {
  // A FIFO or device named as the table would block the open below, or never end.
  std::string why;
  int probe = OpenRegularFile(path, &why);
  if (probe < 0) {
    *error = "Cannot open the label data table " + path + ": " + why;
    return false;
  }
  close(probe);
  ErrorRecord record;
  bool refused = false;
  if (!file_.Open(path, OpenMode::kShared, Access::kReadOnly, &record, &refused)) {
    *error = "Cannot open the label data table " + path + ": " +
             (refused ? std::string("another program holds it")
                      : record.description.empty() ? std::string("not a readable table")
                                                   : record.description);
    if (record.os_errno != 0 && !refused) {
      *error += std::string(" (") + std::strerror(record.os_errno) + ")";
    }
    return false;
  }
  int highest = 0;
  for (int n = 1; n <= kMaxLines; ++n) {
    int position = file_.format().Position("LINE" + std::to_string(n));
    if (position > 0 && file_.format().field(position).desc.type != FieldType::kCharacter) {
      position = 0;
    }
    position_[n - 1] = position;
    if (position > 0) highest = n;
  }
  if (highest == 0) {
    *error = "The label data table " + path + " has no LINE1 .. LINE12 text fields";
    file_.Close();
    return false;
  }
  lines_ = lines > 0 ? lines : highest;
  return true;
}

void LabelData::SetExtraFields(const std::vector<std::string>& names) {
  extra_position_.clear();
  for (const std::string& name : names) {
    int position = file_.format().Position(name);
    if (position > 0 && file_.format().field(position).desc.type != FieldType::kCharacter) {
      position = 0;
    }
    extra_position_.push_back(position);
  }
}

bool LabelData::ReadRows(uint32_t first, uint32_t count, Case letter_case,
                         std::vector<LabelRow>* rows, std::string* error) {
  rows->clear();
  if (first >= row_count()) return true;
  count = std::min(count, row_count() - first);
  const RecordFormat& format = file_.format();
  size_t length = static_cast<size_t>(format.record_length());
  buffer_.resize(length * count);
  ErrorRecord record;
  if (count > 0 && !file_.ReadRecords(first + 1, count, buffer_.data(), &record)) {
    *error = "Cannot read the label data table " + file_.path() + ": " + record.description;
    return false;
  }
  rows->resize(count);
  auto field_text = [&format](std::string_view bytes, int position) {
    const FieldSlot& slot = format.field(position);
    std::string_view text = bytes.substr(slot.offset, slot.desc.width);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
  };
  for (uint32_t r = 0; r < count; ++r) {
    std::string_view bytes(buffer_.data() + r * length, length);
    LabelRow& row = (*rows)[r];
    row.assign(lines_ + extra_position_.size(), std::string());
    for (size_t k = 0; k < extra_position_.size(); ++k) {
      if (extra_position_[k] > 0) row[lines_ + k] = OemToUtf8(field_text(bytes, extra_position_[k]));
    }
    for (int n = 1; n <= lines_ && n <= kMaxLines; ++n) {
      int position = position_[n - 1];
      if (position == 0) continue;
      std::string_view text = field_text(bytes, position);
      if (letter_case == Case::kUpper) {
        std::string upper(text);
        for (char& c : upper) c = OemUpper(c);
        row[n - 1] = OemToUtf8(upper);
      } else {
        row[n - 1] = OemToUtf8(text);
      }
    }
  }
  return true;
}

}  // namespace rostelle::engine
