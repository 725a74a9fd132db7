// Record layouts from the string table, the structure check, XMKABX and XGETCUR.
#include "tables/layouts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>

#include "tables/table_layer.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

// Checks the layouts, the structure check, the directory part of a path and the creation of an
// Address Book table. The first three tests work on field lists and strings alone. Those on the
// fixture make real files in a temporary directory and judge XMKABX by what is on disk afterwards,
// since it returns nothing. The open tables are shared state behind Tables(), so the fixture
// closes them after each test.
TEST(LayoutsTest, LayoutsComeFromTheStringTable) {
  FieldList ab = AddressBookLayout();
  ASSERT_EQ(ab.size(), 26u);
  struct Case {
    int position;
    FieldDescriptor field;
  } cases[] = {
      {1, {"MR_MS", FieldType::kCharacter, 10, 0}}, {2, {"FIRST", FieldType::kCharacter, 13, 0}},
      {4, {"LAST", FieldType::kCharacter, 18, 0}},  {11, {"TOWN", FieldType::kCharacter, 21, 0}},
      {13, {"POSTCODE", FieldType::kCharacter, 10, 0}},
      {22, {"LIST1", FieldType::kLogical, 1, 0}},   {25, {"MEMO", FieldType::kMemo, 10, 0}},
      {26, {"DATE", FieldType::kDate, 8, 0}},
  };
  // Positions count from 1 and the list from 0, so position 4 (LAST) is ab[3].
  for (const Case& c : cases) EXPECT_EQ(ab[c.position - 1], c.field) << c.position;
  FieldList generic = GenericLayout();
  ASSERT_EQ(generic.size(), 8u);
  EXPECT_EQ(generic[0], (FieldDescriptor{"LINE1", FieldType::kCharacter, 36, 0}));
  EXPECT_EQ(generic[6].type, FieldType::kMemo);
  EXPECT_EQ(LayoutOfKind(kGeneric), generic);
}

TEST(LayoutsTest, StructureCheckAcceptsOnlyTheExactLayouts) {
  FieldList ab = AddressBookLayout();
  FieldList generic = GenericLayout();
  // The list comes in by value, so an edit changes a copy and `ab` and `generic` stay exact for
  // the cases that follow.
  auto changed = [](FieldList f, const std::function<void(FieldList&)>& edit) {
    edit(f);
    return f;
  };
  // After the two exact layouts, each case departs in one respect: a width, the number of fields,
  // their order, a name's case, a type or the decimals. One difference must be enough for
  // kOtherTable.
  struct Case {
    const char* name;
    FieldList fields;
    int kind;
  } cases[] = {
      {"address book", ab, kAddressBook},
      {"generic", generic, kGeneric},
      {"LAST of width 20", changed(ab, [](FieldList& f) { f[3].width = 20; }), kOtherTable},
      {"first three fields", FieldList(ab.begin(), ab.begin() + 3), kOtherTable},
      {"a 27th field",
       changed(ab, [](FieldList& f) { f.push_back({"EXTRA", FieldType::kCharacter, 5, 0}); }),
       kOtherTable},
      {"DATE before MEMO", changed(generic, [](FieldList& f) { std::swap(f[6], f[7]); }),
       kOtherTable},
      {"lower-case name", changed(generic, [](FieldList& f) { f[0].name = "line1"; }),
       kOtherTable},
      {"list flag as text",
       changed(ab, [](FieldList& f) { f[21].type = FieldType::kCharacter; }), kOtherTable},
      {"decimals on a date", changed(ab, [](FieldList& f) { f[25].decimals = 1; }), kOtherTable},
  };
  for (const Case& c : cases) EXPECT_EQ(StructureKind(c.fields), c.kind) << c.name;
}

TEST(LayoutsTest, DirectoryPartOfAPath) {
  struct Case {
    const char* path;
    const char* dir;
  } cases[] = {{"/home/a/velradd.dbf", "/home/a"}, {"velradd.dbf", ""}, {"/x.dbf", ""},
               {"a/b/", "a/b"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(XGETCUR(c.path), c.dir) << c.path;
}

// TearDown runs before the members are destroyed, so the tables are closed while dir_ still
// exists.
class MakeAddressBookTest : public ::testing::Test {
 protected:
  void TearDown() override { Tables().CloseAll(); }
  testing::TempDir dir_;
};

TEST_F(MakeAddressBookTest, CreatesAnEmptyAddressBookWithItsMemoFile) {
  std::string path = dir_.File("velradd.dbf");
  XMKABX(path);
  // An assertion, not an expectation: the checks below need the file to open.
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("velradd.dbt")));
  ASSERT_TRUE(Tables().Open(path, OpenMode::kShared, Access::kReadWrite));
  EXPECT_EQ(XCHKSTRU(), kAddressBook);
  EXPECT_EQ(Tables().table().RecordCount(), 0u);
  EXPECT_EQ(Tables().table().FieldCount(), 26);
  Tables().Close();
  EXPECT_EQ(XCHKSTRU(), kOtherTable) << "no table open";
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    // rfind with position 0 can match only at the start of the name, so 0 means a name beginning
    // with "C$" and anything else passes.
    EXPECT_NE(entry.path().filename().string().rfind("C$", 0), 0u) << "probe file left behind";
  }
}

TEST_F(MakeAddressBookTest, TakenProbeNamesAreLeftAlone) {
  // Occupy the probe names of the next few seconds; XMKABX must move past them untouched.
  std::time_t now = std::time(nullptr);
  std::vector<std::string> taken;
  // XMKABX reads the clock itself, perhaps a second or more after `now`. Five names in a row keep
  // its first choice a taken one even if the clock has moved on a little.
  for (int s = 0; s < 5; ++s) {
    std::time_t t = now + s;
    std::tm parts;
    localtime_r(&t, &parts);
    char name[32];
    std::snprintf(name, sizeof name, "C$%02d%02d%02d.tmp", parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    taken.push_back(dir_.File(name));
    // The known text shows up both a probe that was overwritten and one that was removed.
    testing::WriteFile(taken.back(), "someone else's");
  }
  std::string path = dir_.File("book.dbf");
  XMKABX(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  for (const std::string& file : taken) EXPECT_EQ(testing::ReadFile(file), "someone else's");
}

TEST_F(MakeAddressBookTest, UnwritableDirectoryCreatesNothing) {
  // The open of the probe fails because "missing" does not exist. That is not EEXIST, so XMKABX
  // gives up before Table::Create.
  XMKABX(dir_.File("missing/sub/book.dbf"));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing/sub/book.dbf")));
}

TEST_F(MakeAddressBookTest, PathWithoutDirectoryGoesToTheHomeDirectory) {
  // Copied into a string, since setenv may invalidate the pointer getenv returned. An unset HOME
  // is put back as an empty one, which DefaultDirectory treats alike.
  std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", dir_.path().c_str(), 1);
  XMKABX("plain.dbf");
  ::setenv("HOME", old_home.c_str(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("plain.dbf")));
}

}  // namespace
}  // namespace rostelle
