// The conversation with the report engine against a scripted engine window in this process: it
// answers the start of conversation, records every DDE message it gets and posts its
// notifications as a real engine would (or goes away in the middle of a job).
#include "print/engine_link.h"

#include <cstring>

#include "print/print_dialog.h"
#include "print/print_templates.h"
#include "print/print_test_support.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "tables/layouts.h"

namespace rostelle::testing {
namespace {

using win::HWND;

// The engine is played by a window in the test's own process. XPRINTIT's nested message loop
// dispatches that window's messages, so both ends of the conversation take turns without a second
// thread. EngineProc takes each DDE message, OnExecute picks the reply to a command and Notify
// posts it to the client; all of them reach the fixture's FakeEngine through the global `engine`.
// What comes in and what goes out share one log, `seen`, so the tests can check order across both
// directions.
std::string AtomText(win::ATOM atom) {
  // Zeroed first, so an atom that cannot be looked up gives an empty string instead of stack
  // bytes.
  char name[64] = {};
  win::GlobalGetAtomName(atom, name, sizeof name);
  return name;
}

// The scripted engine. One at a time.
struct FakeEngine {
  // kFailAtPrint: the print fails as the real engine reports it: "Report.Error: ...", then the
  // end of the conversation.
  enum class Mode { kNormal, kDieAtPrint, kFailAtPrint };
  Mode mode = Mode::kNormal;
  HWND window = nullptr;
  // Taken from the INITIATE message; Notify posts here, so nothing can be notified before a
  // conversation has begun.
  HWND client = nullptr;
  std::vector<std::string> seen;  // what it got and what it sent, in order
  std::function<void()> on_preview;
  bool complete_pending = false;  // "Report.Complete" goes after the ACK of the wrong notice
};
// While this is null, EngineProc leaves every message to DefWindowProc: the window exists but is
// deaf to DDE.
FakeEngine* engine = nullptr;

// Builds a DDE data block: a flags word, a format word, then the text with its terminating null.
// "Report.Complete" has 15 characters, so its block takes 4 + 15 + 1 = 20 bytes.
void Notify(const std::string& text, bool ack_requested) {
  win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_DDESHARE,
                                        static_cast<win::DWORD>(4 + text.size() + 1));
  auto* bytes = static_cast<char*>(win::GlobalLock(block));
  // DDE_FRELEASE hands the block to the receiver to free, which is why it is not freed here;
  // DDE_FACK asks for a WM_DDE_ACK in return.
  win::WORD flags = win::DDE_FRELEASE | (ack_requested ? win::DDE_FACK : 0);
  win::WORD format = static_cast<win::WORD>(win::CF_TEXT);
  std::memcpy(bytes, &flags, 2);
  std::memcpy(bytes + 2, &format, 2);
  std::memcpy(bytes + 4, text.c_str(), text.size() + 1);
  win::GlobalUnlock(block);
  engine->seen.push_back("sent " + text);
  // The block goes in the low word and the item atom in the high word. The atom is added anew for
  // each message, since each one carries its own reference.
  win::PostMessage(engine->client, win::WM_DDE_DATA, reinterpret_cast<win::WPARAM>(engine->window),
                   win::MAKELONG(block, win::GlobalAddAtom(kEngineAdviseItem)));
}

void OnExecute(const std::string& command) {
  engine->seen.push_back(command);
  if (command.rfind("File.Open(", 0) == 0) {
    Notify("report.OPENED and more", false);
  } else if (command == "File.Print(0,0)") {
    if (engine->mode == FakeEngine::Mode::kFailAtPrint) Notify("Report.Error: No printer.", false);
    if (engine->mode != FakeEngine::Mode::kNormal) {
      engine->seen.push_back("gone");
      win::PostMessage(engine->client, win::WM_DDE_TERMINATE,
                       reinterpret_cast<win::WPARAM>(engine->window), 0);
      return;
    }
    engine->complete_pending = true;
    Notify("Report.Opened", true);
  } else if (command == "File.Exit") {
    Notify("DOZAR.Close", false);
  } else if (command == "File.Preview") {
    if (engine->on_preview) engine->on_preview();
    Notify("DOZAR.Close", false);
  }
}

win::LRESULT EngineProc(HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (!engine) return win::DefWindowProc(window, message, wParam, lParam);
  auto low = [&] { return win::LOWORD(static_cast<std::uintptr_t>(lParam)); };
  auto high = [&] { return win::HIWORD(static_cast<std::uintptr_t>(lParam)); };
  switch (message) {
    case win::WM_DDE_INITIATE: {
      std::string service = AtomText(low()), topic = AtomText(high());
      engine->seen.push_back("INITIATE " + service + "/" + topic);
      // Silence is how a DDE server declines, so an INITIATE for another service is logged but not
      // answered.
      if (service != "RAZEZUZU") return 0;
      engine->client = reinterpret_cast<HWND>(wParam);
      // The reply to INITIATE is sent, not posted: the client must have the server's window by the
      // time its own INITIATE call returns.
      win::SendMessage(
          engine->client, win::WM_DDE_ACK, reinterpret_cast<win::WPARAM>(window),
          win::MAKELONG(win::GlobalAddAtom(service.c_str()), win::GlobalAddAtom(topic.c_str())));
      return 0;
    }
    case win::WM_DDE_ADVISE: {
      // The options block starts with a flags word and a clipboard format; the expected "0 1" is
      // no flags and CF_TEXT.
      auto* words = static_cast<const win::WORD*>(win::GlobalLock(low()));
      engine->seen.push_back("ADVISE " + AtomText(high()) + " " + std::to_string(words[0]) + " " +
                             std::to_string(words[1]));
      return 0;
    }
    case win::WM_DDE_EXECUTE:
      OnExecute(static_cast<const char*>(win::GlobalLock(high())));
      return 0;
    case win::WM_DDE_ACK:
      engine->seen.push_back("ACK " + std::to_string(low()) + " " + AtomText(high()));
      if (engine->complete_pending) {
        // Cleared before notifying, so a later ACK cannot send "Report.Complete" twice.
        engine->complete_pending = false;
        Notify("Report.Complete", false);
      }
      return 0;
    case win::WM_DDE_TERMINATE:
      engine->seen.push_back("TERMINATE");
      return 0;
    default:
      return win::DefWindowProc(window, message, wParam, lParam);
  }
}

class EngineLinkTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    win::WNDCLASS wc;
    wc.lpfnWndProc = EngineProc;
    wc.lpszClassName = kEngineFrameClass;
    win::RegisterClass(&wc);
    // Created without WS_VISIBLE. The preview test relies on this: a visible window later means
    // that the refusal showed it.
    fake_.window = win::CreateWindow(kEngineFrameClass, "Rostelle", win::WS_OVERLAPPEDWINDOW, 0, 0,
                                     200, 100, nullptr, nullptr, nullptr, nullptr);
    engine = &fake_;
  }
  void TearDown() override {
    // Cleared before the window goes, so the messages of its destruction no longer reach the fake.
    // The window must go before its class can be unregistered.
    engine = nullptr;
    win::DestroyWindow(fake_.window);
    win::UnregisterClass(kEngineFrameClass, nullptr);
    PrintTest::TearDown();
  }
  FakeEngine fake_;
};

TEST_F(EngineLinkTest, PrintRunsTheWholeSequenceAndWaitsForTheRightNotifications) {
  EXPECT_TRUE(XPRINTIT("/data/R$120000.ret", owner_, EngineJob::kPrint, program_dir_))
      << "the print is reported complete";
  win::testing::Pump();  // the TERMINATE, posted last
  EXPECT_EQ(fake_.seen, (std::vector<std::string>{
                            "INITIATE RAZEZUZU/SYSTEM",
                            "ADVISE CARETEVENTS 0 1",
                            "App.Hide",
                            "Set.Title(Rostelle)",
                            "Window.Close.All",
                            "File.Open(/data/R$120000.ret)",
                            "sent report.OPENED and more",
                            "File.Print(0,0)",
                            "sent Report.Opened",  // not the one awaited: the wait goes on
                            "ACK 32768 CARETEVENTS",
                            "sent Report.Complete",
                            "File.Exit",
                            "sent DOZAR.Close",
                            "TERMINATE",
                        }));
  EXPECT_FALSE(PrintBusy);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EngineLinkTest, PreviewKeepsTheDialogWorkingAndRefusesASecondPreview) {
  MakeTable(kAddressBook, {{{"MAIL_NAME", "Ann Archer"}}});
  bool busy_during_preview = false;
  bool visible_after_refusal = false;
  std::vector<std::string> boxes_during_preview;
  Run([&](HWND dialog) {
    fake_.on_preview = [&] {
      busy_during_preview = PrintBusy;
      // This click is nested inside the one below that started the preview, so it meets PrintBusy
      // already set.
      Click(dialog, prt::kPreviewButton);  // the dialog still answers while the engine runs
      boxes_during_preview = Boxes();
      visible_after_refusal = win::IsWindowVisible(fake_.window);
    };
    Click(dialog, prt::kPreviewButton);
    EXPECT_NE(DialogNamed("Print Records"), nullptr) << "the dialog is still open after a preview";
    EXPECT_FALSE(PrintBusy);
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_TRUE(busy_during_preview);
  EXPECT_TRUE(visible_after_refusal) << "the engine's window is brought forward";
  EXPECT_EQ(boxes_during_preview,
            (std::vector<std::string>{res::String(res::kIdsErrorRunningEngine) + ": " +
                                      res::String(res::kIdsAlreadyPrinting)}));
  std::vector<std::string> commands;
  // Keeps the entries without a blank, which drops the INITIATE, ADVISE, ACK and "sent" ones;
  // "File." commands are kept by prefix because a path may hold blanks.
  for (const std::string& s : fake_.seen) {
    if (s.find(' ') == std::string::npos || s.rfind("File.", 0) == 0) commands.push_back(s);
  }
  ASSERT_EQ(commands.size(), 5u);
  EXPECT_EQ(commands[0], "Set.Title(Rostelle)") << "no App.Hide for a preview";
  EXPECT_EQ(commands[1], "Window.Close.All");
  // Only the beginning of the file name is compared; the rest is chosen at run time.
  EXPECT_EQ(commands[2].rfind("File.Open(" + dir_.string() + "/R$", 0), 0u) << commands[2];
  EXPECT_EQ(commands[3], "File.Preview");
  EXPECT_EQ(commands[4], "TERMINATE");
}

TEST_F(EngineLinkTest, AnEngineGoneInTheMiddleOfAJobEndsTheWaitWith9073) {
  fake_.mode = FakeEngine::Mode::kDieAtPrint;
  PrintBusy = false;
  XPRINTIT("/data/R$120000.ret", owner_, EngineJob::kPrint, program_dir_);
  win::testing::Pump();
  ASSERT_GE(fake_.seen.size(), 2u);
  // "gone" directly before TERMINATE shows that no "File.Exit" went to an engine that had left.
  EXPECT_EQ(fake_.seen[fake_.seen.size() - 2], "gone");
  EXPECT_EQ(fake_.seen.back(), "TERMINATE") << "nothing more is sent";
  EXPECT_FALSE(PrintBusy);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{res::String(res::kIdsErrorPrintEngine) + ": " +
                                               res::String(res::kIdsEngineUnavailable)}));
}

TEST_F(EngineLinkTest, AnEngineThatReportedItsOwnErrorGetsNo9073After) {
  fake_.mode = FakeEngine::Mode::kFailAtPrint;
  EXPECT_FALSE(XPRINTIT("/data/R$120000.ret", owner_, EngineJob::kPrint, program_dir_));
  win::testing::Pump();
  EXPECT_EQ(fake_.seen.back(), "TERMINATE");
  EXPECT_FALSE(PrintBusy);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(EngineLinkTest, NoEngineAndNoneToStartShows9073AndSendsNothing) {
  engine = nullptr;  // the window is there but does not answer
  XPRINTIT("/data/R$120000.ret", owner_, EngineJob::kPreview, program_dir_);
  EXPECT_TRUE(fake_.seen.empty());
  EXPECT_FALSE(PrintBusy);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{res::String(res::kIdsErrorPrintEngine) + ": " +
                                               res::String(res::kIdsEngineUnavailable)}));
}

}  // namespace
}  // namespace rostelle::testing
