// The engine's side of DDE conversations: answers WM_DDE_INITIATE for service "RAZEZUZU" and
// topic "System" (any case), keeps the advise link on "CARETEVENTS" (CF_TEXT), acknowledges and
// hands on WM_DDE_EXECUTE commands, posts notifications as WM_DDE_DATA and ends conversations
// with WM_DDE_TERMINATE. Owned by the engine's frame window; uses only the platform layer.
//
// Memory and atoms follow the platform's rule: a block or atom posted to another process's
// window travels by value, so the engine frees its own copy after posting; posted to a window
// of this process, it passes to the receiver as the protocol says (fRelease data blocks, the
// atoms of an INITIATE answer) and is left alone.
#ifndef ROSTELLE_ENGINE_DDE_SERVER_H_
#define ROSTELLE_ENGINE_DDE_SERVER_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"

namespace rostelle::engine {

inline constexpr char kDdeService[] = "RAZEZUZU";
inline constexpr char kDdeTopic[] = "System";
inline constexpr char kDdeAdviseItem[] = "CARETEVENTS";

class DdeServer {
 public:
  // `on_execute` gets each command text and says whether it is a command of the engine (the
  // acknowledgement's status); the work itself must be left for later, the answer goes first.
  // `on_client_gone` is called when a client ends its conversation or dies.
  DdeServer(win::HWND server, std::function<bool(const std::string&)> on_execute,
            std::function<void()> on_client_gone);
  ~DdeServer();
  DdeServer(const DdeServer&) = delete;
  DdeServer& operator=(const DdeServer&) = delete;

  // Handles a WM_DDE_* message sent or posted to the server window; false for other messages.
  bool HandleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

  // Posts `text` as WM_DDE_DATA to the client that sent the last command (when it has an
  // advise link). False when there is no one to tell.
  bool Notify(const std::string& text);
  // Ends every conversation (WM_DDE_TERMINATE to each client).
  void TerminateAll();
  bool has_client() const { return !conversations_.empty(); }

 private:
  struct Conversation {
    win::HWND client = nullptr;
    win::ATOM item = 0;  // the advise item, 0 without a link
  };
  Conversation* Find(win::HWND client);
  void Post(win::HWND client, win::UINT message, win::LPARAM lParam);
  void PostAck(win::HWND client, win::WORD status, const char* item);
  void OnInitiate(win::HWND client, win::LPARAM lParam);
  void OnAdvise(win::HWND client, win::LPARAM lParam);
  void OnExecute(win::HWND client, win::LPARAM lParam);
  void OnTerminate(win::HWND client);
  void Forget(win::HWND client);

  win::HWND server_;
  std::function<bool(const std::string&)> on_execute_;
  std::function<void()> on_client_gone_;
  std::vector<Conversation> conversations_;
  win::HWND current_ = nullptr;  // the client of the last command
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_DDE_SERVER_H_
