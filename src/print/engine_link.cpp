// The conversation with the report engine. Our client window (a hidden window of its own class,
// made for each conversation) takes every DDE message the engine sends, whether posted or sent;
// the waits are nested loops that dispatch everything until the client has seen what they wait
// for.
#include "print/engine_link.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "base/ascii.h"
#include "print/print_dialog.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

using win::HWND;

constexpr char kClientClass[] = "RostelleEngineClient";
constexpr char kFirstTopic[] = "SYSTEM";
constexpr char kStartedTopic[] = "System";
constexpr char kCloseNotification[] = "DOZAR.Close";
constexpr char kErrorNotification[] = "Report.Error";  // the engine has shown its own message

// What a client window is doing, for its procedure; each conversation has its own client, so a
// second Print started while a first one waits keeps the two apart.
struct ClientState {
  Conversation* conversation = nullptr;
  bool initiating = false;
  HWND answer = nullptr;  // the first server that acknowledged the INITIATE
  std::string awaited;    // the notification the current wait is for
  bool notified = false;  // it came
  bool engine_told = false;  // the engine reported an error to the user itself
};

ClientState* StateOf(HWND client) {
  return reinterpret_cast<ClientState*>(win::GetWindowLong(client, win::GWL_USERDATA));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Ends the conversation from our side: TERMINATE to the server, not awaited.
void EndConversation(Conversation* c) {
  if (c->ended) return;
  c->ended = true;
  if (c->server)
    win::PostMessage(c->server, win::WM_DDE_TERMINATE, reinterpret_cast<win::WPARAM>(c->client), 0);
}

// A WM_DDE_DATA: acknowledged when asked, its block freed when asked; the value is the text.
std::string TakeData(Conversation* c, win::LPARAM lParam) {
  win::HGLOBAL block = win::LOWORD(static_cast<std::uintptr_t>(lParam));
  win::ATOM item = win::HIWORD(static_cast<std::uintptr_t>(lParam));
  std::string value;
  win::WORD flags = 0;
  if (const auto* bytes = static_cast<const char*>(win::GlobalLock(block))) {
    win::DWORD size = win::GlobalSize(block);
    if (size >= 2) std::memcpy(&flags, bytes, 2);
    if (size > 4) value.assign(bytes + 4, strnlen(bytes + 4, size - 4));
    win::GlobalUnlock(block);
  }
  if (flags & win::DDE_FACK) {
    win::PostMessage(c->server, win::WM_DDE_ACK, reinterpret_cast<win::WPARAM>(c->client),
                     win::MAKELONG(win::DDE_FACK, item));
  } else if (item) {
    win::GlobalDeleteAtom(item);
  }
  if (flags & win::DDE_FRELEASE) win::GlobalFree(block);
  return value;
}

void OnAck(HWND client, ClientState& client_state, win::WPARAM wParam, win::LPARAM lParam) {
  if (!client_state.initiating) return;  // answers to commands are not examined
  win::GlobalDeleteAtom(win::LOWORD(static_cast<std::uintptr_t>(lParam)));
  win::GlobalDeleteAtom(win::HIWORD(static_cast<std::uintptr_t>(lParam)));
  HWND server = reinterpret_cast<HWND>(wParam);
  if (!client_state.answer) {
    client_state.answer = server;
  } else if (server != client_state.answer) {
    // A second engine answering: only one is used; the other is let go at once.
    win::PostMessage(server, win::WM_DDE_TERMINATE, reinterpret_cast<win::WPARAM>(client), 0);
  }
}

void OnData(ClientState& client_state, win::LPARAM lParam) {
  Conversation* c = client_state.conversation;
  if (!c) return;
  std::string text = TakeData(c, lParam);
  if (!client_state.awaited.empty() && StartsWithNoCase(text, client_state.awaited)) {
    client_state.notified = true;
  }
  if (StartsWithNoCase(text, kErrorNotification)) client_state.engine_told = true;
  if (text == kCloseNotification) EndConversation(c);
}

win::LRESULT ClientProc(HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  ClientState* state = StateOf(window);
  if (!state) return win::DefWindowProc(window, message, wParam, lParam);
  ClientState& client_state = *state;
  switch (message) {
    case win::WM_DDE_ACK:
      OnAck(window, client_state, wParam, lParam);
      return 0;
    case win::WM_DDE_DATA:
      OnData(client_state, lParam);
      return 0;
    case win::WM_DDE_TERMINATE:
      if (Conversation* c = client_state.conversation;
          c && reinterpret_cast<HWND>(wParam) == c->server) {
        // The reply TERMINATE is posted as the protocol asks, even to an engine that is gone.
        if (!c->ended) c->engine_gone = true;
        EndConversation(c);
      }
      return 0;
    default:
      return win::DefWindowProc(window, message, wParam, lParam);
  }
}

HWND MakeClient() {
  static const bool registered = [] {
    win::WNDCLASS wc;
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = kClientClass;
    return win::RegisterClass(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return win::CreateWindow(kClientClass, "", win::WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance,
                           nullptr);
}

// Dispatches what is pending. False when the program is asked to end (the quit is put back for
// the outer loop).
bool DispatchPending() {
  win::MSG msg;
  while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) {
      win::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    win::DispatchMessage(&msg);
  }
  return true;
}

// Start of conversation: the broadcast, then everything pending dispatched, the answers taken by
// the client's procedure. The server that answered, or null.
HWND Initiate(HWND client, const char* topic) {
  ClientState& client_state = *StateOf(client);
  win::ATOM service = win::GlobalAddAtom(kEngineService);
  win::ATOM topic_atom = win::GlobalAddAtom(topic);
  client_state.initiating = true;
  client_state.answer = nullptr;
  win::SendMessage(win::HWND_BROADCAST, win::WM_DDE_INITIATE, reinterpret_cast<win::WPARAM>(client),
                   win::MAKELONG(service, topic_atom));
  DispatchPending();
  client_state.initiating = false;
  win::GlobalDeleteAtom(service);
  win::GlobalDeleteAtom(topic_atom);
  return client_state.answer;
}

// An engine just started needs a moment before its window can answer; the start of conversation
// is tried again, with the program's windows kept working, until it answers or the bound passes.
HWND InitiateStarted(HWND client) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEngineStartMs);
  for (;;) {
    if (HWND server = Initiate(client, kStartedTopic)) return server;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!DispatchPending()) return nullptr;
  }
}

void Advise(const Conversation& c) {
  win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_DDESHARE, 4);
  if (auto* bytes = static_cast<win::WORD*>(win::GlobalLock(block))) {
    bytes[0] = 0;  // neither fDeferUpd nor fAckReq
    bytes[1] = static_cast<win::WORD>(win::CF_TEXT);
    win::GlobalUnlock(block);
  }
  win::ATOM item = win::GlobalAddAtom(kEngineAdviseItem);
  win::PostMessage(c.server, win::WM_DDE_ADVISE, reinterpret_cast<win::WPARAM>(c.client),
                   win::MAKELONG(block, item));
}

}  // namespace

bool XSTARTCARE(const std::string& program_dir) {
  std::string command = "\"" + program_dir + kEngineProgram + "\"";
  return win::WinExec(command.c_str(), win::SW_SHOWNORMAL) >= 32;
}

void XERRORMSG(const std::string& text) {
  win::MessageBeep(win::MB_ICONSTOP);
  win::MessageBox(win::GetFocus(), text.c_str(), res::String(res::kIdsErrorPrintEngine).c_str(),
                  win::MB_ICONSTOP);
}

bool XDDEEXECUT(Conversation* c, const std::string& command, Await await,
                const std::string& awaited) {
  if (c->ended) return false;
  win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_DDESHARE,
                                        static_cast<win::DWORD>(command.size() + 1));
  if (auto* bytes = static_cast<char*>(win::GlobalLock(block))) {
    std::memcpy(bytes, command.c_str(), command.size() + 1);
    win::GlobalUnlock(block);
  }
  c->blocks.push_back(block);
  ClientState& client_state = *StateOf(c->client);
  client_state.awaited = await == Await::kNotification ? awaited : std::string();
  client_state.notified = false;
  win::PostMessage(c->server, win::WM_DDE_EXECUTE, reinterpret_cast<win::WPARAM>(c->client),
                   win::MAKELONG(0, block));
  if (await == Await::kNoWait) return true;
  // No time-out: the engine works as long as the job takes (a preview until the user closes
  // it); the engine ending or going away ends the conversation and so the wait.
  // PeekMessage rather than GetMessage: its empty polls give every idle-time task of the
  // platform its turn, as the modal dialogs' loops do; WaitMessage then sleeps until an event.
  while (!client_state.notified && !c->ended) {
    win::MSG msg;
    if (!win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
      if (!client_state.notified && !c->ended) win::WaitMessage();
      continue;
    }
    if (msg.message == win::WM_QUIT) {
      win::PostQuitMessage(static_cast<int>(msg.wParam));
      EndConversation(c);
      break;
    }
    win::DispatchMessage(&msg);
  }
  client_state.awaited.clear();
  return !c->ended || client_state.notified;
}

void XFREEGLOBA(Conversation* c) {
  for (win::HGLOBAL block : c->blocks) win::GlobalFree(block);
  c->blocks.clear();
}

bool XPRINTIT(const std::string& path, HWND dialog, EngineJob job, const std::string& program_dir) {
  Conversation c;
  ClientState state;
  state.conversation = &c;
  c.client = MakeClient();
  if (!c.client) {
    XERRORMSG(res::String(res::kIdsEngineUnavailable));
    PrintBusy = false;
    return false;
  }
  win::SetWindowLong(c.client, win::GWL_USERDATA, reinterpret_cast<win::LPARAM>(&state));
  // When the link itself is off no engine could answer: the user learns why, and none is
  // started to wait for a call that cannot come.
  std::string why;
  const bool link = win::DdeLinkReady(&why);
  c.server = link ? Initiate(c.client, kFirstTopic) : nullptr;
  if (!c.server) {
    if (link && XSTARTCARE(program_dir)) c.server = InitiateStarted(c.client);
    if (!c.server) {
      XERRORMSG(link ? res::String(res::kIdsEngineUnavailable)
                     : res::String(res::kIdsEngineUnavailable) +
                           "\n\nThe link to the report engine is off: " + why + ".");
      PrintBusy = false;
      win::DestroyWindow(c.client);
      return false;
    }
  }
  Advise(c);
  bool print = job == EngineJob::kPrint;
  if (print) XDDEEXECUT(&c, "App.Hide", Await::kNoWait, "");
  XDDEEXECUT(&c, "Set.Title(Rostelle)", Await::kNoWait, "");
  XDDEEXECUT(&c, "Window.Close.All", Await::kNoWait, "");
  bool done = XDDEEXECUT(&c, "File.Open(" + path + ")", Await::kNotification, "Report.Opened");
  bool completed = false;
  if (done && !c.ended) {
    PrintBusy = true;
    if (print) {
      done = XDDEEXECUT(&c, "File.Print(0,0)", Await::kNotification, "Report.Complete");
      completed = done && state.notified;
      if (done && !c.ended) XDDEEXECUT(&c, "File.Exit", Await::kNotification, kCloseNotification);
    } else {
      completed = XDDEEXECUT(&c, "File.Preview", Await::kNotification, kCloseNotification);
    }
  }
  // The engine going away before its job was done (a TERMINATE from it while the report was
  // being opened or printed) is the one failure the user is told about here, unless the engine
  // has told them already.
  bool failed = c.engine_gone && !done && !state.engine_told;
  EndConversation(&c);
  PrintBusy = false;
  XFREEGLOBA(&c);
  win::DestroyWindow(c.client);
  if (failed) XERRORMSG(res::String(res::kIdsEngineUnavailable));
  if (win::IsWindow(dialog)) win::SetFocus(dialog);
  return completed;
}

}  // namespace rostelle
