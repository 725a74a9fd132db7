// The shell's services with the scripted message boxes: XHELP's topics and the WinHelp call each
// makes, a missing help file, the About box, and XKNX3D where the 3D library is absent.
#include "shell/support/support.h"

#include <QApplication>
#include <QStyle>
#include <fstream>
#include <sstream>

#include "platform/qt/help_viewer.h"
#include "platform/qt/test_support.h"

namespace rostelle {
namespace {

using win::backend::ActiveHelpViewer;

class SupportTest : public win::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    program_dir_ = (dir_ / "prog").string() + "/";
    std::filesystem::create_directories(program_dir_);
    log_ = (dir_ / "script.log").string();
    win::ScriptStart({}, log_.c_str());
  }
  void TearDown() override {
    win::WinHelp(nullptr, "", win::HELP_QUIT, 0);
    PlatformTest::TearDown();
  }
  void InstallHelpFile() {
    std::filesystem::copy_file(ROSTELLE_HELP_FILE, program_dir_ + "DOZAR.HLP");
  }
  std::vector<std::string> LogLines(const std::string& kind) {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(kind + " |", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // The value of `key` in a log line ("kind | key=value | ...").
  static std::string Field(const std::string& line, const std::string& key) {
    std::string tag = " | " + key + "=";
    std::size_t at = line.find(tag);
    if (at == std::string::npos) return "<none>";
    at += tag.size();
    std::size_t end = line.find(" | ", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  std::string program_dir_;
  std::string log_;
};

TEST_F(SupportTest, EachHelpTopicMakesItsWinHelpCall) {
  InstallHelpFile();
  struct Case {
    const char* topic;
    const char* command;
    const char* data;
    const char* shown;  // topic id the viewer shows afterwards
    const char* search;
  } cases[] = {
      {"Contents", "3", "0", "contents", "closed"},  // Help, Contents and F1 in a control
      {"Locate", "1", "4107", "find", "closed"},
      {"Print", "1", "4007", "print", "closed"},
      {"Filter", "1", "4202", "select-records", "closed"},
      {"How", "4", "0", "using-help", "closed"},
      {"Search", "261", "0", "using-help", "open"},
      {"Quit", "2", "0", "", "closed"},
  };
  for (const Case& c : cases) {
    XHELP(c.topic, nullptr, program_dir_);
    auto calls = LogLines("WinHelp");
    ASSERT_FALSE(calls.empty()) << c.topic;
    const std::string& call = calls.back();
    EXPECT_EQ(Field(call, "file"), program_dir_ + "DOZAR.HLP") << c.topic;
    EXPECT_EQ(Field(call, "command"), c.command) << c.topic;
    EXPECT_EQ(Field(call, "data"), c.data) << c.topic;
    EXPECT_EQ(Field(call, "topic"), c.shown) << c.topic;
    EXPECT_EQ(Field(call, "search"), c.search) << c.topic;
    EXPECT_EQ(Field(call, "result"), "ok") << c.topic;
    if (auto* search = ActiveHelpViewer() ? ActiveHelpViewer()->search_dialog() : nullptr) {
      search->close();
    }
  }
  EXPECT_EQ(ActiveHelpViewer(), nullptr) << "Quit closed the help window";
  EXPECT_TRUE(LogLines("MessageBox").empty());
}

TEST_F(SupportTest, TopicsOutsideTheTableDoNothing) {
  InstallHelpFile();
  for (const char* topic : {"", "contents", "QUIT", "Index", "Contents ", "Find", "4107"}) {
    XHELP(topic, nullptr, program_dir_);
    EXPECT_TRUE(LogLines("WinHelp").empty()) << '"' << topic << '"';
  }
  EXPECT_EQ(ActiveHelpViewer(), nullptr);
}

TEST_F(SupportTest, AMissingHelpFileIsReportedAndNothingElseHappens) {
  XHELP("Contents", nullptr, program_dir_);
  auto boxes = LogLines("MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(Field(boxes[0], "text").find(program_dir_ + "DOZAR.HLP"), std::string::npos)
      << boxes[0];
  EXPECT_EQ(ActiveHelpViewer(), nullptr);
  XHELP("Quit", nullptr, program_dir_);
  EXPECT_EQ(LogLines("MessageBox").size(), 1u) << "closing needs no help file";
}

TEST_F(SupportTest, TheAboutBoxShowsCreditsNoticesAndVersion) {
  DOABOUT(nullptr);
  auto boxes = LogLines("MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Field(boxes[0], "caption"), "About Rostelle");
  EXPECT_EQ(Field(boxes[0], "icon"), "information");
  EXPECT_EQ(Field(boxes[0], "buttons"), "ok");
  // The log writes each line break as "\n".
  std::vector<std::string> lines;
  std::string text = Field(boxes[0], "text");
  for (std::size_t at = 0;;) {
    std::size_t end = text.find("\\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 11u) << text;
  const char* roles[] = {"Programmer", "Designer", "Product Manager", "Project Manager", "Tester"};
  for (int i = 0; i < 5; ++i) {
    std::string prefix = std::string(roles[i]) + ": ";
    EXPECT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
    EXPECT_GT(lines[i].size(), prefix.size()) << "a name follows: " << roles[i];
  }
  for (int empty : {5, 7, 9}) EXPECT_EQ(lines[empty], "") << "line " << empty;
  EXPECT_NE(lines[6].find("trademark"), std::string::npos) << lines[6];
  EXPECT_NE(lines[8].find("trademark"), std::string::npos) << lines[8];
  EXPECT_NE(lines[8].find("report engine"), std::string::npos) << lines[8];
  EXPECT_EQ(lines[10], "Version 1.0");
}

TEST_F(SupportTest, WithoutThe3dLibraryTheProgramSaysSoOnceAndKeepsThePlainLook) {
  const QString style_before = QApplication::style()->name();
  const QPalette palette_before = QApplication::palette();
  XKNX3D(true);
  auto boxes = LogLines("MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Field(boxes[0], "text"), "Unable to find KNX3D.DLL");
  EXPECT_EQ(Field(boxes[0], "caption"), "Error: KNX3D.DLL");
  EXPECT_EQ(Field(boxes[0], "icon"), "stop");
  KNX3DCOLOR();
  KNX3DCOLOR();
  XKNX3D(false);
  XKNX3D(false);
  EXPECT_EQ(LogLines("MessageBox").size(), 1u) << "colour changes and the end stay silent";
  EXPECT_EQ(QApplication::style()->name(), style_before);
  EXPECT_EQ(QApplication::palette(), palette_before);
}

}  // namespace
}  // namespace rostelle
