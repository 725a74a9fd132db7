// A client window's side of a conversation with the engine, for the engine's tests: what the
// client saw (the answering server, the notifications, acknowledgements, the end), the window
// procedure that notes it, and the two messages a client sends (the advise request, a command).
#ifndef ROSTELLE_ENGINE_DDE_TEST_CLIENT_H_
#define ROSTELLE_ENGINE_DDE_TEST_CLIENT_H_

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

}  // namespace rostelle::engine::testing

#endif  // ROSTELLE_ENGINE_DDE_TEST_CLIENT_H_
