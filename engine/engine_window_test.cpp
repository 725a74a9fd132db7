// The engine's frame window driven over DDE by a client window of the same process: the whole
// print and preview sequences with their notifications, and a report that cannot be opened
// (message box answered by the script seam, conversation ended).
#include "engine/engine_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <cstring>
#include <filesystem>

#include "engine/dde_test_client.h"
#include "engine/engine_test_support.h"
#include "engine/preview_widget.h"

namespace rostelle::engine {
namespace {

using namespace win;
using testing::MakeLabelTable;
using testing::TempDir;
using testing::WriteFile;

using testing::ClientLog;
using testing::PumpUntil;
using testing::g_log;

class EngineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UsePrivateSession(dir_.path());
    engine_ = EngineWindow::Create(SW_SHOWNORMAL);
    ASSERT_NE(engine_, nullptr);
    client_ = testing::MakeClientWindow();
    ASSERT_NE(client_, nullptr);
    data_ = dir_.File("P$101010.pro");
    ASSERT_TRUE(MakeLabelTable(data_, 3, {{"Ann", "1 High St", "Leeds"}, {"Bob", "2 Low St", "York"}}));
  }
  void TearDown() override {
    ScriptStop();
    if (client_) DestroyWindow(client_);
    Pump(3);
  }

  void Pump(int rounds) {
    int n = 0;
    PumpUntil([&] { return ++n >= rounds; });
  }

  void Connect() {
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client_),
                MAKELONG(GlobalAddAtom("RAZEZUZU"), GlobalAddAtom("SYSTEM")));
    ASSERT_TRUE(PumpUntil([] { return g_log.server != nullptr; }));
    EXPECT_EQ(g_log.server, engine_->hwnd());
    testing::AdviseCaretEvents(g_log.server, client_);
  }
  void Execute(const std::string& command) {
    testing::ExecuteCommand(g_log.server, client_, command);
  }
  bool Await(const std::string& note) {
    return PumpUntil([&] {
      for (const std::string& n : g_log.notifications) {
        if (n == note) return true;
      }
      return g_log.terminated;
    }) && !g_log.notifications.empty() && g_log.notifications.back() == note;
  }
  std::string Definition(const std::string& keys) {
    std::string path = dir_.File("R$101010.ret");
    WriteFile(path, "ROSTELLE-REPORT 1\nname = \"Two\"\ndata = \"" + data_ + "\"\n" + keys + "\x1A");
    return path;
  }

  TempDir dir_;
  EngineWindow* engine_ = nullptr;
  HWND client_ = nullptr;
  std::string data_;
};

const char kLabels[] = "label.size = 60mm 30mm\nlabel.origin = 10mm 10mm\nlabel.grid = 3 10\n";

TEST_F(EngineWindowTest, PrintSequence) {
  std::string out = dir_.File("printed.pdf");
  WriteFile(dir_.File("WIN.INI"), "[windows]\ndevice=PDF,pdf," + out + "\n");
  Connect();
  Execute("App.Hide");
  Execute("Set.Title(Rostelle)");
  Execute("Window.Close.All");
  Execute("File.Open(" + Definition(kLabels) + ")");
  ASSERT_TRUE(Await("Report.Opened"));
  EXPECT_FALSE(IsWindowVisible(engine_->hwnd()));
  EXPECT_EQ(GetWindowTextString(engine_->hwnd()), "Rostelle - Two");
  Execute("File.Print(0,0)");
  ASSERT_TRUE(Await("Report.Complete"));
  EXPECT_TRUE(std::filesystem::file_size(out) > 0);
  Execute("File.Exit");
  ASSERT_TRUE(Await("DOZAR.Close"));
  EXPECT_EQ(g_log.notifications,
            (std::vector<std::string>{"Report.Opened", "Report.Complete", "DOZAR.Close"}));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(engine_->hwnd()); }));
  EXPECT_TRUE(g_log.terminated);
  EXPECT_GE(g_log.acks, 7);  // initiate, advise and each command
}

TEST_F(EngineWindowTest, PreviewSequenceDrawsOnlyThePagesShown) {
  std::vector<std::vector<std::string>> rows(3000 * 30 / 10, {"Name", "Street", "Town"});
  ASSERT_TRUE(MakeLabelTable(data_, 3, rows));
  Connect();
  Execute("Set.Title(Rostelle)");
  Execute("Window.Close.All");
  Execute("File.Open(" + Definition(kLabels) + ")");
  ASSERT_TRUE(Await("Report.Opened"));
  Execute("File.Preview");
  ASSERT_TRUE(PumpUntil([&] { return engine_->preview() != nullptr; }));
  PreviewWidget* preview = engine_->preview();
  EXPECT_TRUE(IsWindowVisible(engine_->hwnd()));
  EXPECT_EQ(preview->page_text(), "Page 1 of 300");
  int drawn = preview->pages_drawn();
  EXPECT_LE(drawn, 3);
  preview->findChild<QPushButton*>("last")->click();
  EXPECT_EQ(preview->page_text(), "Page 300 of 300");
  preview->findChild<QPushButton*>("previous")->click();
  EXPECT_EQ(preview->page(), 298);
  preview->findChild<QPushButton*>("next")->click();
  preview->findChild<QPushButton*>("next")->click();  // stays on the last page
  EXPECT_EQ(preview->page(), 299);
  double zoom = preview->zoom();
  preview->findChild<QPushButton*>("zoom-in")->click();
  EXPECT_GT(preview->zoom(), zoom);
  EXPECT_LE(preview->pages_drawn(), drawn + 5) << "only the pages shown are drawn";
  EXPECT_TRUE(g_log.notifications == std::vector<std::string>{"Report.Opened"});
  preview->findChild<QPushButton*>("close")->click();
  ASSERT_TRUE(Await("DOZAR.Close"));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(engine_->hwnd()); }));
}

TEST_F(EngineWindowTest, AReportThatCannotBeOpenedIsReportedAndTheConversationEnds) {
  std::string log = dir_.File("script.log");
  ScriptStart({"IDOK"}, log.c_str());
  Connect();
  Execute("Set.Title(Rostelle)");
  Execute("Window.Close.All");
  Execute("File.Open(" + Definition("pgae = a4\n") + ")");
  ASSERT_TRUE(PumpUntil([] { return g_log.terminated; }));
  ASSERT_EQ(g_log.notifications.size(), 1u);
  EXPECT_EQ(g_log.notifications[0].rfind("Report.Error: ", 0), 0u) << g_log.notifications[0];
  EXPECT_NE(g_log.notifications[0].find("line 4: unknown key \"pgae\""), std::string::npos)
      << g_log.notifications[0];
  std::string asked = testing::ReadFile(log);
  EXPECT_NE(asked.find("unknown key"), std::string::npos) << asked;
  // A visible engine stays for the user; its close box ends it.
  EXPECT_TRUE(IsWindow(engine_->hwnd()));
  SendMessage(engine_->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(engine_->hwnd()); }));
}

TEST_F(EngineWindowTest, AnswersOnlyItsServiceAndTopic) {
  struct Case {
    const char* service;
    const char* topic;
    bool answered;
  } cases[] = {
      {"RAZEZUZU", "System", true}, {"razezuzu", "sYsTeM", true}, {"OTHER", "System", false},
      {"RAZEZUZU", "Topics", false}, {nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    g_log = ClientLog{};
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client_),
                MAKELONG(c.service ? GlobalAddAtom(c.service) : 0,
                         c.topic ? GlobalAddAtom(c.topic) : 0));
    Pump(3);
    EXPECT_EQ(g_log.server != nullptr, c.answered) << (c.service ? c.service : "(any)");
  }
}

}  // namespace
}  // namespace rostelle::engine
