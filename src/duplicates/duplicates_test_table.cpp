// Test tables for the duplicate finder.
#include "duplicates/duplicates_test_table.h"

#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "base/codepage.h"
#include "tables/layouts.h"

namespace rostelle::testing {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "dupXXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void MakeContactTable(const std::string& path, const std::vector<ContactRow>& rows) {
  if (!Table::Create(path, AddressBookLayout())) throw std::runtime_error("create " + path);
  Table table;
  if (!table.Open(path, OpenMode::kExclusive, Access::kReadWrite)) {
    throw std::runtime_error("open " + path);
  }
  for (const ContactRow& row : rows) {
    Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
    for (const auto& [name, value] : row) {
      int position = table.FieldPosition(name);
      if (position == 0) throw std::runtime_error("no field " + name);
      FieldType type = table.format().field(position).desc.type;
      if (type == FieldType::kMemo) {
        edit.PutMemo(position, Utf8ToOem(value));
      } else if (type == FieldType::kLogical) {
        edit.PutLogical(position, value == "T");
      } else {
        edit.PutText(position, Utf8ToOem(value));
      }
    }
    if (!edit.Commit()) throw std::runtime_error("append");
  }
  table.Commit();
}

std::string RecordBytes(const std::string& dbf) {
  std::ifstream in(dbf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 10) return bytes;
  size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  return bytes.substr(std::min(header, bytes.size()));
}

ContactFixture LoadContactFixture() {
  std::ifstream in(ROSTELLE_DUPLICATES_TESTDATA "/contacts.txt");
  if (!in) throw std::runtime_error("no contacts fixture");
  static const char* const kColumns[] = {"FIRST",    "LAST",       "COMPANY",   "ADDRESS1",
                                         "POSTCODE", "PHONE_HOME", "PHONE_WORK"};
  ContactFixture fixture;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream cut(line);
    std::string cell;
    while (std::getline(cut, cell, '|')) cells.push_back(cell);
    cells.resize(9);
    ContactRow row;
    for (int i = 0; i < 7; ++i) {
      if (!cells[static_cast<size_t>(i + 1)].empty()) row[kColumns[i]] = cells[static_cast<size_t>(i + 1)];
    }
    fixture.rows.push_back(row);
    fixture.groups.push_back(cells[0]);
  }
  return fixture;
}

}  // namespace rostelle::testing
