// rostelle-tool duplicates: the groups listed with their reasons, over the record set the
// options give; bad options and other kinds of table refused; nothing written.
#include <gtest/gtest.h>

#include "tool/tool_test_fixture.h"

namespace rostelle::testing {
namespace {

class ToolDuplicatesTest : public ToolTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"new", "addressbook", table_}).status, 0);
    for (const char* first : {"Robert", "Mary", "Bob"}) {
      ASSERT_EQ(Run({"append", table_, std::string("FIRST=") + first, "LAST=Smith",
                     "ADDRESS1=12 High Street", "POSTCODE=LS1 4AB"})
                    .status,
                0);
    }
  }
};

TEST_F(ToolDuplicatesTest, ListsTheGroupsAndWhyTheyMatch) {
  std::string before = ReadFile(table_);
  Result r = Run({"duplicates", table_});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("group 1 (score 73): records 1, 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  1: Robert Smith, 12 High Street, LS1 4AB\n"), std::string::npos);
  EXPECT_NE(r.out.find("same last name, robert = bob; same postcode, same house number, same "
                       "street"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("1 groups of probable duplicates, 2 records in them, 3 records searched"),
            std::string::npos);
  EXPECT_EQ(ReadFile(table_), before);  // only lists

  r = Run({"duplicates", table_, "--filter", "FIRST <> \"Bob\""});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("0 groups of probable duplicates, 0 records in them, 2 records searched"),
            std::string::npos)
      << r.out;
  r = Run({"duplicates", table_, "--threshold", "80"});
  EXPECT_NE(r.out.find("0 groups"), std::string::npos) << r.out;
}

TEST_F(ToolDuplicatesTest, RefusesBadOptionsAndGenericTables) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"duplicates", table_, "--threshold", "0"}, "--threshold needs a whole number from 1 to 100"},
      {{"duplicates", table_, "--threshold"}, "--threshold needs a value"},
      {{"duplicates", table_, "--colour"}, "--colour"},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  std::string generic = dir_.File("lines.dbf");
  ASSERT_EQ(Run({"new", "generic", generic}).status, 0);
  Result r = Run({"duplicates", generic});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is not an Address Book"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace rostelle::testing
