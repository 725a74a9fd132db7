// The record text of both kinds, line for line.
#include "tables/record_text.h"

#include <gtest/gtest.h>

#include <map>

#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

class RecordText : public ::testing::Test {
 protected:
  std::string TextOf(int kind, const std::map<std::string, std::string>& values,
                     DateFormat format = DateFormat::kAmerican) {
    std::string path = dir_.File(kind == kGeneric ? "gen.dbf" : "abx.dbf");
    EXPECT_TRUE(Table::Create(path, LayoutOfKind(kind)));
    Table table;
    EXPECT_TRUE(table.Open(path, OpenMode::kShared, Access::kReadWrite));
    Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
    for (const auto& [name, value] : values) {
      int position = table.FieldPosition(name);
      if (name == "MEMO") {
        edit.PutMemo(position, value);
      } else if (name == "DATE") {
        Date date;
        EXPECT_TRUE(ParseIsoDate(value, &date));
        edit.PutDate(position, date);
      } else {
        edit.PutText(position, value);
      }
    }
    EXPECT_TRUE(edit.Commit());
    return XREC2STR(table, kind, format);
  }
  testing::TempDir dir_;
};

TEST_F(RecordText, AddressBookLinesFollowTheirRules) {
  // The example: a name line ending in a blank, the empty mailing name, no title or company
  // line, the town line keeping the empty county's blanks, eight empty lines, memo and date.
  EXPECT_EQ(TextOf(kAddressBook, {{"MR_MS", "Mr."}, {"FIRST", "John"}, {"LAST", "Smith"},
                                  {"ADDRESS1", "1 High Street"}, {"TOWN", "Leeds"},
                                  {"POSTCODE", "LS1"}}),
            Join({"Mr. John Smith ", "", "1 High Street", "Leeds  LS1", "", "", "", "", "", "",
                  "", "", "", "  /  /  "}));
  // TITLE and ADDRESS2 empty: COMPANY follows MAIL_NAME, TOWN follows ADDRESS1.
  std::string text = TextOf(kAddressBook, {{"FIRST", "Ann"}, {"MI", "Q"}, {"HONORS", "OBE"},
                                           {"MAIL_NAME", "Ann Q OBE"}, {"COMPANY", "Acme"},
                                           {"ADDRESS1", "Mill Lane"}, {"TOWN", "York"},
                                           {"COUNTY", "N Yorks"}, {"USER3", "vip"},
                                           {"MEMO", "two\r\nlines  "}, {"DATE", "2024-02-29"}},
                            DateFormat::kBritish);
  EXPECT_EQ(text, Join({"Ann Q OBE", "Ann Q OBE", "Acme", "Mill Lane", "York N Yorks ", "", "",
                        "", "", "", "", "", "vip", "two\r\nlines", "29/02/24"}));
}

TEST_F(RecordText, GenericIsAlwaysEightLines) {
  EXPECT_EQ(TextOf(kGeneric, {{"LINE2", "  indented"}, {"LINE6", "last"}}),
            Join({"", "  indented", "", "", "", "last", "", "  /  /  "}));
}

TEST_F(RecordText, StoredBytesStayAsStored) {
  // Code page 437 bytes (e-acute, u-umlaut) are not converted here: the callers that show the
  // text convert it.
  std::string text = TextOf(kAddressBook, {{"LAST", "Ren\x82 M\x81ller"}});
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Ren\x82 M\x81ller ");
}

}  // namespace
}  // namespace rostelle
