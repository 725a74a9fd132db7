// TableIndexes: the open index files of one table as its active order and change observer.
#include "tables/table_index.h"

#include <array>
#include <utility>

#include "tables/file_io.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

constexpr uint32_t kBuildChunk = 4096;  // records read per pass while building

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool FormatHasFields(const OrderSpec& order_spec, const RecordFormat& format) {
  for (int position : order_spec.positions) {
    if (position < 1 || position > format.field_count()) return false;
  }
  return true;
}

}  // namespace

IndexKey KeyOfOrder(const OrderSpec& order_spec, const RecordFormat& format) {
  auto builder = std::make_shared<OrderKeyBuilder>(order_spec, format);
  IndexKey key;
  key.text = builder->expression();
  key.length = builder->key_length();
  key.type = order_spec.key == OrderKey::kDate ? KeyType::kDate : KeyType::kText;
  key.build = [builder](std::string_view record, std::string* out) { builder->Build(record, out); };
  return key;
}

std::optional<IndexKey> KeyForExpression(std::string_view text, const RecordFormat& format) {
  for (int kind : {0, 1}) {
    for (const OrderSpec& order_spec : OrdersOfKind(kind)) {
      if (!FormatHasFields(order_spec, format)) continue;
      IndexKey key = KeyOfOrder(order_spec, format);
      if (SameTextIgnoringCase(key.text, text)) return key;
    }
  }
  return std::nullopt;
}

TableIndexes::~TableIndexes() { CloseIndexes(); }

bool TableIndexes::BuildFile(Table& table, const std::string& path, const IndexKey& key) {
  uint32_t count = table.RecordCount();
  if (!table.is_open()) return false;
  const size_t length = table.format().record_length();
  std::vector<IndexEntry> entries;
  entries.reserve(count);
  std::string buffer(static_cast<size_t>(std::min(count, kBuildChunk)) * length, ' ');
  std::string key_bytes;
  for (uint32_t first = 1; first <= count; first += kBuildChunk) {
    uint32_t n = std::min(kBuildChunk, count - first + 1);
    bool read = WithRetry([&](ErrorRecord* error) {
      if (table.file().ReadRecords(first, n, buffer.data(), error)) return true;
      error->can_retry = error->gen_code == kEgRead;
      return false;
    });
    if (!read) return false;
    for (uint32_t i = 0; i < n; ++i) {
      key.build(std::string_view(buffer.data() + i * length, length), &key_bytes);
      entries.push_back({key_bytes, first + i});
    }
  }
  return BuildIndex(path, key.length, key.text, std::move(entries), key.type);
}

bool TableIndexes::CreateIndex(Table& table, const std::string& path, IndexKey key) {
  CloseIndexes();
  if (!BuildFile(table, path, key)) return false;
  auto file = std::make_unique<IndexFile>();
  IndexOpenMode mode = table.read_only() ? IndexOpenMode::kReadOnly : IndexOpenMode::kReadWrite;
  if (!file->Open(path, mode)) return false;
  files_.push_back({std::move(file), std::move(key)});
  active_ = 1;
  cursor_ = std::make_unique<IndexCursor>(files_[0].file.get());
  Attach(table);
  return true;
}

bool TableIndexes::OpenIndexes(Table& table, const std::vector<std::string>& paths) {
  CloseIndexes();
  IndexOpenMode mode = table.read_only() ? IndexOpenMode::kReadOnly : IndexOpenMode::kReadWrite;
  std::vector<OpenIndex> opened;
  for (const std::string& path : paths) {
    auto file = std::make_unique<IndexFile>();
    if (!file->Open(path, mode)) return false;
    std::optional<IndexKey> key = KeyForExpression(file->key_text(), table.format());
    if (!key || key->length != file->key_length()) {
      RaiseError(TableErrorRecord(kEgCorruption, "Index key not usable with this table", path, 0,
                                  "SET INDEX"));
      return false;
    }
    opened.push_back({std::move(file), std::move(*key)});
  }
  files_ = std::move(opened);
  active_ = 0;
  if (!files_.empty()) Attach(table);
  return true;
}

void TableIndexes::CloseIndexes() {
  if (table_ != nullptr) {
    if (table_->order() == this) table_->SetOrder(nullptr);
    table_->SetObserver(nullptr);
    table_->SetCloseHook(nullptr);
  }
  table_ = nullptr;
  steps_scope_.reset();
  steps_depth_ = 0;
  cursor_.reset();
  files_.clear();
  active_ = 0;
}

void TableIndexes::Attach(Table& table) {
  table_ = &table;
  table.SetObserver(this);
  table.SetOrder(active_ > 0 ? this : nullptr);
  table.SetCloseHook([this] { CloseIndexes(); });
}

bool TableIndexes::SetOrder(int n) {
  if (n < 0 || n > count()) return false;
  active_ = n;
  cursor_ = n > 0 ? std::make_unique<IndexCursor>(active().file.get()) : nullptr;
  if (table_ != nullptr) table_->SetOrder(n > 0 ? this : nullptr);
  return true;
}

uint64_t TableIndexes::OrdinalPosition() {
  if (table_ == nullptr || active_ == 0) return table_ != nullptr ? table_->RecordNumber() : 0;
  if (table_->at_end()) return active().file->size() + 1;
  active().key.build(table_->Record(), &key_);
  return active().file->OrdinalOf(key_, table_->RecordNumber());
}

void TableIndexes::GoToOrdinal(uint64_t k) {
  if (table_ == nullptr) return;
  if (active_ == 0) {
    table_->GoTo(k > UINT32_MAX ? 0 : static_cast<uint32_t>(k));
    return;
  }
  table_->GoTo(k >= 1 && cursor_->GoToOrdinal(k) ? cursor_->recno() : 0);
}

TableIndexes::WalkScope::WalkScope(TableIndexes& indexes) {
  if (indexes.active_ > 0) scope_.emplace(indexes.active().file.get());
}

uint32_t TableIndexes::First() {
  return cursor_ != nullptr && cursor_->First() ? cursor_->recno() : 0;
}

uint32_t TableIndexes::Last() {
  return cursor_ != nullptr && cursor_->Last() ? cursor_->recno() : 0;
}

bool TableIndexes::SeekRecord(uint32_t recno, std::string_view record) {
  active().key.build(record, &key_);
  if (cursor_->Valid() && cursor_->recno() == recno && cursor_->key() == key_) return true;
  if (!cursor_->Seek(key_, recno)) return false;
  return cursor_->recno() == recno && cursor_->key() == key_;
}

uint32_t TableIndexes::Next(uint32_t recno, std::string_view record) {
  if (cursor_ == nullptr) return 0;
  // When the record's entry is gone (another program changed its key), the seek already
  // stands on the entry after where it was.
  if (SeekRecord(recno, record) && !cursor_->Next()) return 0;
  return cursor_->Valid() ? cursor_->recno() : 0;
}

uint32_t TableIndexes::Prev(uint32_t recno, std::string_view record) {
  if (cursor_ == nullptr) return 0;
  bool on = SeekRecord(recno, record) || cursor_->Valid();
  if (!on) return cursor_->Last() ? cursor_->recno() : 0;
  return cursor_->Prev() ? cursor_->recno() : 0;
}

void TableIndexes::BeginSteps() {
  if (steps_depth_++ == 0 && active_ > 0) steps_scope_.emplace(active().file.get());
}

void TableIndexes::EndSteps() {
  if (steps_depth_ > 0 && --steps_depth_ == 0) steps_scope_.reset();
}

void TableIndexes::RecordAppended(uint32_t recno, std::string_view record) {
  for (OpenIndex& index : files_) {
    index.key.build(record, &key_);
    index.file->Insert(key_, recno);
  }
}

void TableIndexes::RecordChanged(uint32_t recno, std::string_view before, std::string_view after) {
  for (OpenIndex& index : files_) {
    index.key.build(before, &key_);
    index.key.build(after, &other_key_);
    if (key_ != other_key_) index.file->Replace(key_, other_key_, recno);
  }
}

TableIndexes& IndexesOfSlot(int slot) {
  // The slots' tables are made first, so that they outlive the indexes attached to them.
  Tables();
  static std::array<TableIndexes, 2> slots;
  return slots[slot == 2 ? 1 : 0];
}

}  // namespace rostelle
