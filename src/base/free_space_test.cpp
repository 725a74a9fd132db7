// The free-space check and the folder its message names.
#include "base/free_space.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace rostelle {
namespace {

namespace fs = std::filesystem;

class FreeSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rostelle_space_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ + "/Book.dbf") << "x";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_F(FreeSpaceTest, TheMessageNamesTheFolderAsItIsOnDisk) {
  struct Case {
    std::string path, folder;
  } cases[] = {
      {dir_ + "/Book.dbf", dir_},   // a file: its folder, in its own case
      {dir_ + "/new.dbf", dir_},    // a file still to be made
      {dir_, dir_},                 // a folder: itself
      {dir_ + "/./Book.dbf", dir_},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NoRoomMessage("No room in", c.path), "No room in " + c.folder) << c.path;
  }
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(NoRoomMessage("No room in", "table.dbf"), std::string("No room in ") + cwd)
      << "a bare name lives in the current folder";
}

TEST_F(FreeSpaceTest, UnknownSpaceGivesTheBenefitOfTheDoubt) {
  EXPECT_GE(FreeBytes(dir_ + "/Book.dbf"), 0);
  EXPECT_GE(FreeBytes(dir_ + "/new.dbf"), 0) << "measured by its folder";
  EXPECT_EQ(FreeBytes("/nonexistent-dir/deeper/file.dbf"), -1);
  EXPECT_TRUE(HasRoomFor("/nonexistent-dir/deeper/file.dbf", 1LL << 40));
  EXPECT_TRUE(HasRoomFor(dir_, 0));
  EXPECT_FALSE(HasRoomFor(dir_, 1LL << 62)) << "more than any disk holds";
}

}  // namespace
}  // namespace rostelle
