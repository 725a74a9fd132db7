// Appending another table's records, fields matched by name and type.
#include "orders/table_append.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/free_space.h"
#include "orders/bulk_support.h"
#include "tables/layouts.h"
#include "tables/sort_keys.h"

namespace rostelle {

using bulk::Fail;

uint64_t MemoFileSize(const Table& table) {
  struct stat st;
  const MemoFile& memo = table.file().memo();
  if (!memo.is_open() || ::stat(memo.path().c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool RoomForAppends(const Table& target, uint64_t records, uint64_t memo_bytes,
                    std::string* problem) {
  constexpr uint64_t kIndexMargin = 96 * 1024;
  uint64_t per_record = target.format().record_length();
  const int kind = StructureKind(target.Structure());
  if (kind == kAddressBook || kind == kGeneric) {
    // Twice the estimate made before a file is built: a batch's new pages are half full.
    for (const OrderSpec& order_spec : OrdersOfKind(kind)) {
      per_record += 2 * uint64_t(order_spec.bytes_per_record);
    }
  }
  const uint64_t needed = records * per_record + memo_bytes + kIndexMargin;
  // More than needed - 1 bytes free: at least `needed` (at most some terabytes: no overflow).
  if (HasRoomFor(target.path(), static_cast<long long>(needed) - 1)) return true;
  *problem = "not enough space on the disk of " + target.path() + " for " +
             std::to_string(records) + " more records";
  return false;
}

bool AppendFromTable(Table& target, const std::string& path, uint64_t* appended) {
  if (appended != nullptr) *appended = 0;
  if (!target.is_open()) return Fail(kEgNoTable, "No table in use", "", 0, "APPEND FROM");
  Table source;
  if (!source.Open(path, OpenMode::kShared, Access::kReadOnly)) return false;
  struct Pair {
    const FieldSlot* from;
    const FieldSlot* to;
    int from_position, to_position;
  };
  std::vector<Pair> pairs;
  for (int i = 1; i <= source.FieldCount(); ++i) {
    const FieldSlot& from = source.format().field(i);
    int j = target.FieldPosition(from.desc.name);
    if (j == 0) continue;
    const FieldSlot& to = target.format().field(j);
    if (to.desc.type != from.desc.type) continue;
    bool same_shape = to.desc.width == from.desc.width && to.desc.decimals == from.desc.decimals;
    if (to.desc.type != FieldType::kCharacter && to.desc.type != FieldType::kMemo && !same_shape) {
      continue;  // numbers of another width would need reformatting; left blank
    }
    pairs.push_back({&from, &to, i, j});
  }
  const std::string blank = BlankRecord(target.format());
  bool ok = true;
  bool appended_any = false;
  std::string record;
  Table::SequentialScope scope(source);
  Table::AppendRun run(target);
  // Records appended meanwhile (the source may be the target itself) are not read.
  const uint32_t last = source.RecordCount();
  for (source.GoTop(); ok && !source.eof() && source.RecordNumber() <= last; source.Skip()) {
    record = blank;
    record[0] = source.Deleted() ? kRecordDeleted : ' ';
    for (const Pair& p : pairs) {
      if (p.to->desc.type == FieldType::kMemo) continue;
      std::string_view bytes = source.FieldBytes(p.from_position);
      std::string value(bytes.substr(0, std::min<size_t>(bytes.size(), p.to->desc.width)));
      value.resize(p.to->desc.width, ' ');
      record.replace(p.to->offset, p.to->desc.width, value);
    }
    // The record and its memo texts go in as one append.
    Table::RecordEdit edit(target, record);
    for (const Pair& p : pairs) {
      if (!ok || p.to->desc.type != FieldType::kMemo) continue;
      std::string text = source.FieldMemo(p.from_position);
      if (!text.empty()) ok = edit.PutMemo(p.to_position, text);
    }
    ok = ok && edit.Commit();
    if (ok) appended_any = true;
    run.Appended();
    if (ok && appended != nullptr) ++*appended;
  }
  run.Finish();
  const bool committed = !appended_any || target.Commit();
  return ok && committed;
}

}  // namespace rostelle
