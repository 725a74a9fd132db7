// Tests of the help file reader on small literal help texts: topics, lookups, keyword search and
// the errors for malformed files.
#include "help/help_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rostelle {
namespace {

constexpr const char* kSample =
    "%% a small help file\n"
    "@dozar-help 1\n"
    "@title Sample Help\n"
    "@contents start\n"
    "@helponhelp using\n"
    "\n"
    "@topic intro\n"
    "@title Introduction\n"
    "@keywords Overview; tables\n"
    "Plain text.\n"
    "\n"
    "@topic start\n"
    "@title Contents\n"
    "@keywords contents\n"
    "- [[intro]]\n"
    "- [[find|Finding]]\n"
    "@topic find\n"
    "@title Find\n"
    "@context 4107\n"
    "@context 4108\n"
    "@keywords Find; Find Next; finding records\n"
    "@keywords Tables\n"
    "\n"
    "Use [[intro]].\n"
    "@topic using\n"
    "@title How to Use Help\n"
    "Search.\n";

HelpParseResult ParseOk(const std::string& text) {
  HelpParseResult result = HelpFile::Parse(text);
  EXPECT_TRUE(result.ok()) << result.error.ToString("test");
  return result;
}

TEST(HelpFileTest, ReadsTopicsInFileOrder) {
  HelpParseResult result = ParseOk(kSample);
  const HelpFile& file = result.file;
  EXPECT_EQ(file.title(), "Sample Help");
  ASSERT_EQ(file.topics().size(), 4u);
  const std::vector<std::string> ids = {"intro", "start", "find", "using"};
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(file.topics()[i].id, ids[i]) << i;

  const HelpTopic* find = file.FindById("find");
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->title, "Find");
  EXPECT_EQ(find->line, 17);
  EXPECT_EQ(find->body_line, 24);
  EXPECT_EQ(find->body, "Use [[intro]].");
  EXPECT_EQ(find->contexts, (std::vector<int>{4107, 4108}));
  EXPECT_EQ(find->keywords,
            (std::vector<std::string>{"Find", "Find Next", "finding records", "Tables"}));
  EXPECT_EQ(find->links, (std::vector<std::string>{"intro"}));
  EXPECT_EQ(file.FindById("start")->links, (std::vector<std::string>{"intro", "find"}));
}

TEST(HelpFileTest, LooksTopicsUp) {
  HelpParseResult result = ParseOk(kSample);
  const HelpFile& file = result.file;
  struct Case {
    const HelpTopic* found;
    const char* id;  // nullptr: no topic expected
    const char* what;
  } cases[] = {
      {file.FindByContext(4107), "find", "context 4107"},
      {file.FindByContext(4108), "find", "second context of a topic"},
      {file.FindByContext(4202), nullptr, "unknown context"},
      {file.FindById("intro"), "intro", "id"},
      {file.FindById("Intro"), nullptr, "ids are compared exactly"},
      {file.FindById(""), nullptr, "empty id"},
      {file.Contents(), "start", "contents named in the header"},
      {file.HelpOnHelp(), "using", "help on help named in the header"},
  };
  for (const Case& c : cases) {
    if (c.id == nullptr) {
      EXPECT_EQ(c.found, nullptr) << c.what;
    } else {
      ASSERT_NE(c.found, nullptr) << c.what;
      EXPECT_EQ(c.found->id, c.id) << c.what;
    }
  }
}

TEST(HelpFileTest, ContentsDefaultsToFirstTopicAndHelpOnHelpToNone) {
  HelpParseResult result = ParseOk("@dozar-help 1\n@topic a\n@title A\n@topic b\n@title B\n");
  ASSERT_NE(result.file.Contents(), nullptr);
  EXPECT_EQ(result.file.Contents()->id, "a");
  EXPECT_EQ(result.file.HelpOnHelp(), nullptr);
  EXPECT_EQ(result.file.FindById("a")->body, "");
}

TEST(HelpFileTest, SearchListsKeywordsStartingWithTheTypedText) {
  HelpParseResult result = ParseOk(kSample);
  const HelpFile& file = result.file;
  struct Case {
    const char* typed;
    std::vector<std::string> keywords;
  } cases[] = {
      {"find", {"Find", "Find Next", "finding records"}},
      {"FIND N", {"Find Next"}},
      {"  fi", {"Find", "Find Next", "finding records"}},
      {"t", {"tables"}},  // "tables" and "Tables" are one keyword, first spelling kept
      {"x", {}},
      {"finding recordsz", {}},
      {"", {"contents", "Find", "Find Next", "finding records", "Overview", "tables"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const HelpKeyword& k : file.SearchKeywords(c.typed)) got.push_back(k.keyword);
    EXPECT_EQ(got, c.keywords) << "typed \"" << c.typed << "\"";
  }
  std::vector<HelpKeyword> tables = file.SearchKeywords("tables");
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0].topics.size(), 2u);
  EXPECT_EQ(tables[0].topics[0]->id, "intro");
  EXPECT_EQ(tables[0].topics[1]->id, "find");
}

TEST(HelpFileTest, AcceptsCrLfLineEndsAndByteOrderMark) {
  HelpParseResult result =
      ParseOk("\xEF\xBB\xBF@dozar-help 1\r\n@topic a\r\n@title A\r\n@keywords k\r\n\r\nBody\r\n");
  const HelpTopic* a = result.file.FindById("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->title, "A");
  EXPECT_EQ(a->body, "Body");
  EXPECT_EQ(result.file.RenderHtml(*a), "<h1>A</h1>\n<p>Body</p>\n");
}

TEST(HelpFileTest, CommentsAreDroppedOutsidePreformattedText) {
  HelpParseResult result = ParseOk(
      "@dozar-help 1\n@topic a\n%% header comment\n@title A\nOne\n%% body comment\nTwo\n"
      "```\n%% kept\n@kept\n```\n");
  const HelpTopic& a = result.file.topics()[0];
  EXPECT_EQ(result.file.RenderHtml(a),
            "<h1>A</h1>\n<p>One</p>\n<p>Two</p>\n<pre>%% kept\n@kept</pre>\n");
}

TEST(HelpFileTest, ReportsLinksToMissingTopics) {
  HelpParseResult result = ParseOk(
      "@dozar-help 1\n@topic a\n@title A\nSee [[b]] and [[gone|x]].\n@topic b\n@title B\n"
      "Back to [[a]], [[nowhere]].\n");
  EXPECT_EQ(result.file.BrokenLinks(),
            (std::vector<std::string>{"a -> gone", "b -> nowhere"}));
}

// Each malformed file gives an error on the right line and never a crash.
TEST(HelpFileTest, MalformedFilesGiveAnErrorWithTheLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* message_part;
  } cases[] = {
      {"empty file", "", 0, "empty"},
      {"only blanks and comments", "\n  \n%% x\n", 0, "empty"},
      {"no signature", "@topic a\n@title A\n", 1, "not a Rostelle help file"},
      {"other text first", "hello\n", 1, "not a Rostelle help file"},
      {"wrong version", "@dozar-help 2\n@topic a\n@title A\n", 1, "version \"2\""},
      {"no topics", "@dozar-help 1\n@title T\n", 0, "no topics"},
      {"text before first topic", "@dozar-help 1\nhello\n@topic a\n@title A\n", 2,
       "before the first @topic"},
      {"header twice", "@dozar-help 1\n@contents a\n@contents a\n@topic a\n@title A\n", 3,
       "twice"},
      {"contents names no topic", "@dozar-help 1\n@contents zz\n@topic a\n@title A\n", 2,
       "\"zz\""},
      {"help on help names no topic", "@dozar-help 1\n@helponhelp zz\n@topic a\n@title A\n", 2,
       "\"zz\""},
      {"bad id", "@dozar-help 1\n@topic Find\n@title F\n", 2, "not a valid topic id"},
      {"missing id", "@dozar-help 1\n@topic\n@title F\n", 2, "not a valid topic id"},
      {"id with leading dash", "@dozar-help 1\n@topic -a\n@title F\n", 2, "not a valid"},
      {"no title", "@dozar-help 1\n@topic a\nbody\n", 2, "no @title"},
      {"empty title", "@dozar-help 1\n@topic a\n@title\n", 3, "needs a text"},
      {"title twice", "@dozar-help 1\n@topic a\n@title A\n@title B\n", 4, "twice"},
      {"duplicate id", "@dozar-help 1\n@topic a\n@title A\n@topic a\n@title B\n", 4,
       "already defined at line 2"},
      {"context not a number", "@dozar-help 1\n@topic a\n@title A\n@context 41x\n", 4,
       "not a context number"},
      {"context zero", "@dozar-help 1\n@topic a\n@title A\n@context 0\n", 4,
       "not a context number"},
      {"context too long", "@dozar-help 1\n@topic a\n@title A\n@context 1234567890\n", 4,
       "not a context number"},
      {"negative context", "@dozar-help 1\n@topic a\n@title A\n@context -5\n", 4,
       "not a context number"},
      {"duplicate context",
       "@dozar-help 1\n@topic a\n@title A\n@context 7\n@topic b\n@title B\n@context 7\n", 5,
       "already given to topic \"a\""},
      {"unknown header", "@dozar-help 1\n@topic a\n@title A\n@see b\n", 4,
       "not a topic header line"},
      {"@ line in body", "@dozar-help 1\n@topic a\n@title A\n\ntext\n@title B\n", 6,
       "starting with '@'"},
      {"unclosed bold", "@dozar-help 1\n@topic a\n@title A\n\nsome **bold\ntext\n", 5,
       "**"},
      {"unclosed code", "@dozar-help 1\n@topic a\n@title A\n- item `x\n", 4, "`"},
      {"unclosed link", "@dozar-help 1\n@topic a\n@title A\n\nx\n\nsee [[b\n", 7, "[["},
      {"bad link target", "@dozar-help 1\n@topic a\n@title A\nsee [[B c|x]]\n", 4,
       "'B c' is not a valid topic id"},
      {"empty link", "@dozar-help 1\n@topic a\n@title A\nsee [[]]\n", 4, "not a valid"},
      {"uneven table", "@dozar-help 1\n@topic a\n@title A\n|a|b|\n|c|\n", 5, "1 cells"},
      {"unclosed preformatted block",
       "@dozar-help 1\n@topic a\n@title A\n```\nx\n@topic b\n@title B\n", 4, "not closed"},
      {"NUL byte", std::string("@dozar-help 1\n@topic a\n@title A\nx") + '\0' + "y\n", 0, "NUL"},
  };
  for (const Case& c : cases) {
    HelpParseResult result = HelpFile::Parse(c.text);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error.line, c.line) << c.what << ": " << result.error.message;
    EXPECT_NE(result.error.message.find(c.message_part), std::string::npos)
        << c.what << ": " << result.error.message;
  }
}

TEST(HelpFileTest, ErrorTextNamesFileAndLine) {
  EXPECT_EQ((HelpFileError{12, "bad"}).ToString("DOZAR.HLP"), "DOZAR.HLP, line 12: bad");
  EXPECT_EQ((HelpFileError{0, "bad"}).ToString("DOZAR.HLP"), "DOZAR.HLP: bad");
}

class HelpFileLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("help_file_test_" + std::string(::testing::UnitTest::GetInstance()
                                                ->current_test_info()
                                                ->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(HelpFileLoadTest, LoadsAFile) {
  HelpParseResult result = HelpFile::Load(Write("DOZAR.HLP", kSample));
  ASSERT_TRUE(result.ok()) << result.error.message;
  EXPECT_EQ(result.file.topics().size(), 4u);
}

TEST_F(HelpFileLoadTest, MissingFileIsAnError) {
  HelpParseResult result = HelpFile::Load((dir_ / "NONE.HLP").string());
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error.message.find("NONE.HLP"), std::string::npos) << result.error.message;
}

// Every cut of the sample and every byte replaced by a markup character either parses (and then
// renders) or gives an error that names a line of the input.
TEST(HelpFileTest, DamagedFilesParseOrFailCleanly) {
  const std::string text = kSample;
  std::vector<std::string> damaged;
  for (std::size_t size = 0; size < text.size(); ++size) damaged.push_back(text.substr(0, size));
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (char c : {'*', '[', ']', '`', '@', '|', '\\', '\n', '%'}) {
      std::string copy = text;
      copy[at] = c;
      damaged.push_back(copy);
    }
  }
  for (const std::string& input : damaged) {
    HelpParseResult result = HelpFile::Parse(input);
    if (result.ok()) {
      for (const HelpTopic& topic : result.file.topics()) result.file.RenderHtml(topic);
    } else {
      const int lines = static_cast<int>(std::count(input.begin(), input.end(), '\n')) + 1;
      EXPECT_GE(result.error.line, 0) << input;
      EXPECT_LE(result.error.line, lines) << result.error.message << "\n" << input;
    }
  }
}

}  // namespace
}  // namespace rostelle
