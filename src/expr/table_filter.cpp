// Visibility filters from compiled conditions, with memo text read on demand.
#include "expr/table_filter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "expr/expr_scan.h"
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

// A condition that reads no memo: windows of records go through the direct tests at once.
class ScannedTest final : public RecordTest {
 public:
  explicit ScannedTest(Filter filter) : filter_(std::move(filter)), scan_(filter_.program()) {}
  ScannedTest(const ScannedTest&) = delete;
  ScannedTest& operator=(const ScannedTest&) = delete;

  bool Matches(std::string_view record) const override { return filter_.Matches(record); }
  size_t FindFirst(const char* records, size_t length, size_t count) const override {
    return scan_.FindFirst(records, length, count);
  }

 private:
  const Filter filter_;
  const RecordScan scan_;  // refers to filter_'s program
};

// A condition on memo text: record by record, each memo read at most once per record.
class MemoTest final : public RecordTest {
 public:
  MemoTest(Filter filter, const DbfFile& file)
      : filter_(std::move(filter)),
        cache_(file, file.format().field_count()),
        reader_([this](int position, std::string_view stored) {
          return cache_.Text(position, stored);
        }) {}
  MemoTest(const MemoTest&) = delete;
  MemoTest& operator=(const MemoTest&) = delete;

  bool Matches(std::string_view record) const override {
    cache_.Clear();
    return filter_.Matches(record, reader_);
  }

 private:
  const Filter filter_;
  mutable MemoCache cache_;
  const MemoReader reader_;
};

}  // namespace

RecordFilter MakeRecordFilter(Filter filter, const DbfFile& file) {
  if (!filter.uses_memo()) return RecordFilter(std::make_shared<ScannedTest>(std::move(filter)));
  return RecordFilter(std::make_shared<MemoTest>(std::move(filter), file));
}

}  // namespace rostelle::expr
