// The real engine program in a process of its own, started as the print link starts it (WinExec)
// and driven over DDE by a client window here: the whole print sequence to a PDF whose text
// holds the labels in sheet order, and a preview whose engine dies, which ends the client's wait.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/dde_test_client.h"
#include "engine/engine_test_support.h"
#include "platform/win.h"

namespace rostelle::engine {
namespace {

using namespace win;
using testing::MakeLabelTable;
using testing::TempDir;
using testing::WriteFile;

using testing::PumpUntil;
using testing::g_log;

class EngineProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UsePrivateSession(dir_.path());
    client_ = testing::MakeClientWindow();
    ASSERT_NE(client_, nullptr);
    data_ = dir_.File("P$101010.pro");
    ASSERT_TRUE(MakeLabelTable(data_, 3, {{"Ann", "1 High St", "Leeds"},
                                          {"Bob", "2 Low St", "York"},
                                          {"Cy", "3 Mill Rd", "Hull"}}));
  }
  void TearDown() override {
    // No engine this test started outlives it, also when the test failed before it answered.
    for (int i = 0; i < 5; ++i) {
      HWND engine = FindWindow("VRWRunFrame", nullptr);
      if (!engine) break;
      kill(static_cast<pid_t>(ProcessOfWindow(engine)), SIGKILL);
      PumpUntil([&] { return !IsWindow(engine); });
    }
    DestroyWindow(client_);
  }

  // The start of conversation: any engine answering "SYSTEM"; else the engine started, then
  // "System" tried again, with the loop kept running, until the engine answers (at most ten
  // seconds), as the print link does.
  void StartAndConnect() {
    auto initiate = [this](const char* topic) {
      ATOM service = GlobalAddAtom("RAZEZUZU");
      ATOM topic_atom = GlobalAddAtom(topic);
      SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client_),
                  MAKELONG(service, topic_atom));
      PumpUntil([] { return true; });
      GlobalDeleteAtom(service);
      GlobalDeleteAtom(topic_atom);
    };
    initiate("SYSTEM");
    ASSERT_EQ(g_log.server, nullptr) << "no engine runs yet";
    ASSERT_GE(WinExec(ROSTELLE_ENGINE_PATH, SW_SHOWNORMAL), 32u);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      initiate("System");
      if (g_log.server || std::chrono::steady_clock::now() >= deadline) break;
      PumpUntil([start = std::chrono::steady_clock::now()] {
        return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(50);
      });
    }
    ASSERT_NE(g_log.server, nullptr) << "the engine just started answers";
    EXPECT_NE(ProcessOfWindow(g_log.server), ProcessOfWindow(client_));
    testing::AdviseCaretEvents(g_log.server, client_);
  }
  void Execute(const std::string& command) {
    blocks_.push_back(testing::ExecuteCommand(g_log.server, client_, command));
  }
  // Waits for `note` (or the end of the conversation); true when it came.
  bool Await(const std::string& note) {
    PumpUntil([&] {
      return g_log.terminated ||
             std::find(g_log.notifications.begin(), g_log.notifications.end(), note) !=
                 g_log.notifications.end();
    });
    return std::find(g_log.notifications.begin(), g_log.notifications.end(), note) !=
           g_log.notifications.end();
  }
  std::string Definition() {
    std::string path = dir_.File("R$101010.ret");
    WriteFile(path, "ROSTELLE-REPORT 1\nname = \"Three\"\ndata = \"" + data_ +
                        "\"\nlabel.size = 60mm 30mm\nlabel.origin = 10mm 10mm\n"
                        "label.grid = 3 10\n\x1A");
    return path;
  }

  TempDir dir_;
  HWND client_ = nullptr;
  std::string data_;
  std::vector<HGLOBAL> blocks_;
};

TEST_F(EngineProcessTest, APrintRunsTheWholeSequenceToAPdf) {
  if (!testing::HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  std::string out = dir_.File("printed.pdf");
  WriteFile(dir_.File("WIN.INI"), "[windows]\ndevice=PDF,pdf," + out + "\n");
  StartAndConnect();
  for (const char* c : {"App.Hide", "Set.Title(Rostelle)", "Window.Close.All"}) Execute(c);
  Execute("File.Open(" + Definition() + ")");
  ASSERT_TRUE(Await("Report.Opened"));
  Execute("File.Print(0,0)");
  ASSERT_TRUE(Await("Report.Complete"));
  Execute("File.Exit");
  ASSERT_TRUE(Await("DOZAR.Close"));
  EXPECT_EQ(g_log.notifications,
            (std::vector<std::string>{"Report.Opened", "Report.Complete", "DOZAR.Close"}));
  std::string text = testing::PdfLayoutText(out);
  size_t ann = text.find("Ann"), bob = text.find("Bob"), cy = text.find("Cy");
  ASSERT_NE(ann, std::string::npos) << text;
  EXPECT_LT(ann, bob);
  EXPECT_LT(bob, cy) << "across the sheet in record order";
  EXPECT_TRUE(PumpUntil([] { return !IsWindow(g_log.server); })) << "the engine ends";
  for (HGLOBAL b : blocks_) GlobalFree(b);
}

TEST_F(EngineProcessTest, AnEngineThatDiesEndsTheWaitOfAPreview) {
  StartAndConnect();
  Execute("Set.Title(Rostelle)");
  Execute("Window.Close.All");
  Execute("File.Open(" + Definition() + ")");
  ASSERT_TRUE(Await("Report.Opened"));
  Execute("File.Preview");
  HWND frame = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    frame = FindWindow("VRWRunFrame", nullptr);
    return frame != nullptr;
  })) << "the engine's frame is found from here";
  EXPECT_EQ(frame, g_log.server);
  kill(static_cast<pid_t>(ProcessOfWindow(g_log.server)), SIGKILL);
  EXPECT_FALSE(Await("DOZAR.Close")) << "no notification comes from a dead engine";
  EXPECT_TRUE(g_log.terminated) << "but its end is seen as the end of the conversation";
  for (HGLOBAL b : blocks_) GlobalFree(b);
}

}  // namespace
}  // namespace rostelle::engine
