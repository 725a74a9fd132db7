// Find Duplicates and Undo Merge in the real program: the group reviewed in its dialog, a value
// chosen by selecting it, the merge written to the table (the kept record, the other marked, the
// journal beside the table), the refusal while another program holds a record, and Undo Merge
// putting every record back byte for byte; what each did stays in the status bar.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDialogUp = "wait window \"caption=Find Duplicates\" found=1 5000";
constexpr const char* kDialogGone = "wait window \"caption=Find Duplicates\" found=0 5000";
constexpr int kFindDuplicates = 4505;
constexpr int kUndoMerge = 4506;
constexpr int kRecordList1 = 7321;
constexpr int kMergeButton = 7341;

std::string RecordBytes(const std::string& dbf) {
  std::ifstream in(dbf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  return bytes.substr(header);
}

class Duplicates : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n");
    MakeTable(table_, kAddressBook,
              {{{"FIRST", "Mary"}, {"LAST", "Jones"}, {"ADDRESS1", "3 Mill Rd"}, {"DATE", "19930704"}},
               {{"FIRST", "Robert"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High St"},
                {"POSTCODE", "LS1 4AB"}, {"MEMO", "Met at the fair."}, {"DATE", "19930704"}},
               {{"FIRST", "Bob"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High Street"},
                {"POSTCODE", "LS1 4AB"}, {"PHONE_HOME", "0113 475 1230"}, {"DATE", "19930704"}}});
    original_ = RecordBytes(table_);
  }
  std::string table_;
  std::string original_;
};

TEST_F(Duplicates, MergeWritesTheChosenValuesAndUndoMergePutsEveryRecordBack) {
  RunResult r = Run({"choose view " + std::to_string(kFindDuplicates), kDialogUp,
                     "text active 7301", "text active 7302",
                     // Robert's address instead of the fuller one proposed.
                     "select active " + std::to_string(kRecordList1) + " " + Quoted("12 High St"),
                     "click active " + std::to_string(kMergeButton), kDialogGone, "status"});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> texts = Lines(r.log, "text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(Field(texts[0], "value"), "Group 1 of 1 (score 73)");
  EXPECT_NE(Field(texts[1], "value").find("same last name, robert = bob"), std::string::npos);
  Record kept = ReadRecord(table_, 2);
  EXPECT_EQ(kept["FIRST"], "Robert");
  EXPECT_EQ(kept["ADDRESS1"], "12 High St");
  EXPECT_EQ(kept["PHONE_HOME"], "0113 475 1230");
  EXPECT_EQ(kept["MEMO"], "Met at the fair.");
  EXPECT_NE(kept["_deleted"], "*");
  EXPECT_EQ(ReadRecord(table_, 3)["_deleted"], "*");
  EXPECT_EQ(RecordCount(table_), 3);
  EXPECT_TRUE(fs::exists(home_ / "velradd.mrj"));
  // What the command did stays in the status bar once the record is shown again.
  EXPECT_EQ(Field(Lines(r.log, "status").at(0), "text"), "1 merge of duplicates");

  r = Run({"choose view " + std::to_string(kUndoMerge), "status"}, {"IDOK"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(MessageBoxes(r),
            std::vector<std::string>{"Undo Merge: Undo the merge of record 3 into record 2? Every "
                                     "record goes back as it was before the merge."});
  EXPECT_EQ(Field(Lines(r.log, "status").at(0), "text"), "Merge undone");
  EXPECT_EQ(RecordBytes(table_), original_);
}

TEST_F(Duplicates, ARecordAnotherProgramHoldsRefusesTheMerge) {
  Table holder;
  ASSERT_TRUE(holder.Open(table_, OpenMode::kShared, Access::kReadWrite));
  holder.GoTo(3);
  ASSERT_TRUE(holder.LockRecord());
  RunResult r = Run({"choose view " + std::to_string(kFindDuplicates), kDialogUp,
                     "click active " + std::to_string(kMergeButton), "click active 2",
                     kDialogGone});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(MessageBoxes(r),
            std::vector<std::string>{
                "Find Duplicates: Can't write record when someone else is using it (record 3)"});
  EXPECT_EQ(RecordBytes(table_), original_);
}

}  // namespace
}  // namespace rostelle::e2e
