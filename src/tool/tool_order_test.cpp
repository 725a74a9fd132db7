// rostelle-tool's commands over sort orders and many records, run as a child process: dump in
// an order and through a condition, count, reindex, pack, export and append-text, and the bad
// input each refuses with one line and no change.
#include <gtest/gtest.h>

#include <filesystem>

#include "tables/table.h"
#include "tool/tool_test_fixture.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::Result;

// Fixture with an address book of four records: 1 Cy Smith, 2 Al Jones, 3 Bo Smithers, 4 Di Adams.
// Records 2 and 4 have no date. The record numbers expected in the tests follow from this list.
class ToolOrderTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ::setenv("ROSTELLE_WINDIR", dir_.path().c_str(), 1);
    ASSERT_EQ(Run({"new", "addressbook", table_}).status, 0);
    // First names, last names and dates each sort differently, so a dump in the wrong order shows.
    // Smith is also the beginning of Smithers, which tests how keys and filters treat a shared
    // prefix.
    const char* people[][3] = {{"Cy", "Smith", "2001-01-01"},
                               {"Al", "Jones", ""},
                               {"Bo", "Smithers", "1999-05-05"},
                               {"Di", "Adams", ""}};
    for (const auto& p : people) {
      Result r = Run({"append", table_, std::string("FIRST=") + p[0], std::string("LAST=") + p[1],
                      std::string("DATE=") + p[2]});
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  void TearDown() override { ::unsetenv("ROSTELLE_WINDIR"); }
  // The record numbers of a dump, in the order it lists them.
  std::vector<std::string> Numbers(const std::vector<std::string>& extra) {
    std::vector<std::string> lines = DumpLines(extra), numbers;
    for (size_t i = 1; i < lines.size(); ++i)
      numbers.push_back(lines[i].substr(0, lines[i].find('\t')));
    return numbers;
  }
  // A dump without its record-number column.
  static std::string WithoutNumbers(const std::string& dump) {
    // Makes dumps comparable when the same records have different numbers: "3\t \tBo" becomes "\t
    // \tBo". The heading loses its first column too, on both sides of a comparison.
    std::string out;
    for (size_t at = 0; at < dump.size();) {
      size_t end = dump.find('\n', at);
      if (end == std::string::npos) end = dump.size();
      size_t tab = dump.find('\t', at);
      // A tab beyond the end of this line belongs to a later one, and npos is larger than end as
      // well; in both cases the line is kept whole. The + 1 takes in the line feed, and substr
      // stops at the end of the text if there is none.
      out += dump.substr(tab < end ? tab : at, end + 1 - (tab < end ? tab : at));
      at = end + 1;
    }
    return out;
  }
  std::string Out(const std::vector<std::string>& args) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
};

using Nums = std::vector<std::string>;

TEST_F(ToolOrderTest, DumpInOrderFollowsEditsAndFilters) {
  // By last name: Adams, Jones, Smith, Smithers.
  EXPECT_EQ(Numbers({"--order", "2"}), (Nums{"4", "2", "1", "3"}));
  // Asking for one order builds the index files of all six.
  for (const char* ext : {".x01", ".x02", ".x03", ".x04", ".x05", ".x06"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_.File(std::string("book") + ext))) << ext;
  }
  // By date: the two blank dates come first, then 1999 and 2001.
  EXPECT_EQ(Numbers({"--order", "6"}), (Nums{"2", "4", "3", "1"}));
  // Edits through the tool keep the existing index files right.
  ASSERT_EQ(Run({"set", table_, "2", "LAST=Zeta"}).status, 0);
  ASSERT_EQ(Run({"append", table_, "FIRST=Ed", "LAST=Baker"}).status, 0);
  // Jones has become Zeta and moves from second place to last, while Baker goes in after Adams.
  // Both changes came from separate runs, so the index files on disk must have been updated.
  EXPECT_EQ(Numbers({"--order", "2"}), (Nums{"4", "5", "1", "3", "2"}));
  // The $ operator asks whether the left text occurs in the right one, so this finds Smith and
  // Smithers.
  EXPECT_EQ(Numbers({"--order", "2", "--filter", "upper(\"smith\")$upper(LAST)"}),
            (Nums{"1", "3"}));
  // An = between texts compares as far as the right-hand one goes, so "E" matches Ed.
  EXPECT_EQ(Numbers({"--filter", "FIRST = \"E\""}), (Nums{"5"}));

  ASSERT_EQ(Run({"delete", table_, "1"}).status, 0);
  // Deleting just marks the record, so it still counts among the five until --hide-deleted is
  // given. The filter then finds Smithers alone, since record 1 was Smith.
  EXPECT_EQ(Out({"count", table_}), "5\n");
  EXPECT_EQ(Out({"count", table_, "--hide-deleted"}), "4\n");
  EXPECT_EQ(Out({"count", table_, "--filter", "\"SMITH\"$upper(LAST)", "--hide-deleted"}), "1\n");
  EXPECT_EQ(Numbers({"--order", "1", "--hide-deleted"}), (Nums{"2", "3", "4", "5"}));
}

TEST_F(ToolOrderTest, ReindexAndPack) {
  EXPECT_EQ(Numbers({"--order", "1"}), (Nums{"2", "3", "1", "4"}));
  // The dump above created the index files. With one removed, reindex has to make it again.
  std::filesystem::remove(dir_.File("book.x03"));
  ASSERT_EQ(Run({"reindex", table_}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("book.x03")));

  ASSERT_EQ(Run({"delete", table_, "2"}).status, 0);
  ASSERT_EQ(Run({"delete", table_, "4"}).status, 0);
  {
    // Refused while another process has the table open; nothing changes.
    Table other;
    // A shared, read-only open in the test process is enough to stop pack, which needs the table
    // exclusively. The block closes it before pack is tried again.
    ASSERT_TRUE(other.Open(table_, OpenMode::kShared, Access::kReadOnly));
    const std::string before = ReadFile(table_);
    Result r = Run({"pack", table_});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
    // The first line feed is also the last character, so the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(ReadFile(table_), before);
  }
  ASSERT_EQ(Run({"pack", table_}).status, 0);
  std::vector<std::string> lines = DumpLines();
  ASSERT_EQ(lines.size(), 3u);
  // Seven characters cover the new number, the deletion mark (blank here), an empty first field
  // and the name. Cy was record 1 and stays so; Bo moves from 3 to 2.
  EXPECT_EQ(lines[1].substr(0, 7), "1\t \t\tCy");
  EXPECT_EQ(lines[2].substr(0, 7), "2\t \t\tBo");
  // By first name Bo, now record 2, precedes Cy. Index files from before the pack would still name
  // record 3.
  EXPECT_EQ(Numbers({"--order", "1"}), (Nums{"2", "1"})) << "index files rebuilt";
}

TEST_F(ToolOrderTest, QuotesSurviveTheCommaDelimitedRoundTrip) {
  std::string book = dir_.File("quotes.dbf");
  ASSERT_EQ(Run({"new", "addressbook", book}).status, 0);
  // Quotes stand inside a value, around one and at the end of one, the places where a delimited
  // reader could take them for the field's own. The second record does the same for a comma.
  ASSERT_EQ(Run({"append", book, "COMPANY=The \"Quote\" Co", "FIRST=\"Quoted\"",
                 "LAST=ends with quote\"", "DATE=2024-02-29", "LIST2=T"})
                .status,
            0);
  ASSERT_EQ(Run({"append", book, "COMPANY=next, record"}).status, 0);
  std::string csv = dir_.File("quotes.csv");
  ASSERT_EQ(Run({"export", book, csv, "--csv"}).status, 0);
  std::string back = dir_.File("back.dbf");
  ASSERT_EQ(Run({"new", "addressbook", back}).status, 0);
  EXPECT_EQ(Out({"append-text", back, csv, "--csv"}), "2\n");
  EXPECT_EQ(WithoutNumbers(Out({"dump", back})), WithoutNumbers(Out({"dump", book})));
}

TEST_F(ToolOrderTest, ALineBreakInAQuotedFieldAppendsNothing) {
  std::string book = dir_.File("breaks.dbf");
  ASSERT_EQ(Run({"new", "generic", book}).status, 0);
  std::string csv = dir_.File("breaks.csv");
  // Record 1 is good and record 2 has a line break inside its quotes. The count of 0 below shows
  // that the good record was not appended either, because the file is read through once before the
  // first append.
  testing::WriteFile(csv, "\"one\"\r\n\"line1\r\nline2\",\"x\"\r\n");
  Result r = Run({"append-text", book, csv, "--csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line break in field LINE1 of record 2"), std::string::npos) << r.err;
  EXPECT_EQ(Out({"count", book}), "0\n");
}

TEST_F(ToolOrderTest, ExportAndAppendTextRoundTrip) {
  struct Case {
    const char* flag;
    const char* file;
  } cases[] = {{"--csv", "out.csv"}, {"--sdf", "out.sdf"}};
  for (const Case& c : cases) {
    std::string out = dir_.File(c.file);
    ASSERT_EQ(
        Run({"export", table_, out, c.flag, "--order", "2", "--filter", "\"SMITH\"$upper(LAST)"})
            .status,
        0)
        << c.flag;
    std::string text = ReadFile(out);
    // If Smithers came first, both searches would stop at the same place, since it begins with
    // Smith. Requiring less, not less or equal, therefore proves the order.
    EXPECT_LT(text.find("Smith"), text.find("Smithers")) << c.flag;
    EXPECT_EQ(text.find("Jones"), std::string::npos) << c.flag;
    std::string back = dir_.File(std::string("back") + c.file + ".dbf");
    ASSERT_EQ(Run({"new", "addressbook", back}).status, 0);
    EXPECT_EQ(Out({"append-text", back, out, c.flag}), "2\n") << c.flag;
    EXPECT_EQ(Out({"count", back}), "2\n") << c.flag;
    // The records were 1 and 3 in the source and are 1 and 2 in the new table, so the number
    // column is left out.
    EXPECT_EQ(
        WithoutNumbers(Out({"dump", back})),
        WithoutNumbers(Out({"dump", table_, "--order", "2", "--filter", "\"SMITH\"$upper(LAST)"})))
        << c.flag;
  }
  std::string copy = dir_.File("copy.dbf");
  ASSERT_EQ(Run({"delete", table_, "3"}).status, 0);
  // Records are copied in the order asked for, so Al becomes record 1 and Bo record 2. Export has
  // no option to hide deleted records, and Bo arrives with his mark.
  ASSERT_EQ(Run({"export", table_, copy, "--dbf", "--order", "1"}).status, 0);
  Result r = Run({"dump", copy});
  EXPECT_NE(r.out.find("\n1\t \t\tAl"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n2\t*\t\tBo"), std::string::npos) << "deleted flag carried\n" << r.out;
}

TEST_F(ToolOrderTest, BadInputChangesNothing) {
  // This dump creates the index files, so that book.x01 exists to be compared after each case.
  ASSERT_EQ(Run({"dump", table_, "--order", "1"}).status, 0);
  std::string generic = dir_.File("gen.dbf");
  ASSERT_EQ(Run({"new", "generic", generic}).status, 0);
  testing::WriteFile(dir_.File("junk.dbf"), "not a table at all, just some text");
  testing::WriteFile(dir_.File("lines.txt"), "\"x\",\"y\"\r\n");
  // Contents taken before the first case. Each case is held against these same copies, so a change
  // would show at the case that made it.
  const std::string dbf = ReadFile(table_), x01 = ReadFile(dir_.File("book.x01"));
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"dump", table_, "--order", "9"}},
      {{"dump", table_, "--order"}},
      {{"dump", generic, "--order", "2"}},
      {{"dump", table_, "--filter", "LAST ="}},
      {{"dump", table_, "--filter", "NOSUCH = 1"}},
      {{"count", table_, "--order", "1"}},
      {{"count", dir_.File("missing.dbf")}},
      {{"reindex", dir_.File("junk.dbf")}},
      {{"pack", dir_.File("missing.dbf")}},
      {{"export", table_, dir_.File("e.txt")}},
      {{"export", table_, dir_.File("e.txt"), "--csv", "--sdf"}},
      {{"export", table_, table_, "--dbf"}},
      {{"export", table_, dir_.File("e.txt"), "--csv", "--filter", "1 +"}},
      {{"append-text", table_, dir_.File("missing.txt"), "--csv"}},
      {{"append-text", table_, dir_.File("lines.txt"), "--dbf"}},
      {{"append-text", dir_.File("junk.dbf"), dir_.File("lines.txt"), "--csv"}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << "one line: " << r.err;
    // Something on standard output is accepted if it has a tab in it, as the lines of a dump do;
    // other text there fails the case.
    EXPECT_TRUE(r.out.empty() || r.out.find('\t') != std::string::npos) << name << r.out;
    EXPECT_EQ(ReadFile(table_), dbf) << name;
    EXPECT_EQ(ReadFile(dir_.File("book.x01")), x01) << name;
  }
  // Checked once at the end for the export cases together: each must be refused before its output
  // file is created, even the one whose filter is found bad after the table is open.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("e.txt")));
}

}  // namespace
}  // namespace rostelle
