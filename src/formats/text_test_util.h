// Helpers for the text format tests: the two record layouts, records built from field values,
// a per-test temporary directory and an error handler that records what it is handed.
#ifndef ROSTELLE_FORMATS_TEXT_TEST_UTIL_H_
#define ROSTELLE_FORMATS_TEXT_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tables/error.h"
#include "tables/field.h"
#include "tables/layouts.h"

namespace rostelle::text_test {

inline FieldList AddressBookFields() { return AddressBookLayout(); }

inline FieldList GenericFields() { return GenericLayout(); }

// A record of `format` with the given stored field values (padded with blanks or cut to each
// width); missing values are blank.
inline std::string MakeRecord(const RecordFormat& format, const std::vector<std::string>& values,
                              char flag = kRecordLive) {
  std::string record(static_cast<size_t>(format.record_length()), ' ');
  record[0] = flag;
  for (size_t i = 0; i < values.size() && i < format.fields().size(); ++i) {
    const FieldSlot& slot = format.fields()[i];
    std::string value = values[i];
    value.resize(static_cast<size_t>(slot.desc.width), ' ');
    record.replace(static_cast<size_t>(slot.offset), value.size(), value);
  }
  return record;
}

// The field values of a record, as stored.
inline std::vector<std::string> FieldValues(const RecordFormat& format, std::string_view record) {
  std::vector<std::string> values;
  for (int i = 1; i <= format.field_count(); ++i) values.emplace_back(format.Bytes(record, i));
  return values;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets its own directory, removed afterwards, and a record of raised errors; the
// handler answers `answer_` (kDefault unless a test changes it).
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rostelle_formats_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::vector<ErrorRecord> errors_;
  std::function<ErrorAction(const ErrorRecord&)> answer_ = [](const ErrorRecord&) {
    return ErrorAction::kDefault;
  };
  ScopedErrorHandler handler_{[this](const ErrorRecord& record) {
    errors_.push_back(record);
    return answer_(record);
  }};
};

}  // namespace rostelle::text_test

#endif  // ROSTELLE_FORMATS_TEXT_TEST_UTIL_H_
