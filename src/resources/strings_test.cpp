// Tests of the string table: the texts whose ids are fixed, the layouts built from it, and that
// string_ids.h and the table agree id for id.
#include "resources/strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "resources/string_ids.h"

namespace rostelle::res {
namespace {

TEST(StringsTest, FixedIdsHoldTheirTexts) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {9001, "Record"},
      {9002, "of"},
      {9003, "is marked for deletion"},
      {9004, "is a new record"},
      {9005, "Restore"},
      {9006, "Delete"},
      {9007, "Saving"},
      {9008, "Abandoning"},
      {9015, "Building Table"},
      {9017, "Address Books"},
      {9018, "Rostelle (Address Book) -"},
      {9023, "Generic"},
      {9024, "Rostelle (Generic) -"},
      {9032, "Import From"},
      {9035, "Creating Temporary Import File"},
      {9036, "Writing Temporary Import File"},
      {9037, "Importing"},
      {9039, "Export To"},
      {9042, "Exporting"},
      {9053, "Print"},
      {9054, "Undo Record"},
      {9070, "< All Fields >"},
      {9073, "Error: Unable to print or preview, make sure the report engine is closed"},
      {9081, "< Empty >"},
      {9188, "VELR.INI"},
      {9202, "Table View of"},
      {9210, "Creating temporary import file...Please wait"},
      {9211, "Counting Comma Delimited Records...Please wait"},
      {9214, "Across"},
      {9215, "Down"},
      {9216, "to a Page"},
      {9217, "Lines"},
      {9218, "You are already Printing or Previewing, close the Report Engine before you try to "
             "Print or Preview."},
      {9219, "Error: Running Report Engine"},
      {9240, "Equal to"},
      {9241, "Less than"},
      {9242, "Greater than"},
      {9243, "Less than or Equal to"},
      {9244, "Greater than or Equal to"},
      {9245, "Not Equal to"},
      {9246, "Contains"},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.id), c.text) << c.id;
}

TEST(StringsTest, LayoutsComeFromNameAndWidthPairs) {
  struct Field {
    int name_id;
    const char* name;
    int width;
  } fields[] = {
      {9089, "MR_MS", 10},      {9091, "FIRST", 13},      {9093, "MI", 2},
      {9095, "LAST", 18},       {9097, "HONORS", 12},     {9099, "MAIL_NAME", 36},
      {9101, "TITLE", 36},      {9103, "COMPANY", 36},    {9105, "ADDRESS1", 36},
      {9107, "ADDRESS2", 36},   {9083, "TOWN", 21},       {9085, "COUNTY", 15},
      {9087, "POSTCODE", 10},   {9109, "COUNTRY", 36},    {9111, "PHONE_HOME", 36},
      {9113, "PHONE_WORK", 36}, {9115, "PHONE_FAX", 36},  {9117, "PHONE_CAR", 36},
      {9119, "USER1", 36},      {9121, "USER2", 36},      {9123, "USER3", 36},
      {9125, "LIST1", 1},       {9127, "LIST2", 1},       {9129, "LIST3", 1},
      {9131, "MEMO", 10},       {9133, "DATE", 8},        {9135, "LINE1", 36},
      {9137, "LINE2", 36},      {9139, "LINE3", 36},      {9141, "LINE4", 36},
      {9143, "LINE5", 36},      {9145, "LINE6", 36},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(String(f.name_id), f.name) << f.name_id;
    EXPECT_EQ(StringNumber(f.name_id + 1), f.width) << f.name;
    EXPECT_EQ(String(f.name_id + 1), std::to_string(f.width)) << f.name << " width is digits only";
  }
}

TEST(StringsTest, ComposedTextsKeepTheirBlanks) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {kIdsMemoCell, "  <Memo>  "},
      {kIdsJoinArrow, "  ->  "},
      {kIdsRecoveringWithNewTable, "recoverring with new address book"},
      {kIdsErrorTryingToOpen, "An error occurred trying to open"},
      {kIdsNoSpaceForNewTable, "There is not enough space to create a New database in the folder"},
      {kIdsSettingMask, "Setting Mask..."},
      {kIdsDbaseImportFilter, "dBase"},
      {kIdsDbaseExportFilter, "dBASE"},
      {kIdsMustEnterLogical, "You must enter .T. or .F."},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.id), c.text) << c.id;
}

TEST(StringsTest, UnknownIdsAreEmpty) {
  for (int id : {0, -1, 9000, 9249, 4001}) {
    EXPECT_TRUE(String(id).empty()) << id;
    EXPECT_EQ(StringNumber(id), 0) << id;
  }
}

// The constants of string_ids.h, read from its source so that a constant added without a text
// (or a text added without a constant) is caught.
std::map<std::string, int> IdConstants() {
  std::ifstream in(ROSTELLE_STRING_IDS_HEADER);
  std::stringstream source;
  source << in.rdbuf();
  std::string text = source.str();
  std::map<std::string, int> constants;
  std::regex pattern(R"(constexpr\s+int\s+(kIds\w+)\s*=\s*(\d+)\s*;)");
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    constants[(*it)[1]] = std::stoi((*it)[2]);
  }
  return constants;
}

TEST(StringsTest, EveryNamedIdHasATextAndEveryTextAName) {
  std::map<std::string, int> constants = IdConstants();
  ASSERT_FALSE(constants.empty()) << "could not read " << ROSTELLE_STRING_IDS_HEADER;
  std::map<int, std::string> by_id;
  for (const auto& [name, id] : constants) {
    EXPECT_GE(id, 9001) << name;
    EXPECT_LE(id, 9248) << name;
    EXPECT_FALSE(String(id).empty()) << name << " = " << id;
    auto [it, inserted] = by_id.emplace(id, name);
    EXPECT_TRUE(inserted) << name << " and " << it->second << " share " << id;
  }
  for (int id = 9001; id <= 9248; ++id) {
    if (!String(id).empty()) {
      EXPECT_TRUE(by_id.count(id)) << id << " has no named constant";
    }
  }
}

}  // namespace
}  // namespace rostelle::res
