// Test helpers for the sort-order and bulk tests: an Address Book table in a fresh temporary
// directory, records appended by first name, last name, company and date, and the record
// numbers a walk visits.
#ifndef ROSTELLE_TABLES_TESTING_ORDER_FIXTURE_H_
#define ROSTELLE_TABLES_TESTING_ORDER_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle::testing {

struct Person {
  std::string first, last, company;
  Date date;  // empty unless set
};

class OrderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHidingDeleted(false);
    ::setenv("ROSTELLE_WINDIR", dir_.path().c_str(), 1);  // settings read by attaching orders
    ASSERT_TRUE(Table::Create(path_, AddressBookLayout()));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  }
  void TearDown() override {
    SetHidingDeleted(false);
    ::unsetenv("ROSTELLE_WINDIR");
  }

  static void Put(Table& t, const Person& p) {
    ASSERT_TRUE(t.PutText(2, p.first));
    ASSERT_TRUE(t.PutText(4, p.last));
    ASSERT_TRUE(t.PutText(8, p.company));
    ASSERT_TRUE(t.PutDate(26, p.date));
  }
  static void Append(Table& t, const std::vector<Person>& people) {
    for (const Person& p : people) {
      ASSERT_TRUE(t.AppendBlank());
      Put(t, p);
    }
  }
  // Record numbers from the top to the end in the table's current order and visibility.
  static std::vector<uint32_t> Walk(Table& t) {
    std::vector<uint32_t> seen;
    for (t.GoTop(); !t.eof(); t.Skip()) seen.push_back(t.RecordNumber());
    return seen;
  }
  static std::vector<uint32_t> WalkBack(Table& t) {
    std::vector<uint32_t> seen;
    for (t.GoBottom(); !t.bof() && !t.at_end(); t.Skip(-1)) seen.push_back(t.RecordNumber());
    return seen;
  }

  TempDir dir_;
  std::string path_ = dir_.File("book.dbf");
  Table table_;
};

}  // namespace rostelle::testing

#endif  // ROSTELLE_TABLES_TESTING_ORDER_FIXTURE_H_
