// The fixture of the import tests: a fresh directory with an open Address Book target table,
// and source tables built from field values; for the command tests too, source tables built
// from rows and the temporary tables an import left.
#ifndef ROSTELLE_TRANSFER_CORE_IMPORT_TEST_SUPPORT_H_
#define ROSTELLE_TRANSFER_CORE_IMPORT_TEST_SUPPORT_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/testing/temp_dir.h"
#include "transfer/core/field_match.h"

namespace rostelle::import_test {

using Values = std::map<std::string, std::string>;  // field name -> stored text (memo: text)
using Row = std::vector<std::string>;                // values in field order

// Creates the table `path` with one record a row: a number for a numeric field, "T" for a true
// logical one, the text for the rest. Returns the path.
inline std::string MakeTableOfRows(const std::string& path, const FieldList& fields,
                                   const std::vector<Row>& rows) {
  EXPECT_TRUE(Table::Create(path, fields));
  Table t;
  EXPECT_TRUE(t.Open(path, OpenMode::kExclusive, Access::kReadWrite));
  for (const Row& row : rows) {
    Table::RecordEdit edit(t, Table::RecordEdit::Kind::kNewRecord);
    for (size_t i = 0; i < row.size(); ++i) {
      const int position = static_cast<int>(i) + 1;
      switch (fields[i].type) {
        case FieldType::kNumeric: edit.PutNumber(position, std::stod(row[i])); break;
        case FieldType::kLogical: edit.PutLogical(position, row[i] == "T"); break;
        default: edit.PutText(position, row[i]); break;
      }
    }
    EXPECT_TRUE(edit.Commit());
  }
  return path;
}

// The names of the temporary tables ("T$...") in `dir`.
inline std::vector<std::string> TemporaryTablesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("T$", 0) == 0) names.push_back(name);
  }
  return names;
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenTarget(AddressBookLayout()); }

  void OpenTarget(const FieldList& fields) {
    target_.Close();
    const std::string path = dir_.File(fields.size() == 8 ? "generic.dbf" : "book.dbf");
    ASSERT_TRUE(Table::Create(path, fields));
    ASSERT_TRUE(target_.Open(path, OpenMode::kShared, Access::kReadWrite));
  }

  Table& target() { return target_; }

  std::string Text(const char* name) {
    std::string_view text = target_.FieldText(target_.FieldPosition(name));
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
  }

  static ImportSettings Settings() {
    ImportSettings settings;
    settings.kind = kAddressBook;
    settings.today = Date{2025, 6, 15};
    return settings;
  }

  std::string MakeSource(const FieldList& fields, const std::vector<Values>& records,
                         const std::string& name = "source.dbf") {
    const std::string path = dir_.File(name);
    std::filesystem::remove(path);
    std::filesystem::remove(dir_.File(name.substr(0, name.size() - 3) + "dbt"));
    EXPECT_TRUE(Table::Create(path, fields));
    Table t;
    EXPECT_TRUE(t.Open(path, OpenMode::kExclusive, Access::kReadWrite));
    for (const Values& values : records) {
      Table::RecordEdit edit(t, Table::RecordEdit::Kind::kNewRecord);
      std::string record(edit.Record());
      for (const auto& [field, value] : values) {
        const int position = t.FieldPosition(field);
        const FieldSlot& slot = t.format().field(position);
        if (slot.desc.type == FieldType::kMemo) continue;
        std::string bytes = value;
        if (slot.desc.type == FieldType::kNumeric) {
          bytes.insert(0, static_cast<size_t>(slot.desc.width) - bytes.size(), ' ');
        }
        bytes.resize(static_cast<size_t>(slot.desc.width), ' ');
        record.replace(static_cast<size_t>(slot.offset), bytes.size(), bytes);
      }
      Table::RecordEdit raw(t, record);
      for (const auto& [field, value] : values) {
        const int position = t.FieldPosition(field);
        if (t.format().field(position).desc.type == FieldType::kMemo) raw.PutMemo(position, value);
      }
      EXPECT_TRUE(raw.Commit());
    }
    return path;
  }

  // Sets the language-driver byte of a table file.
  static void SetDriver(const std::string& path, uint8_t driver) {
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &driver, 1, 29), 1);
    ::close(fd);
  }

  testing::TempDir dir_;
  Table target_;
};

}  // namespace rostelle::import_test

#endif  // ROSTELLE_TRANSFER_CORE_IMPORT_TEST_SUPPORT_H_
