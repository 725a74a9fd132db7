// Fuzzes the table and memo readers, those of the other xBase programs included: the input
// becomes a table file and its memo file, under both memo names (.DBT and .FPT), which is opened
// and walked, every field of every record read. So that every dialect's header and values are
// reached, the input may be laid over a template table of each. Every failure must arrive as an
// error record; none may crash.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tables/table.h"
#include "tables/testing/xbase_tables.h"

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

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Walk(rostelle::Table& table, int64_t step) {
  int visited = 0;
  for (step > 0 ? table.GoTop() : table.GoBottom(); !table.eof() && !table.bof() && visited < 2000;
       table.Skip(step), ++visited) {
    for (int i = 1; i <= table.FieldCount(); ++i) table.GetField(i);
    (void)table.Deleted();
  }
}

// A table and its memo file of each dialect, with fields of every type the readers translate.
struct Template {
  std::string table;
  std::string memo;
};

std::vector<Template> MakeTemplates() {
  using namespace rostelle::testing;
  const std::string memo_pointer = "         8";
  std::vector<Template> out;
  out.push_back(
      {TableBytes(0x32,
                  {{"NAME", 'C', 4}, {"NICK", 'V', 5, 0, 0x02}, {"RAW", 'Q', 3}, {"N", 'I', 4},
                   {"Y", 'Y', 8}, {"T", 'T', 8}, {"B", 'B', 8, 2}, {"M", 'M', 4}, {"G", 'G', 4},
                   {"_NullFlags", '0', 1, 0, 0x05}},
                  {"Ann " + std::string("Bo\0\0\x02", 5) + "xyz" + Le(42, 4) + Le(123400, 8) +
                   Le(2459278, 4) + Le(1000, 4) + Le(BitsOf(3.75), 8) + Le(8, 4) + Le(0, 4) +
                   "\x01"}),
       FptBytes(64, 8, {"visual fox memo"})});
  out.push_back(
      {TableBytes(0x8C,
                  {{"A_LONG_FIELD_NAME_OF_DBASE_SEVEN", 'C', 4}, {"I", 'I', 4}, {"A", '+', 4},
                   {"O", 'O', 8}, {"S", '@', 8}, {"M", 'M', 10}, {"B", 'B', 10}, {"L", 'L', 1},
                   {"D", 'D', 8}},
                  {"Ann " + Dbase7Long(-7) + Dbase7Long(1) + Dbase7Double(-2.5) +
                   Dbase7Double(6.3e13) + "         1" + "          " + "T" + "20240229"}),
       Dbase4MemoBytes(512, {"dBASE 7 memo"})});
  out.push_back({TableBytes(0xF5,
                            {{"NAME", 'C', 4}, {"F", 'F', 8, 2}, {"N", 'N', 5}, {"M", 'M', 10},
                             {"G", 'G', 10}, {"L", 'L', 1}, {"D", 'D', 8}},
                            {"Ann " + std::string("   12.50") + "   -3" + memo_pointer +
                             "          " + "F" + "19991231"}),
                 FptBytes(512, 8, {"fox memo"})});
  out.push_back({TableBytes(0x8B, {{"NAME", 'C', 4}, {"M", 'M', 10}}, {"Ann          1"}),
                 Dbase4MemoBytes(1024, {"dBASE IV memo"})});
  return out;
}

// Lays `bytes` over `base` by exclusive or, growing it where they run longer.
std::string Overlay(std::string base, const uint8_t* bytes, size_t size) {
  if (base.size() < size) base.resize(size, '\0');
  for (size_t i = 0; i < size; ++i) base[i] = static_cast<char>(base[i] ^ bytes[i]);
  return base;
}

// The version bytes of every dialect the readers know.
constexpr uint8_t kVersions[] = {0x03, 0x83, 0x8B, 0xF5, 0xFB, 0x30, 0x31, 0x32, 0x04, 0x8C};

}  // namespace

// The first byte chooses: below the number of templates, the rest of the input is laid over that
// template's table and memo file; otherwise it picks a version byte for the table the input is
// (or none). The next two bytes give the table's part of the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Template> kTemplates = MakeTemplates();
  if (size < 3) return 0;
  const size_t mode = data[0];
  size_t table_size = data[1] | (data[2] << 8);
  data += 3;
  size -= 3;
  if (table_size > size) table_size = size;
  std::string table_bytes(reinterpret_cast<const char*>(data), table_size);
  std::string memo(reinterpret_cast<const char*>(data + table_size), size - table_size);
  if (mode < kTemplates.size()) {
    table_bytes = Overlay(kTemplates[mode].table, data, table_size);
    memo = Overlay(kTemplates[mode].memo, data + table_size, size - table_size);
  } else if (mode - kTemplates.size() < sizeof kVersions && !table_bytes.empty()) {
    table_bytes[0] = static_cast<char>(kVersions[mode - kTemplates.size()]);
  }
  const std::string table_path = WorkDir() + "/f.dbf";
  Write(table_path, table_bytes);
  Write(WorkDir() + "/f.DBT", memo);
  Write(WorkDir() + "/f.FPT", memo);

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
