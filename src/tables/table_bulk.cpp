// Bulk operations over one table: condition, locate/continue, for-each, remove, copy, append.
#include "tables/table_bulk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "select/expr/filter.h"
#include "select/expr/table_filter.h"
#include "tables/dbf_header.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/sort_keys.h"

namespace rostelle {
namespace {

constexpr uint32_t kCopyChunk = 4096;  // records read per pass while removing

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A free name "<letter>$hhmmss<extension>" in `dir`, moving on a second when one is taken.
std::string TempName(const std::string& dir, char letter, const std::string& extension) {
  std::time_t now = std::time(nullptr);
  for (int i = 0; i < 86400; ++i) {
    std::time_t t = now + i;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char name[16];
    std::snprintf(name, sizeof name, "%c$%02d%02d%02d", letter, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string path = (dir.empty() ? std::string(".") : dir) + "/" + name + extension;
    if (!Exists(path) && !Exists(CompanionName(path, ".DBT"))) return path;
  }
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool Fail(int gen_code, const std::string& description, const std::string& file, int err,
          const char* operation) {
  RaiseError(
      TableErrorRecord(gen_code, description, file, err ? OsCodeFromErrno(err) : 0, operation));
  return false;
}

bool RequireExclusive(Table& table, const char* operation) {
  if (!table.is_open()) return Fail(kEgNoTable, "No table in use", "", 0, operation);
  if (table.shared() || table.read_only()) {
    return Fail(kEgShared, "Exclusive use required", table.path(), 0, operation);
  }
  return true;
}

// Rewrites the table file keeping the live records only, or none: the original
// header bytes with a new count, the kept records, the end-of-file byte; written beside the
// table, synced, renamed over it, then the table is reopened.
enum class Keep { kLive, kNone };

bool Rewrite(Table& table, Keep keep, const char* operation) {
  if (!RequireExclusive(table, operation)) return false;
  const std::string path = table.path();
  // A file shorter than its header says is damaged: rewriting it would drop the torn record.
  table.RecordCount();
  if (table.file().count_clamped()) {
    return Fail(kEgCorruption, "Table file is shorter than its header says", path, 0, operation);
  }
  UniqueFd original(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char prefix[kDbfPrefixSize];
  if (!original.valid() || PreadAll(original.get(), prefix, sizeof prefix, 0) != kDbfPrefixSize) {
    return Fail(kEgRead, "Read error", path, errno, operation);
  }
  const uint16_t header_length = ReadLe16(prefix + 8);
  std::string header(header_length, '\0');
  if (PreadAll(original.get(), header.data(), header.size(), 0) !=
      static_cast<int64_t>(header.size())) {
    return Fail(kEgRead, "Read error", path, errno, operation);
  }
  const std::string temp = TempName(XGETCUR(path), 'K', ".tmp");
  UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (temp.empty() || !out.valid()) return Fail(kEgCreate, "Create error", temp, errno, operation);
  struct stat st;
  if (::fstat(original.get(), &st) == 0) ::fchmod(out.get(), st.st_mode & 07777);

  const uint32_t count = table.RecordCount();
  const size_t length = table.format().record_length();
  uint64_t offset = header.size();
  uint32_t kept = 0;
  bool ok = true;
  if (keep == Keep::kLive) {
    std::string buffer(static_cast<size_t>(std::min(count, kCopyChunk)) * length, ' ');
    std::string kept_bytes;
    for (uint32_t first = 1; ok && first <= count; first += kCopyChunk) {
      uint32_t n = std::min(kCopyChunk, count - first + 1);
      ok = WithRetry([&](ErrorRecord* error) {
        return table.file().ReadRecords(first, n, buffer.data(), error);
      });
      kept_bytes.clear();
      for (uint32_t i = 0; ok && i < n; ++i) {
        std::string_view record(buffer.data() + i * length, length);
        if (record[0] == kRecordDeleted) continue;
        kept_bytes.append(record);
        ++kept;
      }
      if (ok && !PwriteAll(out.get(), kept_bytes, offset)) {
        ok = Fail(kEgWrite, "Write error", temp, errno, operation);
      }
      offset += kept_bytes.size();
    }
  }
  std::string end(1, kDbfEndOfFile);
  header.replace(1, 7, EncodeDateAndCount(kept));
  if (ok && (!PwriteAll(out.get(), header, 0) || !PwriteAll(out.get(), end, offset) ||
             ::fsync(out.get()) != 0)) {
    ok = Fail(kEgWrite, "Write error", temp, errno, operation);
  }
  out.Reset();
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = Fail(kEgWrite, "Rename error", path, errno, operation);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  original.Reset();
  table.Close();
  return table.Open(path, OpenMode::kExclusive, Access::kReadWrite);
}

}  // namespace

bool TableCondition::Set(Table& table, std::string_view text, DateFormat date_format) {
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    Clear(table);
    return true;
  }
  expr::CompileResult result = expr::Compile(text, table.format(), date_format);
  if (!result.ok()) {
    RaiseError(expr::ToErrorRecord(result.error, text));
    return false;
  }
  table.SetFilter(expr::MakeRecordFilter(std::move(*result.filter), table.file()));
  text_ = std::string(text);
  return true;
}

void TableCondition::Clear(Table& table) {
  table.SetFilter(nullptr);
  text_.clear();
}

bool Locator::Locate(Table& table, RecordPredicate predicate) {
  predicate_ = std::move(predicate);
  table.GoTop();
  return Search(table);
}

bool Locator::Continue(Table& table) {
  if (!predicate_) return found_ = false;
  if (!table.at_end()) table.Skip();
  return Search(table);
}

bool Locator::Search(Table& table) {
  ReadingWalk walk(table);
  for (; !table.eof(); table.Skip()) {
    if (predicate_(table)) return found_ = true;
  }
  return found_ = false;
}

uint64_t ForEachVisible(Table& table, const std::function<bool(Table& table)>& action) {
  uint64_t visited = 0;
  for (table.GoTop(); !table.eof(); table.Skip()) {
    ++visited;
    if (!action(table)) break;
  }
  return visited;
}

bool RemoveDeleted(Table& table) { return Rewrite(table, Keep::kLive, "PACK"); }

bool RemoveAll(Table& table) { return Rewrite(table, Keep::kNone, "ZAP"); }

bool CopyToTable(Table& source, const std::string& path) {
  if (!source.is_open()) return Fail(kEgNoTable, "No table in use", "", 0, "COPY");
  if (SameFile(source.path(), path)) {
    return Fail(kEgArg, "Cannot copy a table onto itself", path, 0, "COPY");
  }
  const FieldList fields = source.Structure();
  const std::string temp = TempName(XGETCUR(path), 'E', ".dbf");
  if (temp.empty()) return Fail(kEgCreate, "Create error", path, EEXIST, "COPY");
  const std::string temp_memo = MemoNameFor(temp);
  auto discard = [&] {
    ::unlink(temp.c_str());
    ::unlink(temp_memo.c_str());
    return false;
  };
  if (!Table::Create(temp, fields)) return discard();
  std::vector<int> memos;
  for (int i = 1; i <= source.FieldCount(); ++i) {
    if (source.format().field(i).desc.type == FieldType::kMemo) memos.push_back(i);
  }
  bool ok = true;
  {
    Table target;
    if (!target.Open(temp, OpenMode::kExclusive, Access::kReadWrite)) return discard();
    std::string record;
    ReadingWalk walk(source);
    ForEachVisible(source, [&](Table& t) {
      record.assign(t.Record());
      for (int m : memos) {
        const FieldSlot& slot = t.format().field(m);
        record.replace(slot.offset, slot.desc.width, slot.desc.width, ' ');
      }
      ok = target.AppendRecord(record);
      for (size_t i = 0; ok && i < memos.size(); ++i) {
        std::string text = t.FieldMemo(memos[i]);
        if (!text.empty()) ok = target.PutMemo(memos[i], text);
      }
      return ok;
    });
    ok = ok && target.Commit();
  }
  if (!ok) return discard();
  // The old table's memo and index files would not match the new table.
  const std::string old_memo = FindCompanion(path, ".DBT");
  for (int kind : {kAddressBook, kGeneric}) {
    for (const OrderSpec& order_spec : OrdersOfKind(kind)) {
      std::string index = FindCompanion(path, order_spec.extension);
      if (!index.empty()) ::unlink(index.c_str());
    }
  }
  const std::string memo = MemoNameFor(path);
  const bool new_memo = Exists(temp_memo);
  if (!old_memo.empty() && (old_memo != memo || !new_memo)) ::unlink(old_memo.c_str());
  if (new_memo && ::rename(temp_memo.c_str(), memo.c_str()) != 0) {
    Fail(kEgCreate, "Rename error", memo, errno, "COPY");
    return discard();
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    Fail(kEgCreate, "Rename error", path, errno, "COPY");
    return discard();
  }
  return true;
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
  // A blank record of the target, as AppendBlank writes one: C blank, L false, N zero.
  std::string blank(target.format().record_length(), ' ');
  for (const FieldSlot& slot : target.format().fields()) {
    if (slot.desc.type == FieldType::kLogical) blank[slot.offset] = 'F';
    if (slot.desc.type == FieldType::kNumeric || slot.desc.type == FieldType::kFloat) {
      std::string zero = slot.desc.decimals > 0 ? "0." + std::string(slot.desc.decimals, '0') : "0";
      if (zero.size() > static_cast<size_t>(slot.desc.width)) zero = "0";
      blank.replace(slot.offset + slot.desc.width - zero.size(), zero.size(), zero);
    }
  }
  bool ok = true;
  std::string record;
  Table::SequentialScope scope(source);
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
    ok = target.AppendRecord(record);
    for (const Pair& p : pairs) {
      if (!ok || p.to->desc.type != FieldType::kMemo) continue;
      std::string text = source.FieldMemo(p.from_position);
      if (!text.empty()) ok = target.PutMemo(p.to_position, text);
    }
    if (ok && appended != nullptr) ++*appended;
  }
  return ok;
}

}  // namespace rostelle
