// One label per household in the Print Records dialog: the count shown before printing, the
// households' rows, Cancel printing nothing, and the choice offered only where it applies.
#include <gtest/gtest.h>

#include <filesystem>

#include "print/print_dialog.h"
#include "print/print_templates.h"
#include "print/print_test_support.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"

namespace rostelle::testing {
namespace {

using win::HWND;
using Rows = std::vector<std::vector<std::string>>;

const std::vector<std::vector<std::pair<std::string, std::string>>> kTwoHouses = {
    {{"FIRST", "John"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High Street"}, {"POSTCODE", "LS1 4AB"}},
    {{"FIRST", "Ann"}, {"LAST", "Jones"}, {"MAIL_NAME", "Ann Jones"}, {"ADDRESS1", "3 Mill Rd"}},
    {{"FIRST", "Mary"}, {"LAST", "Smith"}, {"ADDRESS1", "12 HIGH ST"}, {"POSTCODE", "ls1 4ab"}},
    {{"FIRST", "Tom"}, {"LAST", "Smith"}, {"ADDRESS1", "12 High St."}, {"POSTCODE", "LS1 4AB"}}};

constexpr char kCount[] =
    "One Label per Household: 4 records print as 2 household labels: 2 labels saved.";

class PrintHouseholdsTest : public PrintTest {
 protected:
  void Answer(const std::vector<std::string>& answers) {
    win::ScriptStop();
    win::ScriptStart(answers, box_log_.c_str());
  }
  std::string DataFile() const {
    for (const std::string& name : EngineFiles()) {
      if (name.rfind("P$", 0) == 0) return (dir_ / name).string();
    }
    return {};
  }
};

TEST_F(PrintHouseholdsTest, ShowsTheLabelsSavedThenPrintsOneLabelPerHousehold) {
  MakeTable(kAddressBook, kTwoHouses);
  Answer({"IDOK"});
  Rows rows;
  Run([&](HWND dialog) {
    EXPECT_TRUE(Enabled(dialog, prt::kHouseholdBox));
    EXPECT_FALSE(Enabled(dialog, prt::kHouseholdNameList));
    Click(dialog, prt::kHouseholdBox);
    EXPECT_TRUE(Checked(dialog, prt::kHouseholdBox));
    EXPECT_TRUE(Enabled(dialog, prt::kHouseholdNameList));
    win::SendDlgItemMessage(dialog, prt::kHouseholdNameList, win::CB_SETCURSEL, 1, 0);
    HWND list = win::GetDlgItem(dialog, prt::kHouseholdNameList);
    win::SendMessage(dialog, win::WM_COMMAND, prt::kHouseholdNameList,
                     win::MAKELONG(win::LOWORD(reinterpret_cast<std::uintptr_t>(list)),
                                   win::CBN_SELCHANGE));
    Click(dialog, prt::kPreviewButton);
    rows = TableRows(DataFile());
    Click(dialog, win::IDCANCEL);
  });
  // Style 1 prints five lines: the name, title, company and the two address lines.
  EXPECT_EQ(rows, (Rows{{"John, Mary and Tom Smith", "12 High Street", "", "", ""},
                        {"Ann Jones", "3 Mill Rd", "", "", ""}}));
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), kCount);
  EXPECT_TRUE(PrintHeld.households) << "held for the next opening";
  EXPECT_EQ(PrintHeld.household_naming, HouseholdNaming::kFirstNames);
}

// Households sorted for the post: one presorted run whose pieces are the households.
TEST_F(PrintHouseholdsTest, WithSortForThePostEachHouseholdIsOnePiece) {
  MakeTable(kAddressBook, kTwoHouses);
  Store("ZUD", "Postal Country", "United Kingdom");
  Store("ZUD", "Presort 5-Digit Minimum", "1");
  Answer({"IDOK"});
  Rows rows;
  Run([&](HWND dialog) {
    Click(dialog, prt::kHouseholdBox);
    Click(dialog, prt::kBulkMailBox);
    Click(dialog, prt::kSortForPostBox);
    EXPECT_TRUE(Checked(dialog, prt::kHouseholdBox));
    EXPECT_TRUE(Checked(dialog, prt::kSortForPostBox));
    Click(dialog, prt::kPreviewButton);
    rows = TableRows(DataFile());
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(rows, (Rows{{"THE SMITH FAMILY", "12 HIGH STREET", "", "", "", "OUTWARD LS1 (1)"},
                        {"ANN JONES", "3 MILL RD", "", "", "", "MIXED (1)"}}));
  std::string unavailable =
      res::String(res::kIdsErrorPrintEngine) + ": " + res::String(res::kIdsEngineUnavailable);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "One Label per Household: 4 records print as 2 household labels: 2 "
                         "labels saved.",
                         unavailable, unavailable}))
      << "the count, then the labels and the summary go to the engine";
}

TEST_F(PrintHouseholdsTest, CancelAtTheCountPrintsNothing) {
  MakeTable(kAddressBook, kTwoHouses);
  PrintHeld.households = true;
  std::uintmax_t size = 1;
  Run([&](HWND dialog) {
    EXPECT_TRUE(Checked(dialog, prt::kHouseholdBox));
    Click(dialog, prt::kPreviewButton);  // no answer queued: Cancel
    size = std::filesystem::file_size(DataFile());
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(size, 0u) << "the label data table is not written";
  EXPECT_EQ(Boxes(), std::vector<std::string>{kCount});
}

TEST_F(PrintHouseholdsTest, OfferedOnlyForAllRecordsOfAnAddressBook) {
  MakeTable(kAddressBook, kTwoHouses);
  PrintHeld.households = true;
  Run([&](HWND dialog) {
    Click(dialog, prt::kCurrentRecordRadio);
    EXPECT_FALSE(Enabled(dialog, prt::kHouseholdBox));
    EXPECT_FALSE(Checked(dialog, prt::kHouseholdBox));
    Click(dialog, prt::kAllRecordsRadio);
    EXPECT_TRUE(Checked(dialog, prt::kHouseholdBox));
    Click(dialog, win::IDCANCEL);
  });
  Tables().CloseAll();
  MakeTable(kGeneric, {{{"LINE1", "one"}}});
  Run([&](HWND dialog) {
    EXPECT_FALSE(Enabled(dialog, prt::kHouseholdBox));
    Click(dialog, win::IDCANCEL);
  });
}

}  // namespace
}  // namespace rostelle::testing
