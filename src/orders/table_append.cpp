// Appending another table's records, fields matched by name and type.
#include "orders/table_append.h"

#include <algorithm>
#include <string>
#include <vector>

#include "orders/bulk_support.h"
#include "tables/layouts.h"

namespace rostelle {

using bulk::Fail;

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
  const bool committed = !appended_any || target.Commit();
  return ok && committed;
}

}  // namespace rostelle
