// A client window's side of a conversation with the engine, for the engine's tests: what the
// client saw (the answering server, the notifications, acknowledgements, the end), the window
// procedure that notes it, the two messages a client sends (the advise request, a command), and
// the process set-up both kinds of test share (a private socket directory, the client window).
#ifndef ROSTELLE_ENGINE_DDE_TEST_CLIENT_H_
#define ROSTELLE_ENGINE_DDE_TEST_CLIENT_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "platform/win.h"

namespace rostelle::engine::testing {

struct ClientLog {
  win::HWND server = nullptr;  // the first window that acknowledged
  std::vector<std::string> notifications;
  int acks = 0;
  bool terminated = false;
};
inline ClientLog g_log;

// Notes acknowledgements, notifications (frees their blocks: the engine sets fRelease) and the
// end of the conversation.
inline win::LRESULT ClientProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                               win::LPARAM lParam) {
  using namespace win;
  switch (message) {
    case WM_DDE_ACK:
      if (!g_log.server) g_log.server = reinterpret_cast<HWND>(wParam);
      ++g_log.acks;
      return 0;
    case WM_DDE_DATA: {
      HGLOBAL block = LOWORD(static_cast<std::uintptr_t>(lParam));
      const char* p = static_cast<const char*>(GlobalLock(block));
      WORD flags = 0, format = 0;
      std::memcpy(&flags, p, 2);
      std::memcpy(&format, p + 2, 2);
      EXPECT_EQ(format, CF_TEXT);
      EXPECT_TRUE(flags & DDE_FRELEASE);
      g_log.notifications.push_back(p + 4);
      GlobalUnlock(block);
      GlobalFree(block);
      return 0;
    }
    case WM_DDE_TERMINATE:
      g_log.terminated = true;
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Asks `server` for the notifications on "CARETEVENTS" as text.
inline void AdviseCaretEvents(win::HWND server, win::HWND client) {
  using namespace win;
  HGLOBAL options = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
  WORD words[2] = {0, CF_TEXT};
  std::memcpy(GlobalLock(options), words, 4);
  GlobalUnlock(options);
  PostMessage(server, WM_DDE_ADVISE, reinterpret_cast<WPARAM>(client),
              MAKELONG(options, GlobalAddAtom("CARETEVENTS")));
}

// Posts `command` to `server`; the block is the caller's to free once the conversation ends.
inline win::HGLOBAL ExecuteCommand(win::HWND server, win::HWND client,
                                   const std::string& command) {
  using namespace win;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
  std::memcpy(GlobalLock(block), command.c_str(), command.size() + 1);
  GlobalUnlock(block);
  PostMessage(server, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(client), MAKELONG(0, block));
  return block;
}

// Points this process, and any engine it starts (which inherits them), at a socket directory of
// its own, made on the first call and kept for the whole run (its sockets live as long as the
// process does), at the offscreen platform, and at `windir` as the Windows directory. Engines of
// other tests running beside this one cannot answer its start of conversation.
inline void UsePrivateSession(const std::string& windir) {
  static TempDir* run = new TempDir;
  chmod(run->path().c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", run->path().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ROSTELLE_WINDIR", windir.c_str(), 1);
}

// A new client window whose procedure is ClientProc, with the log emptied; null if it could not
// be made.
inline win::HWND MakeClientWindow() {
  using namespace win;
  g_log = ClientLog{};
  WNDCLASS wc;
  wc.lpfnWndProc = &ClientProc;
  wc.lpszClassName = "EngineTestClient";
  RegisterClass(&wc);  // once a process; later calls find the class there
  return CreateWindow("EngineTestClient", "client", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                      nullptr, nullptr, nullptr);
}

// Dispatches what is pending, then until `done` holds (for at most ten seconds).
template <typename Done>
bool PumpUntil(Done done) {
  using namespace win;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) DispatchMessage(&msg);
    }
    if (done()) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace rostelle::engine::testing

#endif  // ROSTELLE_ENGINE_DDE_TEST_CLIENT_H_
