// Two processes talking DDE: the test is the client and platform_dde_peer, a small server, runs
// as a process of its own (see its opening comment for what it answers). Covers the broadcast
// start, ADVISE, DATA both ways with fAckReq and fRelease, EXECUTE and its ACK, TERMINATE both
// ways, a server killed or stopped during a conversation, the window calls across processes and
// the refusal of a peer of another user and of a socket directory that is not safe.
#include "platform/qt/dde.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/qt/ipc_transport.h"
#include "platform/qt/test_support.h"
#include "platform/qt/window_table.h"

extern char** environ;

namespace win::testing {
namespace {

std::string NameOf(ATOM atom) {
  char buffer[256];
  UINT n = GlobalGetAtomName(atom, buffer, sizeof buffer);
  return std::string(buffer, n);
}

struct Data {
  HWND from;
  WORD flags;
  std::string item;
  std::string text;
  HGLOBAL block;
  bool freed;
};

std::vector<Data>& DataSeen() {
  static std::vector<Data> seen;
  return seen;
}

// The client window: records every message and takes a DATA message as the print link does
// (acknowledged when fAckReq is set, its block freed when fRelease is).
LRESULT ClientProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Log().push_back({h, m, wp, lp});
  if (m == WM_DDE_DATA) {
    HGLOBAL block = LOWORD(static_cast<std::uintptr_t>(lp));
    ATOM item = HIWORD(static_cast<std::uintptr_t>(lp));
    auto* p = static_cast<const unsigned char*>(GlobalLock(block));
    if (!p) return 0;
    Data d{reinterpret_cast<HWND>(wp),
           static_cast<WORD>(p[0] | p[1] << 8),
           NameOf(item),
           reinterpret_cast<const char*>(p + 4),
           block,
           false};
    GlobalUnlock(block);
    if (d.flags & DDE_FACK) {
      PostMessage(d.from, WM_DDE_ACK, reinterpret_cast<WPARAM>(h), MAKELONG(DDE_FACK, item));
    }
    if (d.flags & DDE_FRELEASE) d.freed = GlobalFree(block) == 0;
    DataSeen().push_back(d);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

// Lets the loop run until `done` holds; false when it did not within five seconds.
bool PumpUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  return true;
}

// A helper process started with its output on a pipe; killed when the object goes.
class Peer {
 public:
  ~Peer() { Kill(); }
  bool Start(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), ROSTELLE_DDE_PEER);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int failed = posix_spawn(&pid_, ROSTELLE_DDE_PEER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
      close(out[0]);
      pid_ = 0;
      return false;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char chunk[64];
      ssize_t got = read(out[0], chunk, sizeof chunk);
      if (got <= 0) break;
      line.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    if (line.rfind("ready ", 0) != 0) return false;
    std::size_t end = 0;
    window_ =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(line.substr(6), &end)));
    std::string rest = line.substr(6 + end);
    if (rest.find_first_of("0123456789") != std::string::npos) {
      child_ = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(rest)));
    }
    return true;
  }
  void Kill(int signal = SIGKILL) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  pid_t pid() const { return pid_; }
  HWND window() const { return window_; }
  HWND child() const { return child_; }  // the control inside window(), when it has one

 private:
  pid_t pid_ = 0;
  HWND window_ = nullptr;
  HWND child_ = nullptr;
};

class DdeTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    DataSeen().clear();
    WNDCLASS wc;
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = "TestDdeClient";
    ASSERT_NE(RegisterClass(&wc), 0);
    client_ = CreateWindow("TestDdeClient", "Client", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(client_, nullptr);
    ASSERT_TRUE(server_.Start({})) << "the server process starts";
  }
  void TearDown() override {
    server_.Kill();
    PlatformTest::TearDown();
    UnregisterClass("TestDdeClient", nullptr);
  }

  WPARAM Me() const { return reinterpret_cast<WPARAM>(client_); }

  // Messages `message` the client got from `from`.
  std::vector<Seen> From(UINT message, HWND from) {
    std::vector<Seen> out;
    for (const Seen& s : Only(message)) {
      if (s.hwnd == client_ && reinterpret_cast<HWND>(s.wParam) == from) out.push_back(s);
    }
    return out;
  }

  // Starts a conversation as the print link does; the server that answered, or null.
  HWND Connect(const char* topic = "SYSTEM") {
    ATOM service = GlobalAddAtom("TESTSVC");
    ATOM topic_atom = GlobalAddAtom(topic);
    std::size_t before = Log().size();
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, Me(), MAKELONG(service, topic_atom));
    Pump();
    HWND server = nullptr;
    for (std::size_t i = before; i < Log().size(); ++i) {
      const Seen& s = Log()[i];
      if (s.hwnd != client_ || s.message != WM_DDE_ACK) continue;
      server = reinterpret_cast<HWND>(s.wParam);
      GlobalDeleteAtom(LOWORD(static_cast<std::uintptr_t>(s.lParam)));
      GlobalDeleteAtom(HIWORD(static_cast<std::uintptr_t>(s.lParam)));
    }
    GlobalDeleteAtom(service);
    GlobalDeleteAtom(topic_atom);
    return server;
  }

  HGLOBAL Execute(HWND server, const std::string& command) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
    std::memcpy(GlobalLock(block), command.c_str(), command.size() + 1);
    GlobalUnlock(block);
    EXPECT_TRUE(PostMessage(server, WM_DDE_EXECUTE, Me(), MAKELONG(0, block))) << command;
    return block;
  }

  // Waits for the notification with exactly this text; null when it does not come.
  const Data* WaitForData(const std::string& text) {
    const Data* found = nullptr;
    PumpUntil([&] {
      for (const Data& d : DataSeen()) {
        if (d.text == text) found = &d;
      }
      return found != nullptr;
    });
    return found;
  }

  bool Reported(const std::string& text) {
    for (const Data& d : DataSeen()) {
      if (d.text == text) return true;
    }
    return false;
  }

  // Has the server report an EXECUTE after everything sent before it has been handled.
  void Sync(HWND server, const std::string& mark) {
    Execute(server, mark);
    ASSERT_NE(WaitForData("exec:" + mark), nullptr) << mark;
  }

  HWND client_ = nullptr;
  Peer server_;
};

TEST_F(DdeTest, BroadcastInitiateIsAnsweredByTheServerWithItsAtoms) {
  struct Case {
    const char* service;
    const char* topic;
    bool answered;
  } cases[] = {
      {"TESTSVC", "SYSTEM", true},
      {"testsvc", "System", true},
      {"TESTSVC", "Other", false},
      {"RAZEZUZU", "SYSTEM", false},
  };
  for (const Case& c : cases) {
    ATOM service = GlobalAddAtom(c.service);
    ATOM topic = GlobalAddAtom(c.topic);
    Log().clear();
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, Me(), MAKELONG(service, topic));
    EXPECT_EQ(Only(WM_DDE_INITIATE).size(), 1u) << "this process's own top-level window too";
    Pump();
    auto acks = From(WM_DDE_ACK, server_.window());
    ASSERT_EQ(acks.size(), c.answered ? 1u : 0u) << c.service << " " << c.topic;
    if (c.answered) {
      ATOM a = LOWORD(static_cast<std::uintptr_t>(acks[0].lParam));
      ATOM b = HIWORD(static_cast<std::uintptr_t>(acks[0].lParam));
      // The server answers "TESTSVC": the atom this process already has for that name.
      EXPECT_EQ(a, service) << "the same name is the same atom here, whatever its case";
      EXPECT_EQ(NameOf(a), c.service);
      EXPECT_EQ(NameOf(b), c.topic);
      EXPECT_EQ(ProcessOfWindow(server_.window()), static_cast<DWORD>(server_.pid()));
      GlobalDeleteAtom(a);
      GlobalDeleteAtom(b);
    }
    GlobalDeleteAtom(service);
    GlobalDeleteAtom(topic);
    EXPECT_EQ(GlobalFindAtom(c.service), 0) << "every count is given back: " << c.service;
    EXPECT_EQ(GlobalFindAtom(c.topic), 0) << c.topic;
  }
}

TEST_F(DdeTest, AdviseCarriesItsOptionsBlockAndHandsItOver) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  HGLOBAL options = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
  auto* p = static_cast<unsigned char*>(GlobalLock(options));
  p[0] = 0x00;
  p[1] = 0x40;  // fDeferUpd, so the flag word is seen to travel
  p[2] = CF_TEXT;
  GlobalUnlock(options);
  ATOM item = GlobalAddAtom("EVENTS");
  Log().clear();
  ASSERT_TRUE(PostMessage(server, WM_DDE_ADVISE, Me(), MAKELONG(options, item)));
  ASSERT_NE(WaitForData("advise:4000:1:EVENTS:4"), nullptr);
  auto acks = From(WM_DDE_ACK, server);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(acks[0].lParam)), DDE_FACK);
  EXPECT_EQ(NameOf(HIWORD(static_cast<std::uintptr_t>(acks[0].lParam))), "EVENTS");
  EXPECT_EQ(GlobalSize(options), 0u) << "the block is the server's: ours went once it crossed";
}

// What the protocol hands to the receiver is freed in the sender once the message has crossed;
// what stays the sender's is left alone.
TEST_F(DdeTest, WhatIsHandedOverIsFreedInTheSender) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  struct Case {
    UINT message;
    WORD flags;
    const char* item;
    bool block_freed;
    bool item_freed;
  } cases[] = {
      {WM_DDE_ADVISE, 0, "HANDED_ADVISE", true, true},
      {WM_DDE_DATA, 0, "HANDED_DATA", false, true},
      {WM_DDE_DATA, DDE_FRELEASE, "HANDED_RELEASE", true, true},
      {WM_DDE_POKE, 0, "HANDED_POKE", true, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 8);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    p[0] = c.flags & 0xFF;
    p[1] = c.flags >> 8;
    p[2] = CF_TEXT;
    p[4] = 'x';
    GlobalUnlock(block);
    ATOM item = GlobalAddAtom(c.item);
    Log().clear();
    ASSERT_TRUE(PostMessage(server, c.message, Me(), MAKELONG(block, item)));
    Sync(server, "h" + std::to_string(++round));
    // The server's ACK to an ADVISE names the item with an atom of our own: given back here.
    for (const Seen& s : From(WM_DDE_ACK, server)) {
      ATOM a = HIWORD(static_cast<std::uintptr_t>(s.lParam));
      if (NameOf(a) == c.item) GlobalDeleteAtom(a);
    }
    EXPECT_EQ(GlobalSize(block) == 0, c.block_freed);
    EXPECT_EQ(GlobalFindAtom(c.item) == 0, c.item_freed);
    if (!c.block_freed) GlobalFree(block);
    if (!c.item_freed) GlobalDeleteAtom(item);
  }
}

TEST_F(DdeTest, DataTravelsBothWaysWithAckRequestAndRelease) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  const WORD flag_sets[] = {0, DDE_FACK, DDE_FRELEASE, DDE_FACK | DDE_FRELEASE};
  int round = 0;
  for (WORD flags : flag_sets) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", flags);
    bool ack = flags & DDE_FACK, release = flags & DDE_FRELEASE;
    SCOPED_TRACE(hex);

    // Server to client.
    DataSeen().clear();
    std::string text = std::string("hello-") + hex;
    Execute(server, std::string("Notify(") + hex + "," + text + ")");
    const Data* d = WaitForData(text);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags, flags);
    EXPECT_EQ(d->item, "EVENTS");
    EXPECT_EQ(d->freed, release);
    EXPECT_EQ(GlobalSize(d->block) != 0, !release) << "the client's copy is the client's";
    if (!release) GlobalFree(d->block);
    Sync(server, "s" + std::to_string(++round));
    EXPECT_EQ(Reported("ack:8000:EVENTS"), ack) << "the ACK reaches the server with the item";

    // Client to server.
    DataSeen().clear();
    Log().clear();
    std::string value = std::string("to-server-") + hex;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4 + value.size() + 1);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    p[0] = flags & 0xFF;
    p[1] = flags >> 8;
    p[2] = CF_TEXT;
    std::memcpy(p + 4, value.c_str(), value.size() + 1);
    GlobalUnlock(block);
    ASSERT_TRUE(PostMessage(server, WM_DDE_DATA, Me(), MAKELONG(block, GlobalAddAtom("EVENTS"))));
    Sync(server, "c" + std::to_string(round));
    EXPECT_TRUE(Reported("data:" + value + ":EVENTS:freed=" + (release ? "1" : "0")));
    int item_acks = 0;
    for (const auto& s : From(WM_DDE_ACK, server)) {
      if (NameOf(HIWORD(static_cast<std::uintptr_t>(s.lParam))) == "EVENTS" &&
          LOWORD(static_cast<std::uintptr_t>(s.lParam)) == DDE_FACK) {
        ++item_acks;
      }
    }
    EXPECT_EQ(item_acks, ack ? 1 : 0);
    if (release) {
      EXPECT_EQ(GlobalSize(block), 0u) << "fRelease hands the block over: ours went once it crossed";
    } else {
      EXPECT_EQ(GlobalSize(block), 4 + value.size() + 1) << "the sender's block stays the sender's";
      EXPECT_EQ(GlobalFree(block), 0);
    }
  }
}

TEST_F(DdeTest, ExecuteIsAcknowledgedWithTheClientsOwnCommandBlock) {
  // Blocks allocated first make this process's handle numbers differ from the server's.
  std::vector<HGLOBAL> spacers;
  for (int i = 0; i < 20; ++i) spacers.push_back(GlobalAlloc(GMEM_MOVEABLE, 1));
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  const std::string command = "File.Open(/tmp/labels dir/Report 1.def)";
  Log().clear();
  HGLOBAL block = Execute(server, command);
  ASSERT_NE(WaitForData("exec:" + command), nullptr);
  auto acks = From(WM_DDE_ACK, server);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(acks[0].lParam)), DDE_FACK);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(acks[0].lParam)), block);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), command.c_str());
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), 0);
  for (HGLOBAL h : spacers) GlobalFree(h);
}

TEST_F(DdeTest, TerminateEndsTheConversationFromEitherSide) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  Log().clear();
  ASSERT_TRUE(PostMessage(server, WM_DDE_TERMINATE, Me(), 0));
  EXPECT_TRUE(PumpUntil([&] { return !From(WM_DDE_TERMINATE, server).empty(); }))
      << "the server answers the client's end";

  server = Connect("System");
  ASSERT_EQ(server, server_.window());
  Log().clear();
  Execute(server, "Terminate");
  EXPECT_TRUE(PumpUntil([&] { return !From(WM_DDE_TERMINATE, server).empty(); }))
      << "the server ends it";
  EXPECT_EQ(From(WM_DDE_TERMINATE, server).size(), 1u);

  // Both conversations are over: the server going away ends nothing more.
  server_.Kill();
  EXPECT_FALSE(IsWindow(server));
  Pump();
  EXPECT_EQ(From(WM_DDE_TERMINATE, server).size(), 1u);
}

TEST_F(DdeTest, AKilledServerEndsTheClientsWaitAsTerminate) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  Sync(server, "alive");
  server_.Kill(SIGKILL);
  // The client waits as the print link does, with nothing but the loop; the guard only keeps a
  // broken transport from hanging the test.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { PostQuitMessage(1); });
  guard.start(10000);
  HWND ended_by = nullptr;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
    if (msg.hwnd == client_ && msg.message == WM_DDE_TERMINATE) {
      ended_by = reinterpret_cast<HWND>(msg.wParam);
      break;
    }
  }
  EXPECT_EQ(ended_by, server);
  EXPECT_FALSE(IsWindow(server));
  EXPECT_EQ(FindWindow("TestDdeServer", nullptr), nullptr);
  Log().clear();
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(backend::SocketDirectory() + "/" +
                                       std::to_string(ProcessOfWindow(server))))
      << "the dead server's socket is cleared away";
}

// This process's copy of a command block from a peer that dies before it is acknowledged goes
// with the conversation.
TEST_F(DdeTest, ACommandBlockOfAKilledPeerIsFreed) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  Log().clear();
  Execute(server, "ExecuteBack");
  ASSERT_TRUE(PumpUntil([&] { return !From(WM_DDE_EXECUTE, server).empty(); }));
  HGLOBAL copy = HIWORD(static_cast<std::uintptr_t>(From(WM_DDE_EXECUTE, server)[0].lParam));
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(copy)), "back");
  GlobalUnlock(copy);
  server_.Kill(SIGKILL);
  ASSERT_TRUE(PumpUntil([&] { return !From(WM_DDE_TERMINATE, server).empty(); }));
  EXPECT_EQ(GlobalSize(copy), 0u) << "never to be acknowledged: freed when the peer went";
}

TEST_F(DdeTest, AStoppedServerIsSkippedAndItsLateAnswerDropped) {
  kill(server_.pid(), SIGSTOP);
  EXPECT_EQ(Connect(), nullptr) << "the broadcast gives up on a peer that does not answer";
  kill(server_.pid(), SIGCONT);
  Log().clear();
  EXPECT_EQ(Connect(), server_.window());
  EXPECT_EQ(From(WM_DDE_ACK, server_.window()).size(), 1u)
      << "the answer to the first broadcast came too late and was dropped";
}

TEST_F(DdeTest, WindowCallsReachTheOtherProcess) {
  HWND h = FindWindow("testddeserver", nullptr);
  ASSERT_EQ(h, server_.window()) << "found by class without regard to case";
  EXPECT_EQ(ProcessOfWindow(h), static_cast<DWORD>(server_.pid()));
  EXPECT_EQ(FindWindow(nullptr, "DDE Test Server"), h);
  EXPECT_EQ(FindWindow("TestDdeServer", "Another Title"), nullptr);
  EXPECT_EQ(FindWindow("TestDdeClient", nullptr), client_) << "this process's own windows first";
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(GetWindowTextString(h), "DDE Test Server");
  char small[4];
  EXPECT_EQ(GetWindowText(h, small, sizeof small), 3);
  EXPECT_STREQ(small, "DDE");
  EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL)) << "it was hidden";
  EXPECT_TRUE(ShowWindow(h, SW_SHOW)) << "the call before showed it";
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
  SetFocus(h);
  HWND server = Connect();
  ASSERT_EQ(server, h);
  Execute(server, "ReportFocus");
  EXPECT_NE(WaitForData("focus:1"), nullptr) << "the server's window has the focus";
  HWND stale = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(h) + 1);
  EXPECT_FALSE(IsWindow(stale)) << "a handle the other process never gave out";
}

// An answer counts only from the peer that was asked: with the server stopped, answers a
// third process sends for every request number are not taken for the server's.
TEST_F(DdeTest, AnswersFromAPeerThatWasNotAskedAreIgnored) {
  HWND h = server_.window();
  ASSERT_EQ(GetWindowTextString(h), "DDE Test Server");
  Peer spoofer;
  ASSERT_TRUE(spoofer.Start({"spoof", std::to_string(getpid())}));
  kill(server_.pid(), SIGSTOP);
  EXPECT_EQ(GetWindowTextString(h), "") << "no answer came from the server itself";
  EXPECT_FALSE(IsWindow(h)) << "nor this one";
  kill(server_.pid(), SIGCONT);
  spoofer.Kill();
  EXPECT_EQ(GetWindowTextString(h), "DDE Test Server");
}

// A show command the window system does not have is refused there, not taken as a plain show.
TEST_F(DdeTest, AnUnknownShowCommandIsRefused) {
  HWND h = server_.window();
  EXPECT_FALSE(ShowWindow(h, 99));
  EXPECT_FALSE(ShowWindow(h, -1));
  EXPECT_FALSE(ShowWindow(h, SW_HIDE)) << "the window stayed hidden";
}

// A block too big for one frame is refused by PostMessage here; the conversation goes on.
TEST_F(DdeTest, ABlockOverTheFrameLimitIsRefusedAtTheSender) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  HGLOBAL big = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, backend::kMaxFrameBytes + 1);
  ASSERT_NE(big, 0);
  std::memset(GlobalLock(big), 'x', backend::kMaxFrameBytes);
  static_cast<char*>(GlobalLock(big))[backend::kMaxFrameBytes] = '\0';
  GlobalUnlock(big);
  GlobalUnlock(big);
  EXPECT_FALSE(PostMessage(server, WM_DDE_EXECUTE, Me(), MAKELONG(0, big)));
  GlobalFree(big);
  Sync(server, "after the big block");
}

// Only DDE messages (and the system menu's commands) cross: none other is sent from here, and
// one a peer sends all the same, as a frame of its own, reaches no window there.
TEST_F(DdeTest, OtherMessagesDoNotCrossBetweenProcesses) {
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  EXPECT_FALSE(PostMessage(server, WM_CLOSE, 0, 0));
  EXPECT_FALSE(PostMessage(server, WM_COMMAND, 1, 0));
  EXPECT_FALSE(PostMessage(server, WM_USER + 1, 0, 0));
  EXPECT_EQ(SendMessage(server, WM_CLOSE, 0, 0), 0);
  for (UINT message : {WM_CLOSE, WM_COMMAND, WM_USER + 1}) {
    backend::Frame f;
    f.kind = backend::FrameKind::kPost;
    f.message.window = reinterpret_cast<std::uintptr_t>(server);
    f.message.message = message;
    f.message.wparam = Me();
    ASSERT_TRUE(backend::IpcTransport::Get().Send(server_.pid(), f)) << message;
  }
  Sync(server, "still here");
  EXPECT_TRUE(IsWindow(server)) << "the server was not closed";
}

TEST_F(DdeTest, WindowCallsLeaveTheControlsOfAnotherProcessAlone) {
  HWND child = server_.child();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(ProcessOfWindow(child), static_cast<DWORD>(server_.pid()));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetWindowTextString(child), "");
  EXPECT_EQ(GetWindowTextLength(child), 0);
  ShowWindow(server_.window(), SW_SHOW);  // so the control is seen shown
  ShowWindow(child, SW_HIDE);
  SetFocus(child);
  HWND server = Connect();
  ASSERT_EQ(server, server_.window());
  Execute(server, "ReportChild");
  const Data* report = WaitForData("child:Child Text:1:0");
  EXPECT_NE(report, nullptr) << "the control kept its text, stayed shown and got no focus";
}

// A bare peer that answers every FindWindow: found when it runs as this user, refused by the
// credentials check when it listens as another one.
TEST(DdeCredentialsTest, APeerOfAnotherUserIsRefused) {
  backend::EnsureApplication();
  backend::StartDde();
  struct Case {
    const char* user;
    bool found;
  } cases[] = {{"same", true}, {"nobody", false}};
  for (const Case& c : cases) {
    if (std::strcmp(c.user, "nobody") == 0 && geteuid() != 0) {
      GTEST_SKIP() << "needs root to start a peer as another user";
    }
    Peer peer;
    ASSERT_TRUE(peer.Start({"fake", c.user})) << c.user;
    HWND h = FindWindow("AnyClass", nullptr);
    EXPECT_EQ(h != nullptr, c.found) << c.user;
    if (h) {
      EXPECT_EQ(ProcessOfWindow(h), static_cast<DWORD>(peer.pid()));
    }
  }
}

// The socket directory: made with mode 0700 when missing, refused unless it is a real
// directory of ours with exactly that mode.
TEST(DdeDirectoryTest, OnlyAPrivateDirectoryOfOursIsUsed) {
  namespace fs = std::filesystem;
  fs::path base = fs::temp_directory_path() / ("rostelle_dir_" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  fs::path good = base / "good";
  fs::create_directory(good);
  chmod(good.c_str(), 0700);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool accepted;
  } cases[] = {
      {"missing", [](const fs::path&) {}, true},
      {"mode 0700", [](const fs::path& p) { mkdir(p.c_str(), 0700); }, true},
      {"mode 0755",
       [](const fs::path& p) {
         mkdir(p.c_str(), 0700);
         chmod(p.c_str(), 0755);
       },
       false},
      {"mode 0750",
       [](const fs::path& p) {
         mkdir(p.c_str(), 0700);
         chmod(p.c_str(), 0750);
       },
       false},
      {"mode 0701",
       [](const fs::path& p) {
         mkdir(p.c_str(), 0700);
         chmod(p.c_str(), 0701);
       },
       false},
      {"sticky 1700",
       [](const fs::path& p) {
         mkdir(p.c_str(), 0700);
         chmod(p.c_str(), 01700);
       },
       false},
      {"link to a good one", [&](const fs::path& p) { fs::create_directory_symlink(good, p); },
       false},
      {"a file",
       [](const fs::path& p) {
         FILE* f = std::fopen(p.c_str(), "w");
         std::fclose(f);
       },
       false},
      {"another user's",
       [](const fs::path& p) {
         mkdir(p.c_str(), 0700);
         if (chown(p.c_str(), 65534, 65534) != 0) {
         }
       },
       geteuid() != 0},  // only root can give it away; otherwise it stays ours
  };
  int i = 0;
  for (const Case& c : cases) {
    fs::path p = base / std::to_string(i++);
    c.make(p);
    std::string why;
    EXPECT_EQ(backend::PrepareSocketDirectory(p.string(), &why), c.accepted)
        << c.name << ": " << why;
    if (c.accepted) {
      struct stat st;
      ASSERT_EQ(lstat(p.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u) << c.name;
    } else {
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
  fs::remove_all(base);
}

// A process whose socket directory is refused makes no socket there.
TEST(DdeDirectoryTest, AServerWithAnUnsafeDirectoryMakesNoSocket) {
  namespace fs = std::filesystem;
  fs::path runtime = fs::temp_directory_path() / ("rostelle_bad_" + std::to_string(getpid()));
  fs::remove_all(runtime);
  fs::create_directories(runtime / "rostelle-dde");
  chmod((runtime / "rostelle-dde").c_str(), 0755);
  std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  Peer server;
  bool started = server.Start({});
  setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  ASSERT_TRUE(started);
  EXPECT_TRUE(fs::is_empty(runtime / "rostelle-dde")) << "no socket in a directory others can read";
  server.Kill();
  fs::remove_all(runtime);
}

}  // namespace
}  // namespace win::testing
