// Visibility filters from compiled conditions, with memo text read on demand.
#include "select/expr/table_filter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tables/memo_file.h"

namespace rostelle::expr {
namespace {

// The memo texts of the record being tested, one slot per field position, so that a view handed
// to the evaluator stays valid while it evaluates. Cleared before each record.
class MemoCache {
 public:
  MemoCache(const DbfFile& file, int field_count)
      : file_(file), texts_(field_count + 1), loaded_(field_count + 1, false) {}

  void Clear() { std::fill(loaded_.begin(), loaded_.end(), false); }

  std::string_view Text(int position, std::string_view stored) {
    if (position < 1 || position >= static_cast<int>(texts_.size())) return {};
    std::string& text = texts_[position];
    if (loaded_[position]) return text;
    loaded_[position] = true;
    text.clear();
    uint32_t block = 0;
    if (!ParseMemoPointer(stored, &block)) {
      ErrorRecord record;
      record.description = "Corruption detected: bad memo reference";
      record.filename = file_.path();
      record.gen_code = kEgCorruption;
      record.sub_system = "DBFNTX";
      record.operation = "MEMOREAD";
      record.can_default = true;
      RaiseError(record);
      return text;
    }
    const bool read = RunWithRetry([&](ErrorRecord* error) {
      text.clear();
      return file_.memo().Read(block, &text, error);
    });
    if (!read) text.clear();
    return text;
  }

 private:
  const DbfFile& file_;
  std::vector<std::string> texts_;
  std::vector<bool> loaded_;
};

}  // namespace

RecordFilter MakeRecordFilter(Filter filter, const DbfFile& file) {
  if (!filter.uses_memo()) {
    return [filter = std::move(filter)](std::string_view record) { return filter.Matches(record); };
  }
  auto cache = std::make_shared<MemoCache>(file, file.format().field_count());
  MemoReader reader = [cache](int position, std::string_view stored) {
    return cache->Text(position, stored);
  };
  return [filter = std::move(filter), cache, reader = std::move(reader)](std::string_view record) {
    cache->Clear();
    return filter.Matches(record, reader);
  };
}

}  // namespace rostelle::expr
