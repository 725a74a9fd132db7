// Checks the help topics shipped in data/help, joined in file-name order as the build joins
// them into DOZAR.HLP: the file parses, the topics the program asks for exist, every link
// leads somewhere and every topic can be reached from the Contents.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "help/help_file.h"

namespace rostelle {
namespace {

std::string JoinHelpSources() {
  std::vector<std::filesystem::path> sources;
  for (const auto& entry : std::filesystem::directory_iterator(ROSTELLE_HELP_SOURCE_DIR)) {
    if (entry.path().extension() == ".hlp") sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end());
  std::string text;
  for (const auto& path : sources) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream part;
    part << in.rdbuf();
    text += part.str();
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  return text;
}

class HelpTopicsTest : public ::testing::Test {
 protected:
  // Parsed once for the whole suite.
  static const HelpParseResult& Result() {
    static const HelpParseResult result = HelpFile::Parse(JoinHelpSources());
    return result;
  }
  const HelpParseResult* result_ = &Result();
  const HelpFile& file() { return result_->file; }
};

TEST_F(HelpTopicsTest, Parses) {
  ASSERT_TRUE(result_->ok()) << result_->error.ToString("data/help (joined)");
}

TEST_F(HelpTopicsTest, HasEveryTopicTheProgramAsksFor) {
  ASSERT_TRUE(result_->ok());
  EXPECT_NE(file().Contents(), nullptr);
  ASSERT_NE(file().HelpOnHelp(), nullptr);
  EXPECT_NE(file().HelpOnHelp(), file().Contents());
  // The Help buttons of Find, Print Records and the Select Records dialogs.
  for (int context : {4107, 4007, 4202}) {
    EXPECT_NE(file().FindByContext(context), nullptr) << "context " << context;
  }
}

TEST_F(HelpTopicsTest, EveryLinkNamesATopic) {
  ASSERT_TRUE(result_->ok());
  for (const std::string& broken : file().BrokenLinks()) ADD_FAILURE() << broken;
}

TEST_F(HelpTopicsTest, EveryTopicIsReachableFromContentsAndSearchable) {
  ASSERT_TRUE(result_->ok());
  std::set<std::string> reached;
  std::deque<const HelpTopic*> queue = {file().Contents()};
  reached.insert(file().Contents()->id);
  while (!queue.empty()) {
    const HelpTopic* topic = queue.front();
    queue.pop_front();
    for (const std::string& target : topic->links) {
      const HelpTopic* next = file().FindById(target);
      if (next != nullptr && reached.insert(target).second) queue.push_back(next);
    }
  }
  for (const HelpTopic& topic : file().topics()) {
    EXPECT_TRUE(reached.count(topic.id)) << topic.id << " cannot be reached from Contents";
    EXPECT_FALSE(topic.keywords.empty()) << topic.id << " has no keywords";
    EXPECT_FALSE(topic.body.empty()) << topic.id << " has no text";
  }
}

TEST_F(HelpTopicsTest, SearchFindsTheDialogTopics) {
  ASSERT_TRUE(result_->ok());
  struct Case {
    const char* typed;
    int context;
  } cases[] = {{"Find", 4107}, {"print records", 4007}, {"select records", 4202}};
  for (const Case& c : cases) {
    const HelpTopic* wanted = file().FindByContext(c.context);
    ASSERT_NE(wanted, nullptr) << c.context;
    bool listed = false;
    for (const HelpKeyword& keyword : file().SearchKeywords(c.typed)) {
      listed = listed || std::count(keyword.topics.begin(), keyword.topics.end(), wanted) > 0;
    }
    EXPECT_TRUE(listed) << "searching \"" << c.typed << "\" does not list " << wanted->id;
  }
}

}  // namespace
}  // namespace rostelle
