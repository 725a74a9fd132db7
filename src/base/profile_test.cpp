// Tests of the settings-file module: reading rules, edits that keep the rest of the file, the
// number forms, the Windows directory, and two processes writing at once.
#include "base/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace rostelle {
namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "profile_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/VELR.INI";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteRaw(const std::string& content) {
    std::ofstream(path_, std::ios::binary) << content;
  }
  std::string ReadRaw() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names of the files in the directory other than the settings file and its lock.
  std::vector<std::string> Strays() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name != "VELR.INI" && name != "VELR.INI.lock") out.push_back(name);
    }
    return out;
  }

  std::string dir_;
  std::string path_;
};

TEST_F(ProfileTest, ReadsValuesByTheProfileRules) {
  struct Case {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
  } cases[] = {
      {"plain", "[ZUD]\nLastIndex=2\n", "ZUD", "LastIndex", "0", "2"},
      {"missing key", "[ZUD]\nLastIndex=2\n", "ZUD", "LastRet", "1", "1"},
      {"missing section", "[ZUD]\nLastIndex=2\n", "GEN", "LastIndex", "0", "0"},
      {"section case", "[zud]\nLastIndex=2\n", "ZUD", "LastIndex", "0", "2"},
      {"key case", "[ZUD]\nLASTINDEX=2\n", "ZUD", "lastindex", "0", "2"},
      {"blanks trimmed", "[ZUD]\n  Date Format   =   3  \n", "ZUD", "Date Format", "1", "3"},
      {"tab trimmed", "[ZUD]\n\tKey\t=\tv\t\n", "ZUD", "Key", "", "v"},
      {"inner blanks kept", "[ZUD]\nKey=a  b\n", "ZUD", "Key", "", "a  b"},
      {"padded value", "[ZUD]\nLastDbfType=         1\n", "ZUD", "LastDbfType", "", "1"},
      {"header blanks", "[ ZUD LIST NAMES VELRADD ]\nList1Name=Friends\n",
       "ZUD LIST NAMES VELRADD", "List1Name", "LIST1", "Friends"},
      {"equals in value", "[ZUD]\nKey=a=b\n", "ZUD", "Key", "", "a=b"},
      {"empty value is a value", "[ZUD]\nKey=\n", "ZUD", "Key", "dflt", ""},
      {"comment ignored", "[ZUD]\n;Key=x\n", "ZUD", ";Key", "d", "d"},
      {"key before any section", "Key=x\n[ZUD]\n", "ZUD", "Key", "d", "d"},
      {"key of another section", "[GEN]\nKey=x\n[ZUD]\n", "ZUD", "Key", "d", "d"},
      {"first of two keys", "[ZUD]\nKey=one\nKey=two\n", "ZUD", "Key", "", "one"},
      {"second copy of section", "[ZUD]\nA=1\n[GEN]\n[zud]\nKey=x\n", "ZUD", "Key", "", "x"},
      {"crlf lines", "[ZUD]\r\nKey=v\r\nOther=w\r\n", "ZUD", "Key", "", "v"},
      {"no final newline", "[ZUD]\nKey=v", "ZUD", "Key", "", "v"},
      {"line without equals", "[ZUD]\nKey\nKey=v\n", "ZUD", "Key", "", "v"},
      {"default trailing blanks", "", "ZUD", "Key", "abc  ", "abc"},
      {"empty header", "[\nKey=x\n[ ]\nKey=y\n[ZUD]\nKey=v\n", "ZUD", "Key", "", "v"},
      {"backslashes kept", "[ZUD]\nLastDbfName=C:\\\\ZUD\\\\A.DBF\n", "ZUD", "LastDbfName", "",
       "C:\\\\ZUD\\\\A.DBF"},
  };
  for (const Case& c : cases) {
    WriteRaw(c.file);
    EXPECT_EQ(GetProfileText(path_, c.section, c.key, c.fallback), c.expected) << c.name;
  }
}

TEST_F(ProfileTest, MissingFileGivesTheDefault) {
  EXPECT_EQ(GetProfileText(path_, "ZUD", "LastDbfName", "velradd.dbf"), "velradd.dbf");
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ProfileTest, ValuesAreCutTo159Characters) {
  std::string long_value(200, 'x');
  long_value[158] = 'L';
  long_value[159] = 'C';
  WriteRaw("[ZUD]\nLastDbfName=" + long_value + "\n");
  std::string read = GetProfileText(path_, "ZUD", "LastDbfName", "");
  EXPECT_EQ(read.size(), 159u);
  EXPECT_EQ(read.back(), 'L');
  EXPECT_EQ(GetProfileText(path_, "ZUD", "Other", long_value).size(), 159u) << "default";

  std::string exact(159, 'y');
  ASSERT_TRUE(WriteProfileText(path_, "ZUD", "Exact", &exact));
  EXPECT_EQ(GetProfileText(path_, "ZUD", "Exact", ""), exact);
}

TEST_F(ProfileTest, EditsKeepEveryOtherLine) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    std::optional<std::string> value;  // nullopt deletes
    const char* after;
  } cases[] = {
      {"replace in place", "; mine\n\n[Other]\nX = 1\n[zud]\nlastindex = 0\nMore=1\n\n[End]\n",
       "ZUD", "LastIndex", "4",
       "; mine\n\n[Other]\nX = 1\n[zud]\nlastindex = 4\nMore=1\n\n[End]\n"},
      {"replace drops old trailing blanks", "[ZUD]\nKey=old   \n", "ZUD", "Key", "new",
       "[ZUD]\nKey=new\n"},
      {"replace empty value", "[ZUD]\nKey=\nB=2\n", "ZUD", "Key", "v", "[ZUD]\nKey=v\nB=2\n"},
      {"new key after last key", "[ZUD]\nA=1\n; note\nB=2\n\n[GEN]\nA=1\n", "ZUD", "C", "3",
       "[ZUD]\nA=1\n; note\nB=2\nC=3\n\n[GEN]\nA=1\n"},
      {"new key in empty section", "[ZUD]\n\n[GEN]\n", "ZUD", "C", "3",
       "[ZUD]\nC=3\n\n[GEN]\n"},
      {"new key in last section without newline", "[ZUD]\nA=1", "ZUD", "B", "2",
       "[ZUD]\nA=1\nB=2\n"},
      {"new section at end", "[ZUD]\nA=1\n", "GEN", "LastIndex", "1",
       "[ZUD]\nA=1\n\n[GEN]\nLastIndex=1\n"},
      {"new section after blank line", "[ZUD]\nA=1\n\n", "GEN", "K", "v",
       "[ZUD]\nA=1\n\n[GEN]\nK=v\n"},
      {"new section without final newline", "[ZUD]\nA=1", "GEN", "K", "v",
       "[ZUD]\nA=1\n\n[GEN]\nK=v\n"},
      {"new section in empty file", "", "ZUD", "K", "v", "[ZUD]\nK=v\n"},
      {"new section after a bare bracket", "[A]\n[", "ZUD", "K", "v", "[A]\n[\n\n[ZUD]\nK=v\n"},
      {"crlf file stays crlf", "[ZUD]\r\nA=1\r\n", "ZUD", "B", "2", "[ZUD]\r\nA=1\r\nB=2\r\n"},
      {"crlf replace", "[ZUD]\r\nA=1\r\n", "ZUD", "A", "9", "[ZUD]\r\nA=9\r\n"},
      {"value line break cut", "[ZUD]\n", "ZUD", "K", std::string("ok\n[Evil]\nX=1"),
       "[ZUD]\nK=ok\n"},
      {"delete key", "[ZUD]\nA=1\nB=2\nC=3\n", "ZUD", "b", std::nullopt, "[ZUD]\nA=1\nC=3\n"},
      {"delete duplicate keys", "[ZUD]\nA=1\nA=2\n[GEN]\nA=3\n", "ZUD", "A", std::nullopt,
       "[ZUD]\n[GEN]\nA=3\n"},
      {"delete missing key", "[ZUD]\nA=1\n", "ZUD", "Z", std::nullopt, "[ZUD]\nA=1\n"},
      {"padded number kept as written", "[ZUD]\nLastWinSize=1\n", "ZUD", "LastWinSize",
       PaddedNumber(0), "[ZUD]\nLastWinSize=         0\n"},
      {"last line ending in a lone CR", "[ZUD]\r", "ZUD", "K", "v", "[ZUD]\r\nK=v\n"},
      {"padded number rewritten", "[ZUD]\nLastWinSize=         1\n", "ZUD", "LastWinSize",
       PaddedNumber(0), "[ZUD]\nLastWinSize=         0\n"},
      {"same value leaves file", "[ZUD]\nA = 1  \n", "ZUD", "A", "1", "[ZUD]\nA = 1  \n"},
  };
  for (const Case& c : cases) {
    WriteRaw(c.before);
    const std::string* value = c.value ? &*c.value : nullptr;
    EXPECT_TRUE(WriteProfileText(path_, c.section, c.key, value)) << c.name;
    EXPECT_EQ(ReadRaw(), c.after) << c.name;
  }
  EXPECT_TRUE(Strays().empty());
}

TEST_F(ProfileTest, WritesReadBack) {
  struct Case {
    const char* section;
    const char* key;
    std::string value;
  } cases[] = {
      {"ZUD", "Date Format", "2"},
      {"ZUD", "LastDbfType", PaddedNumber(1)},
      {"ZUD LIST NAMES VELRADD", "List1Name", "Friends and family"},
      {"GEN", "Table Column 3", "LINE3"},
      {"ZUD", "Return Print Def T1", "a=b; c [d]"},
      {"ZUD", "Empty", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteProfileText(path_, c.section, c.key, &c.value)) << c.key;
  }
  for (const Case& c : cases) {
    std::string expected(c.value.find_first_not_of(' ') == std::string::npos
                             ? ""
                             : c.value.substr(c.value.find_first_not_of(' ')));
    EXPECT_EQ(GetProfileText(path_, c.section, c.key, "none"), expected) << c.key;
  }
  EXPECT_EQ(ProfileNumber(GetProfileText(path_, "ZUD", "LastDbfType", "")), 1);
}

TEST_F(ProfileTest, CreatesTheFileButNotForADeletion) {
  ASSERT_TRUE(WriteProfileText(path_, "ZUD", "A", nullptr));
  EXPECT_FALSE(fs::exists(path_)) << "deleting from a missing file";
  std::string one = "1";
  ASSERT_TRUE(WriteProfileText(path_, "ZUD", "A", &one));
  EXPECT_EQ(ReadRaw(), "[ZUD]\nA=1\n");
}

TEST_F(ProfileTest, KeepsTheFileMode) {
  WriteRaw("[ZUD]\n");
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  std::string v = "1";
  ASSERT_TRUE(WriteProfileText(path_, "ZUD", "A", &v));
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileTest, WritesThroughASymbolicLink) {
  std::string real = dir_ + "/real.ini";
  std::ofstream(real) << "[ZUD]\nA=1\n";
  fs::create_symlink(real, path_);
  std::string v = "2";
  ASSERT_TRUE(WriteProfileText(path_, "ZUD", "A", &v));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(GetProfileText(real, "ZUD", "A", ""), "2");
}

TEST_F(ProfileTest, DeletesASection) {
  WriteRaw("; head\n[ZUD]\nA=1\n[Gen List Names X]\nLine1Name=a\n; gone too\n[GEN]\nB=2\n"
           "[gen list names x]\nLine2Name=b\n");
  ASSERT_TRUE(DeleteProfileSection(path_, "GEN LIST NAMES X"));
  EXPECT_EQ(ReadRaw(), "; head\n[ZUD]\nA=1\n[GEN]\nB=2\n");
  EXPECT_TRUE(DeleteProfileSection(path_, "Missing"));
  EXPECT_EQ(ReadRaw(), "; head\n[ZUD]\nA=1\n[GEN]\nB=2\n");
}

TEST_F(ProfileTest, RefusesUnusableNames) {
  WriteRaw("[ZUD]\nA=1\n");
  std::string v = "x";
  struct Case {
    const char* section;
    const char* key;
  } cases[] = {
      {"", "A"}, {"  ", "A"}, {"ZUD", ""}, {"ZUD", "A=B"}, {"ZU]D", "A"},
      {"ZUD\n[X", "A"}, {"ZUD", "A\nB"}, {"ZUD", ";A"}, {"ZUD", "[A"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WriteProfileText(path_, c.section, c.key, &v)) << c.section << "/" << c.key;
  }
  EXPECT_FALSE(DeleteProfileSection(path_, ""));
  EXPECT_EQ(ReadRaw(), "[ZUD]\nA=1\n");
}

TEST_F(ProfileTest, FailsWhenTheDirectoryIsMissing) {
  std::string v = "2";
  EXPECT_FALSE(WriteProfileText(dir_ + "/no/such/dir/X.INI", "ZUD", "A", &v));
  EXPECT_FALSE(DeleteProfileSection(dir_ + "/no/such/dir/X.INI", "ZUD"));
}

TEST_F(ProfileTest, FailsWhenTheFileCannotBeRead) {
  fs::create_directory(path_);
  std::string v = "2";
  EXPECT_FALSE(WriteProfileText(path_, "ZUD", "A", &v));
  EXPECT_EQ(GetProfileText(path_, "ZUD", "A", "dflt"), "dflt");
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(Strays().empty());
}

TEST_F(ProfileTest, FailsWhenTheDirectoryCannotBeWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  WriteRaw("[ZUD]\nA=1\n");
  ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
  std::string v = "2";
  EXPECT_FALSE(WriteProfileText(path_, "ZUD", "A", &v));
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
  EXPECT_EQ(ReadRaw(), "[ZUD]\nA=1\n");
}

TEST_F(ProfileTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kKeys = 200;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        std::string value = std::to_string(p * 1000 + i);
        ok &= WriteProfileText(path_, "Shared", "P" + std::to_string(p) + "K" + std::to_string(i),
                               &value);
      }
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "P" + std::to_string(p) + "K" + std::to_string(i);
      EXPECT_EQ(GetProfileText(path_, "Shared", key, "lost"), std::to_string(p * 1000 + i))
          << key;
    }
  }
  EXPECT_TRUE(Strays().empty());
}

TEST(ProfileContentTest, EditsAndReadsInMemory) {
  EXPECT_EQ(FindProfileValue("[a]\nk = v \n", "A", "K"), std::optional<std::string>("v"));
  EXPECT_EQ(FindProfileValue("[a]\nk=v\n", "A", "other"), std::nullopt);
  EXPECT_EQ(FindProfileValue("", "A", "K"), std::nullopt);
  std::string v = "1";
  EXPECT_EQ(EditProfileContent("", "A", "K", &v), std::optional<std::string>("[A]\nK=1\n"));
  EXPECT_EQ(EditProfileContent("[A]\nK=1\n", "a", "k", nullptr),
            std::optional<std::string>("[A]\n"));
  EXPECT_EQ(EditProfileContent("[A]\n", "A", "K=", &v), std::nullopt);
}

TEST(ProfileNumberTest, ReadsLeadingDigits) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"", 0},          {"3", 3},        {"  12abc", 12},      {"abc", 0},
      {"-3", 0},        {"\t7", 7},      {"         0", 0},   {"         1", 1},
      {"0042", 42},     {"4 2", 4},      {"99999999999", INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ProfileNumberTest, ReadsDecimals) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"1.5", 1.5},     {"-0.8", -0.8},         {" +2 ", 2},         {"\t1e-3\t", 0.001},
      {"0", 0},         {"", std::nullopt},     {"  ", std::nullopt}, {"+", std::nullopt},
      {"1,5", std::nullopt},  {"1.5mm", std::nullopt}, {"junk", std::nullopt},
      {"1 5", std::nullopt},  {"++1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileDecimal(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ProfileNumberTest, WritesBothForms) {
  EXPECT_EQ(PlainNumber(3), "3");
  EXPECT_EQ(PlainNumber(0), "0");
  EXPECT_EQ(PaddedNumber(0), "         0");
  EXPECT_EQ(PaddedNumber(1), std::string(9, ' ') + "1");
  EXPECT_EQ(PaddedNumber(123456), "    123456");
  EXPECT_EQ(PaddedNumber(1234567890), "1234567890");
  for (int n : {0, 1, 6, 159, 65535}) {
    EXPECT_EQ(PaddedNumber(n).size(), 10u) << n;
    EXPECT_EQ(ProfileNumber(PaddedNumber(n)), n) << n;
    EXPECT_EQ(ProfileNumber(PlainNumber(n)), n) << n;
  }
}

// Sets or clears an environment variable for the length of a test.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(ProfileTest, FindsAndCreatesTheWindowsDirectory) {
  struct Case {
    const char* name;
    std::optional<std::string> windir, xdg, home;
    std::string expected;
  } cases[] = {
      {"windir", dir_ + "/w/", dir_ + "/x", dir_ + "/h", dir_ + "/w"},
      {"xdg", std::nullopt, dir_ + "/x", dir_ + "/h", dir_ + "/x/rostelle"},
      {"empty windir", std::string(), dir_ + "/x2", dir_ + "/h", dir_ + "/x2/rostelle"},
      {"home", std::nullopt, std::nullopt, dir_ + "/h", dir_ + "/h/.config/rostelle"},
      {"relative xdg ignored", std::nullopt, std::string("rel"), dir_ + "/h2",
       dir_ + "/h2/.config/rostelle"},
  };
  for (const Case& c : cases) {
    EnvOverride w("ROSTELLE_WINDIR", c.windir ? c.windir->c_str() : nullptr);
    EnvOverride x("XDG_CONFIG_HOME", c.xdg ? c.xdg->c_str() : nullptr);
    EnvOverride h("HOME", c.home ? c.home->c_str() : nullptr);
    EXPECT_EQ(WindowsDirectory(), c.expected) << c.name;
    struct stat st {};
    ASSERT_EQ(stat(c.expected.c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    EXPECT_EQ(ResolveProfilePath("VELR.INI"), c.expected + "/VELR.INI") << c.name;
  }
  EXPECT_EQ(ResolveProfilePath("/etc/other/X.INI"), "/etc/other/X.INI");
  EXPECT_EQ(ResolveProfilePath("sub/X.INI"), "sub/X.INI");
}

}  // namespace
}  // namespace rostelle
