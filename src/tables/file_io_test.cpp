// File helpers: companion and memo names from a table path, the case-blind lookup, file modes
// copied to new files, temporary files that never replace anything, and error texts that carry
// the system's reason.
#include "tables/file_io.h"
#include "tables/temp_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tables/sort_keys.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

// Runs the helpers on real files where the disk matters: each such test makes its own
// testing::TempDir and fills it as needed. Modes are set with chmod and read back here through
// stat. What a TempFile does at the end of its life is seen by closing an inner scope and then
// looking at the directory, so the braces in those tests are part of the check.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(CompanionNameTest, ReplacesTheExtensionOfTheFileName) {
  struct Case {
    const char* table;
    const char* companion;  // with ".DBT"
    const char* memo;       // MemoNameFor
  } cases[] = {
      {"/d/clients", "/d/clients.DBT", "/d/clients.dbt"},
      {"/d/clinics", "/d/clinics.DBT", "/d/clinics.dbt"},
      {"a.dbf", "a.DBT", "a.dbt"},
      {"A.DBF", "A.DBT", "A.DBT"},
      {"a.Dbf", "a.DBT", "a.dbt"},
      {"a", "a.DBT", "a.dbt"},
      {"/d/my.books/clients", "/d/my.books/clients.DBT", "/d/my.books/clients.dbt"},
      {"/d/my.books/a.b.dbf", "/d/my.books/a.b.DBT", "/d/my.books/a.b.dbt"},
      {"./x.DBF", "./x.DBT", "./x.DBT"},
      {"/d/.hidden", "/d/.hidden.DBT", "/d/.hidden.dbt"},
      {"ab", "ab.DBT", "ab.dbt"},
  };
  for (const Case& c : cases) {
    // CompanionName takes ".DBT" as it is given, whereas MemoNameFor chooses the case: "a.Dbf" has
    // lower-case letters in its extension and so gives "a.dbt", not "a.DBT".
    EXPECT_EQ(CompanionName(c.table, ".DBT"), c.companion) << c.table;
    EXPECT_EQ(MemoNameFor(c.table), c.memo) << c.table;
  }
  OrderSpec order{};
  order.extension = ".x01";
  EXPECT_EQ(IndexPath("/d/clients", order), "/d/clients.x01");
  EXPECT_EQ(IndexPath("/d/my.books/A.DBF", order), "/d/my.books/A.x01");
}

TEST(CompanionNameTest, FindCompanionIgnoresCaseButNotTheBaseName) {
  testing::TempDir dir;
  // On a file system that tells case apart, "clients.Dbt" is neither "clients.DBT" nor
  // "clients.dbt", so only the search through the directory finds it, and the result is spelled as
  // on disk.
  testing::WriteFile(dir.File("clients.Dbt"), "");
  EXPECT_EQ(FindCompanion(dir.File("clients"), ".DBT"), dir.File("clients.Dbt"));
  EXPECT_EQ(FindCompanion(dir.File("CLIENTS.DBF"), ".DBT"), dir.File("clients.Dbt"));
  // "clinics" and "cli" share their first letters with the file's name; a match on a prefix would
  // wrongly return it.
  EXPECT_EQ(FindCompanion(dir.File("clinics"), ".DBT"), "");
  EXPECT_EQ(FindCompanion(dir.File("cli"), ".DBT"), "");
}

TEST(SameFileTest, OneFileBehindTwoNamesAndNeverNamesThatDifferInCase) {
  testing::TempDir dir;
  const std::string table = dir.File("book.dbf");
  testing::WriteFile(table, "x");
  testing::WriteFile(dir.File("other.dbf"), "x");
  testing::WriteFile(dir.File("Book.dbf"), "x");
  ASSERT_EQ(::symlink(table.c_str(), dir.File("link.dbf").c_str()), 0);
  ASSERT_EQ(::link(table.c_str(), dir.File("hard.dbf").c_str()), 0);
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {table, dir.File("BOOK.DBF"), false},  // no such file: the case tells them apart
      {table, dir.File("Book.dbf"), false},  // another file beside it
      {dir.File("missing.dbf"), dir.File("missing.dbf"), true},  // one name, existing or not
      {table, dir.File("link.dbf"), true},
      {table, dir.File("hard.dbf"), true},
      {table, dir.path() + "/./book.dbf", true},
      {table, dir.File("other.dbf"), false},
      {dir.File("missing.dbf"), dir.File("gone.dbf"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

TEST(FileModeTest, CopyFileModeGivesTheModeOfTheModel) {
  testing::TempDir dir;
  const std::string model = dir.File("model"), copy = dir.File("copy");
  testing::WriteFile(model, "");
  testing::WriteFile(copy, "");
  for (mode_t mode : {0600, 0640, 0664}) {
    // The umask does not apply to chmod, so the model has exactly this mode. Each round adds bits
    // to the last one, so from the second round on a copy left unchanged fails the comparison.
    ASSERT_EQ(::chmod(model.c_str(), mode), 0);
    UniqueFd like(::open(model.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd fd(::open(copy.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(CopyFileMode(like.get(), fd.get()));
    EXPECT_EQ(ModeOf(copy), mode);
  }
  EXPECT_FALSE(CopyFileMode(-1, -1));
  EXPECT_TRUE(SyncDirectory(copy));
  EXPECT_FALSE(SyncDirectory(dir.File("missing/x")));
}

TEST(TempFileTest, CreatesAFreshNameAndRemovesItUnlessKept) {
  testing::TempDir dir;
  ErrorRecord error;
  std::string kept;
  {
    TempFile first = TempFile::Create(dir.path(), 'E', ".dbf", &error);
    ASSERT_TRUE(first.valid()) << error.description;
    ASSERT_GE(first.fd(), 0);
    const std::string name = std::filesystem::path(first.path()).filename().string();
    EXPECT_EQ(name.size(), 12u) << name;
    EXPECT_EQ(name.substr(0, 2), "E$") << name;
    EXPECT_EQ(name.substr(8), ".dbf") << name;
    // The name of this second is taken: the next one moves on.
    TempFile second = TempFile::Create(dir.path(), 'E', ".dbf", &error);
    ASSERT_TRUE(second.valid()) << error.description;
    EXPECT_NE(second.path(), first.path());
    TempFile moved = std::move(second);
    // The move has to empty second: two owners of one name would both try to remove it.
    EXPECT_FALSE(second.valid());
    moved.CloseFd();
    EXPECT_EQ(moved.fd(), -1);
    EXPECT_TRUE(std::filesystem::exists(moved.path()));
    first.Keep();
    kept = first.path();
  }
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1) << "only the kept file stays";
}

TEST(TempFileTest, CreateAtNeverReplacesOrFollowsALink) {
  testing::TempDir dir;
  const std::string target = dir.File("target"), link = dir.File("link");
  testing::WriteFile(target, "precious");
  std::filesystem::create_symlink(target, link);
  for (const std::string& path : {target, link}) {
    ErrorRecord error;
    TempFile file = TempFile::CreateAt(path, &error);
    EXPECT_FALSE(file.valid()) << path;
    EXPECT_EQ(error.gen_code, kEgCreate) << path;
    EXPECT_EQ(error.os_errno, EEXIST) << path;
  }
  // The invalid objects are destroyed by now, so this also shows that a failed creation does not
  // remove the file or link it ran into.
  EXPECT_EQ(testing::ReadFile(target), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// What a killed maker left is removed by the next sweep; nothing a living maker holds, nothing
// the program did not make, and no link is.
TEST(TempFileTest, TheSweepRemovesOnlyWhatAGoneMakerLeft) {
  testing::TempDir dir;
  ErrorRecord error;
  TempFile held = TempFile::Create(dir.path(), 'T', ".dbf", &error);
  ASSERT_TRUE(held.valid()) << error.description;
  TempFile left = TempFile::Create(dir.path(), 'K', ".tmp", &error);
  ASSERT_TRUE(left.valid()) << error.description;
  const std::string left_path = left.path();
  left.Keep();
  left.CloseFd();  // as a kill leaves it: named, marked, its lock free
  if (::getxattr(left_path.c_str(), "user.rostelle.temporary", nullptr, 0) < 0) {
    GTEST_SKIP() << "no user extended attributes on this file system";
  }
  const std::string stray = dir.File("E$123456.dbf"), link = dir.File("T$123456.dbf");
  testing::WriteFile(stray, "not the program's");
  std::filesystem::create_symlink(stray, link);
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead_build = dir.File("book.x02.tmp" + std::to_string(gone) + "_0");
  const std::string live_build = dir.File("book.x02.tmp" + std::to_string(::getpid()) + "_0");
  testing::WriteFile(dead_build, "");
  testing::WriteFile(live_build, "");

  RemoveStaleTemporaryFiles(dir.path());
  EXPECT_TRUE(std::filesystem::exists(held.path())) << "its maker still holds it";
  EXPECT_FALSE(std::filesystem::exists(left_path)) << "its maker is gone";
  EXPECT_EQ(testing::ReadFile(stray), "not the program's");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(std::filesystem::exists(dead_build));
  EXPECT_TRUE(std::filesystem::exists(live_build));
}

TEST(TempFileTest, ForOpenFileRemovesOnlyTheFileItWasGiven) {
  testing::TempDir dir;
  const std::string path = dir.File("t.tmp");
  auto make = [&] {
    return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  };
  {
    UniqueFd fd = make();
    ASSERT_TRUE(fd.valid());
    // The descriptor stays with fd, which is why temp reports -1. temp is declared later and so
    // destroyed first, while fd is still open.
    TempFile temp = TempFile::ForOpenFile(fd.get(), path);
    EXPECT_EQ(temp.fd(), -1);
    EXPECT_EQ(temp.path(), path);
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "its own file is removed";
  {
    UniqueFd fd = make();
    ASSERT_TRUE(fd.valid());
    TempFile temp = TempFile::ForOpenFile(fd.get(), path);
    // Another file comes to hold the name meanwhile.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // fd keeps the unlinked file's inode in use, so this new file cannot be given the same one.
    // Only the name is equal, and that must not be enough for temp to remove it.
    testing::WriteFile(path, "someone else's");
  }
  EXPECT_EQ(testing::ReadFile(path), "someone else's");
}

TEST(ErrorTextTest, NamesTheSystemsReasonBesideTheCode) {
  EXPECT_EQ(DescribeError(TableErrnoRecord(kEgWrite, "Write error", "/d/t.dbf", ENOSPC)),
            "Write error: /d/t.dbf (DOS Error 29: No space left on device)");
  EXPECT_EQ(DescribeError(TableErrnoRecord(kEgOpen, "Open error", "/d/t.dbf", EACCES)),
            "Open error: /d/t.dbf (DOS Error 5: Permission denied)");
  // This record is given the DOS code directly and no errno, so the text ends after the number.
  // The two above start from an errno, which is mapped (ENOSPC to 29) and also supplies the
  // reason.
  EXPECT_EQ(DescribeError(TableErrorRecord(kEgOpen, "Open error", "/d/t.dbf", kOsFileNotFound)),
            "Open error: /d/t.dbf (DOS Error 2)");
}

}  // namespace
}  // namespace rostelle
