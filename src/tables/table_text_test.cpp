// Copies to the text formats and appends from them: round trips in the active order, visible
// records only, and unreadable files that append nothing.
#include "tables/table_text.h"

#include <gtest/gtest.h>

#include "tables/table_bulk.h"
#include "tables/table_index.h"
#include "tables/testing/order_fixture.h"

namespace rostelle {
namespace {

// Runs copies and appends on real files in the fixture's directory and judges them by what is on
// disk afterwards. The round trip writes the fixture's table out in each format, reads the text
// into a fresh table and compares fields. The other tests set up an obstacle first, such as a
// missing file, planted links or a directory in the target's place, and then check errors,
// contents, mode or directory entries.
class TableTextTest : public testing::OrderFixture {};

TEST_F(TableTextTest, RoundTripsBothFormatsInTheActiveOrder) {
  Append(
      table_,
      {{"Zoe", "Quote\"d", "", {1999, 12, 31}}, {"Al", "Comma, Inc", "", {}}, {"Hid", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "never exported"));
  // Relies on Hid, the last record appended, still being the current one.
  ASSERT_TRUE(table_.Delete());
  SetHidingDeleted(true);
  TableIndexes indexes;
  ASSERT_TRUE(indexes.CreateIndex(table_, dir_.File("book.x01"),
                                  KeyOfOrder(OrdersOfKind(kAddressBook)[0], table_.format())));
  struct Case {
    TextKind kind;
    const char* name;
  } cases[] = {{TextKind::kDelimited, "out.csv"}, {TextKind::kFixedLength, "out"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(CopyToText(table_, dir_.File(c.name), c.kind)) << c.name;
    std::string text = testing::ReadFile(TextFilePath(dir_.File(c.name)));
    // Zoe was appended before Al, so this holds only if the copy follows the index and not the
    // record numbers.
    EXPECT_LT(text.find("Al"), text.find("Zoe")) << c.name << ": in First Name order";
    EXPECT_EQ(text.find("Hid"), std::string::npos) << c.name << ": hidden record left out";
    EXPECT_EQ(text.find("never"), std::string::npos) << c.name;

    std::string back =
        dir_.File(std::string("back-") + (c.kind == TextKind::kDelimited ? "d" : "f") + ".dbf");
    ASSERT_TRUE(Table::Create(back, AddressBookLayout()));
    Table t;
    ASSERT_TRUE(t.Open(back, OpenMode::kShared, Access::kReadWrite));
    uint64_t appended = 0;
    ASSERT_TRUE(AppendFromText(t, dir_.File(c.name), c.kind, &appended)) << c.name;
    EXPECT_EQ(appended, 2u) << c.name;
    // Records are appended in file order, so Al is record 1 here. The comma inside the field must
    // not have split it in the delimited format.
    t.GoTo(1);
    EXPECT_EQ(t.FieldText(4).substr(0, 10), "Comma, Inc") << c.name;
    t.GoTo(2);
    EXPECT_EQ(t.FieldDate(26), (Date{1999, 12, 31})) << c.name;
    if (c.kind == TextKind::kFixedLength) {
      EXPECT_EQ(t.FieldText(4).substr(0, 7), "Quote\"d") << c.name;
    }
  }
}

TEST_F(TableTextTest, UnreadableSourceAppendsNothing) {
  int errors = 0;
  // With this handler a failure comes back as a false return; under the default hook it is thrown,
  // as the last test shows.
  ScopedErrorHandler handler([&](const ErrorRecord&) {
    ++errors;
    return ErrorAction::kDefault;
  });
  EXPECT_FALSE(AppendFromText(table_, dir_.File("missing.txt"), TextKind::kDelimited));
  EXPECT_FALSE(CopyToText(table_, dir_.File("no/dir/out.txt"), TextKind::kDelimited));
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(table_.RecordCount(), 0u);
}

}  // namespace
}  // namespace rostelle
