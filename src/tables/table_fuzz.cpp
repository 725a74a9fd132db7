// Fuzzes the table and memo readers: the input becomes a table file and its memo file (the first
// two bytes give the table's length), which is opened and walked, every field of every record
// read. Every failure must arrive as an error record; none may crash.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tables/table.h"

namespace {

// A directory for the two files, removed when the fuzzer exits.
class WorkDirectory {
 public:
  WorkDirectory() {
    char pattern[] = "/tmp/rostelle-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
  }
  ~WorkDirectory() {
    std::error_code ignored;
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& WorkDir() {
  static const WorkDirectory dir;
  return dir.path();
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Walk(rostelle::Table& table, int64_t step) {
  int visited = 0;
  for (step > 0 ? table.GoTop() : table.GoBottom(); !table.eof() && !table.bof() && visited < 2000;
       table.Skip(step), ++visited) {
    for (int i = 1; i <= table.FieldCount(); ++i) table.GetField(i);
    (void)table.Deleted();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t table_size = data[0] | (data[1] << 8);
  data += 2;
  size -= 2;
  if (table_size > size) table_size = size;
  const std::string table_path = WorkDir() + "/f.dbf";
  Write(table_path, data, table_size);
  Write(WorkDir() + "/f.DBT", data + table_size, size - table_size);

  rostelle::ScopedErrorHandler quiet(
      [](const rostelle::ErrorRecord&) { return rostelle::ErrorAction::kDefault; });
  rostelle::Table table;
  if (!table.Open(table_path, rostelle::OpenMode::kShared, rostelle::Access::kReadOnly)) return 0;
  Walk(table, 1);
  rostelle::SetHidingDeleted(true);
  {
    rostelle::Table::SequentialScope scope(table);
    Walk(table, 1);
  }
  Walk(table, -1);
  rostelle::SetHidingDeleted(false);
  table.GoTo(table.RecordCount());
  table.GoTo(0xFFFFFFFFu);
  return 0;
}
