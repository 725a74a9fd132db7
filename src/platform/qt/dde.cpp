// The conversation layer over the socket transport: turns messages for other processes' windows
// into frames (with the atom names and block bytes their lParam names) and frames from other
// processes back into posted messages with this process's own atoms and blocks; answers other
// processes' broadcasts and window queries; and ends conversations with peers that go away.
#include "platform/qt/dde.h"

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/qt/dde_memory.h"
#include "platform/qt/ipc_transport.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

constexpr int kAnswerTimeoutMs = 2000;
constexpr std::uint64_t kBroadcastWindow = 0xFFFF;  // HWND_BROADCAST's value

// A WM_DDE_INITIATE from another process being handled here: a WM_DDE_ACK to its client
// meanwhile answers it.
struct Initiating {
  HWND client;
  std::uint32_t request;
};

// This process's copy of a command block a remote window sent with WM_DDE_EXECUTE.
struct ExecuteCopy {
  HWND local;
  HWND remote;
  HGLOBAL copy;
  std::uint64_t serial;
  WORD original;
};

struct State {
  bool handlers_set = false;
  std::uint32_t next_request = 1;
  std::map<std::uint32_t, pid_t> waiting;  // our requests still waited for, by the peer asked
  std::set<std::uint32_t> done;     // kDone received for them
  std::map<std::uint32_t, Frame> answers;
  std::vector<Initiating> initiating;
  std::set<std::pair<HWND, HWND>> conversations;  // (local, remote)
  std::vector<ExecuteCopy> executes;
};

State& state() {
  static State s;
  return s;
}

HWND AsWindow(std::uint64_t v) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v)); }
std::uint64_t AsNumber(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }
pid_t OwnPid() { return getpid(); }
bool IsDde(UINT m) { return m >= WM_DDE_INITIATE && m <= WM_DDE_EXECUTE; }
bool IsShowCommand(std::int32_t command) {
  return command >= SW_HIDE && command <= SW_SHOWNOACTIVATE;
}

// The system menu's close, minimize and restore: what a user in front of another process's
// top-level window can do to it (the automation seam drives the engine's preview so).
bool IsSystemMenuCommand(UINT m, std::uint64_t wparam) {
  return m == WM_SYSCOMMAND &&
         (wparam == SC_CLOSE || wparam == SC_MINIMIZE || wparam == SC_RESTORE);
}

// The only messages that cross between processes; any other one a peer sends is dropped.
bool Crosses(UINT m, std::uint64_t wparam) { return IsDde(m) || IsSystemMenuCommand(m, wparam); }

void OnFrame(pid_t peer, const Frame& frame);
void OnGone(pid_t peer);

IpcTransport& Transport() {
  State& s = state();
  IpcTransport& t = IpcTransport::Get();
  if (!s.handlers_set) {
    s.handlers_set = true;
    t.SetHandlers(OnFrame, OnGone);
  }
  t.Start();
  return t;
}

// ---- Outgoing -----------------------------------------------------------------------------------

WirePart AtomPart(WORD atom) {
  WirePart p;
  if (atom && AtomName(atom, &p.data)) p.kind = WordKind::kAtom;
  return p;
}

WirePart BlockPart(WORD block) {
  WirePart p;
  if (block && BlockBytes(block, &p.data)) p.kind = WordKind::kBlock;
  return p;
}

// The ACK a local window sends to a remote one: to the INITIATE being handled, to an EXECUTE
// (its command block goes back as the sender's own handle), or (status, item).
void DescribeAck(const MSG& msg, WireMessage* w) {
  State& s = state();
  WORD low = LOWORD(static_cast<std::uintptr_t>(msg.lParam));
  WORD high = HIWORD(static_cast<std::uintptr_t>(msg.lParam));
  for (auto it = s.initiating.rbegin(); it != s.initiating.rend(); ++it) {
    if (it->client != msg.hwnd) continue;
    w->low = AtomPart(low);
    w->high = AtomPart(high);
    w->reply_to = it->request;
    return;
  }
  HWND local = reinterpret_cast<HWND>(msg.wParam);
  for (auto it = s.executes.begin(); it != s.executes.end(); ++it) {
    if (it->local != local || it->remote != msg.hwnd || it->copy != high) continue;
    w->high.kind = WordKind::kReceiverHandle;
    w->lparam = MAKELONG(low, it->original);
    // The copy was the transport's to give; the program may have freed it already.
    if (BlockSerial(it->copy) == it->serial) GlobalFree(it->copy);
    s.executes.erase(it);
    return;
  }
  w->high = AtomPart(high);
}

WireMessage Describe(const MSG& msg) {
  WireMessage w;
  w.window = AsNumber(msg.hwnd);
  w.message = msg.message;
  w.wparam = msg.wParam;
  w.lparam = msg.lParam;
  WORD low = LOWORD(static_cast<std::uintptr_t>(msg.lParam));
  WORD high = HIWORD(static_cast<std::uintptr_t>(msg.lParam));
  switch (msg.message) {
    case WM_DDE_INITIATE:
      w.low = AtomPart(low);
      w.high = AtomPart(high);
      break;
    case WM_DDE_ADVISE:
    case WM_DDE_DATA:
    case WM_DDE_POKE:
      w.low = BlockPart(low);
      w.high = AtomPart(high);
      break;
    case WM_DDE_UNADVISE:
    case WM_DDE_REQUEST:
      w.high = AtomPart(high);
      break;
    case WM_DDE_EXECUTE:
      w.high = BlockPart(high);
      break;
    case WM_DDE_ACK:
      DescribeAck(msg, &w);
      break;
    default:
      break;
  }
  return w;
}

void EndConversation(HWND local, HWND remote) { state().conversations.erase({local, remote}); }

// A DDE message from `local` to `remote` is on its way.
void NoteSent(const MSG& msg) {
  if (!IsDde(msg.message)) return;
  HWND local = reinterpret_cast<HWND>(msg.wParam);
  if (!Find(local)) return;
  if (msg.message == WM_DDE_TERMINATE) {
    EndConversation(local, msg.hwnd);
    // The conversation is over for this window; an end from the other side still queued
    // (or made up for a peer that died) must not end the window's next conversation.
    DropQueued(local, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(msg.hwnd));
  } else {
    state().conversations.insert({local, msg.hwnd});
  }
}

// Once a message has crossed, what the protocol hands to its receiver is the receiver's copy
// alone: the sender's block or atom for it is freed here, as the receiver frees a local one.
void ReleaseHandedOver(const MSG& msg, const WireMessage& w) {
  WORD low = LOWORD(static_cast<std::uintptr_t>(msg.lParam));
  WORD high = HIWORD(static_cast<std::uintptr_t>(msg.lParam));
  bool free_block = false;
  switch (msg.message) {
    case WM_DDE_ADVISE:
    case WM_DDE_POKE:
      free_block = true;
      break;
    case WM_DDE_DATA:
      // fRelease is bit 13 of the block's first word (little-endian).
      free_block = w.low.kind == WordKind::kBlock && w.low.data.size() >= 2 &&
                   (static_cast<unsigned char>(w.low.data[1]) & (DDE_FRELEASE >> 8));
      break;
    case WM_DDE_ACK:
      if (w.low.kind == WordKind::kAtom) GlobalDeleteAtom(low);
      break;
    default:
      return;
  }
  if (free_block && w.low.kind == WordKind::kBlock) GlobalFree(low);
  bool item_handed = msg.message == WM_DDE_ADVISE || msg.message == WM_DDE_DATA ||
                     msg.message == WM_DDE_ACK;
  if (item_handed && w.high.kind == WordKind::kAtom) GlobalDeleteAtom(high);
}

bool PostRemote(const MSG& msg) {
  Frame f;
  f.kind = FrameKind::kPost;
  f.message = Describe(msg);
  if (!Transport().Send(static_cast<pid_t>(ProcessOfWindow(msg.hwnd)), f)) return false;
  ReleaseHandedOver(msg, f.message);
  NoteSent(msg);
  return true;
}

std::uint32_t NewRequest(pid_t peer) {
  State& s = state();
  std::uint32_t id = s.next_request++;
  if (s.next_request == 0) s.next_request = 1;
  s.waiting[id] = peer;
  return id;
}

// True when request `id` is still waited for and was sent to `peer`: an answer from anyone else
// is not taken, whatever number it carries.
bool AwaitedFrom(std::uint32_t id, pid_t peer) {
  auto it = state().waiting.find(id);
  return it != state().waiting.end() && it->second == peer;
}

void Forget(std::uint32_t id) {
  State& s = state();
  s.waiting.erase(id);
  s.done.erase(id);
  s.answers.erase(id);
}

// Sends WM_DDE_INITIATE to `window` (or every top-level window) of each of `peers` and waits
// for each one's kDone, the ACKs coming first.
void Initiate(const MSG& msg, std::uint64_t window, const std::vector<pid_t>& peers) {
  IpcTransport& t = Transport();
  std::map<std::uint32_t, pid_t> asked;
  for (pid_t peer : peers) {
    Frame f;
    f.kind = FrameKind::kInitiate;
    f.request = NewRequest(peer);
    f.message = Describe(msg);
    f.message.window = window;
    if (!t.Send(peer, f)) {
      Forget(f.request);
      continue;
    }
    asked[f.request] = peer;
  }
  t.WaitUntil(
      [&] {
        for (auto& [id, peer] : asked) {
          if (!state().done.count(id) && t.Connected(peer)) return false;
        }
        return true;
      },
      kAnswerTimeoutMs);
  for (auto& [id, peer] : asked) Forget(id);
}

bool Query(HWND window, QueryOp op, int argument, Frame* answer) {
  IpcTransport& t = Transport();
  pid_t peer = static_cast<pid_t>(ProcessOfWindow(window));
  Frame f;
  f.kind = FrameKind::kQuery;
  f.request = NewRequest(peer);
  f.window = AsNumber(window);
  f.op = op;
  f.argument = argument;
  std::uint32_t id = f.request;
  bool got = false;
  if (t.Send(peer, f)) {
    t.WaitUntil([&] { return state().answers.count(id) || !t.Connected(peer); }, kAnswerTimeoutMs);
    auto it = state().answers.find(id);
    if (it != state().answers.end()) {
      *answer = it->second;
      got = true;
    }
  }
  Forget(id);
  return got;
}

// ---- Incoming -----------------------------------------------------------------------------------

// The lParam for this process: atoms added and blocks made for the words that name them.
LPARAM Materialize(const WireMessage& m, std::vector<ATOM>* atoms, std::vector<HGLOBAL>* blocks) {
  if (!IsDde(m.message)) return static_cast<LPARAM>(m.lparam);
  auto word = [&](const WirePart& p, WORD raw) -> WORD {
    switch (p.kind) {
      case WordKind::kAtom: {
        ATOM a = GlobalAddAtom(p.data.c_str());
        if (a) atoms->push_back(a);
        return a;
      }
      case WordKind::kBlock: {
        HGLOBAL b = BlockWithBytes(p.data);
        if (b) blocks->push_back(b);
        return b;
      }
      default:
        return raw;
    }
  };
  WORD low = word(m.low, LOWORD(static_cast<std::uintptr_t>(m.lparam)));
  WORD high = word(m.high, HIWORD(static_cast<std::uintptr_t>(m.lparam)));
  return MAKELONG(low, high);
}

void Undo(const std::vector<ATOM>& atoms, const std::vector<HGLOBAL>& blocks) {
  for (ATOM a : atoms) GlobalDeleteAtom(a);
  for (HGLOBAL b : blocks) GlobalFree(b);
}

void DeliverPosted(pid_t peer, const WireMessage& m) {
  State& s = state();
  HWND target = AsWindow(m.window);
  HWND sender = AsWindow(m.wparam);
  if (static_cast<pid_t>(ProcessOfWindow(target)) != OwnPid()) return;
  Window* w = Find(target);
  if (!w || !Crosses(m.message, m.wparam)) return;
  if (!IsDde(m.message) && (w->style & WS_CHILD)) return;  // a system menu is a top-level's
  // A DDE message names its sender in wParam, which must be a window of the peer it came from.
  if (IsDde(m.message) && static_cast<pid_t>(ProcessOfWindow(sender)) != peer) return;
  // An answer to our INITIATE comes from the peer it was sent to, while it is waited for.
  if (m.reply_to && !AwaitedFrom(m.reply_to, peer)) return;
  std::vector<ATOM> atoms;
  std::vector<HGLOBAL> blocks;
  LPARAM lp = Materialize(m, &atoms, &blocks);
  if (!PostMessage(target, m.message, static_cast<WPARAM>(m.wparam), lp)) {
    Undo(atoms, blocks);
    return;
  }
  if (!IsDde(m.message)) return;
  if (m.message == WM_DDE_TERMINATE) {
    EndConversation(target, sender);
    return;
  }
  s.conversations.insert({target, sender});
  if (m.message == WM_DDE_EXECUTE && m.high.kind == WordKind::kBlock) {
    HGLOBAL copy = HIWORD(static_cast<std::uintptr_t>(lp));
    s.executes.push_back(
        {target, sender, copy, BlockSerial(copy), HIWORD(static_cast<std::uintptr_t>(m.lparam))});
  }
}

void Reply(pid_t peer, Frame answer, std::uint32_t request) {
  answer.request = request;
  IpcTransport::Get().Send(peer, answer);
}

void HandleInitiate(pid_t peer, const Frame& f) {
  const WireMessage& m = f.message;
  HWND client = AsWindow(m.wparam);
  if (m.message == WM_DDE_INITIATE && static_cast<pid_t>(ProcessOfWindow(client)) == peer) {
    std::vector<HWND> targets;
    if (m.window == kBroadcastWindow) {
      for (Window* w : AllWindows()) {
        if (!(w->style & WS_CHILD)) targets.push_back(w->handle);
      }
    } else if (Find(AsWindow(m.window))) {
      targets.push_back(AsWindow(m.window));
    }
    std::vector<ATOM> atoms;
    std::vector<HGLOBAL> blocks;
    LPARAM lp = Materialize(m, &atoms, &blocks);
    state().initiating.push_back({client, f.request});
    for (HWND h : targets) {
      if (Find(h)) SendMessage(h, WM_DDE_INITIATE, static_cast<WPARAM>(m.wparam), lp);
    }
    state().initiating.pop_back();
    Undo(atoms, blocks);
  }
  Frame done;
  done.kind = FrameKind::kDone;
  Reply(peer, done, f.request);
}

void HandleFind(pid_t peer, const Frame& f) {
  Frame found;
  found.kind = FrameKind::kFound;
  found.window = AsNumber(FindLocalWindow(f.class_name ? f.class_name->c_str() : nullptr,
                                          f.title ? f.title->c_str() : nullptr));
  Reply(peer, found, f.request);
}

void HandleQuery(pid_t peer, const Frame& f) {
  Frame answer;
  answer.kind = FrameKind::kAnswer;
  HWND h = AsWindow(f.window);
  Window* w = Find(h);
  // Other processes reach top-level windows only, never the controls inside them.
  if (w && !(w->style & WS_CHILD)) {
    switch (f.op) {
      case QueryOp::kIsWindow:
        answer.result = TRUE;
        break;
      case QueryOp::kShowWindow:
        // Only a show command a window knows; any other number is refused, not passed on.
        answer.result = IsShowCommand(f.argument) && ShowWindow(h, f.argument);
        break;
      case QueryOp::kSetFocus:
        if (w->frame) w->frame->window()->raise();
        SetFocus(h);
        answer.result = TRUE;
        break;
      case QueryOp::kGetText:
        answer.text = GetWindowTextString(h);
        answer.result = static_cast<std::int64_t>(answer.text.size());
        break;
      case QueryOp::kGetTextLength:
        answer.result = GetWindowTextLength(h);
        break;
    }
  }
  Reply(peer, answer, f.request);
}

void OnFrame(pid_t peer, const Frame& f) {
  State& s = state();
  switch (f.kind) {
    case FrameKind::kPost:
      DeliverPosted(peer, f.message);
      break;
    case FrameKind::kInitiate:
      HandleInitiate(peer, f);
      break;
    case FrameKind::kFind:
      HandleFind(peer, f);
      break;
    case FrameKind::kQuery:
      HandleQuery(peer, f);
      break;
    case FrameKind::kDone:
      if (AwaitedFrom(f.request, peer)) s.done.insert(f.request);
      break;
    case FrameKind::kFound:
    case FrameKind::kAnswer:
      if (AwaitedFrom(f.request, peer)) s.answers[f.request] = f;
      break;
  }
}

void OnGone(pid_t peer) {
  State& s = state();
  std::vector<std::pair<HWND, HWND>> ended;
  for (const auto& c : s.conversations) {
    if (static_cast<pid_t>(ProcessOfWindow(c.second)) == peer) ended.push_back(c);
  }
  for (const auto& [local, remote] : ended) {
    s.conversations.erase({local, remote});
    if (Find(local)) PostMessage(local, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(remote), 0);
  }
  // The command blocks of that peer still held here will never be acknowledged: freed now,
  // unless the program already freed them.
  std::erase_if(s.executes, [peer](const ExecuteCopy& e) {
    if (static_cast<pid_t>(ProcessOfWindow(e.remote)) != peer) return false;
    if (BlockSerial(e.copy) == e.serial) GlobalFree(e.copy);
    return true;
  });
}

class SocketTransport : public RemoteTransport {
 public:
  LRESULT Send(const MSG& msg) override {
    switch (msg.message) {
      case WM_GETTEXT: {
        Frame answer;
        auto* buffer = reinterpret_cast<char*>(msg.lParam);
        if (!buffer || msg.wParam == 0 || !Query(msg.hwnd, QueryOp::kGetText, 0, &answer)) {
          return 0;
        }
        std::size_t n = std::min(answer.text.size(), static_cast<std::size_t>(msg.wParam - 1));
        answer.text.copy(buffer, n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH: {
        Frame answer;
        return Query(msg.hwnd, QueryOp::kGetTextLength, 0, &answer) ? answer.result : 0;
      }
      case WM_DDE_INITIATE:
        Initiate(msg, AsNumber(msg.hwnd), {static_cast<pid_t>(ProcessOfWindow(msg.hwnd))});
        return 0;
      default:
        if (Crosses(msg.message, msg.wParam)) PostRemote(msg);
        return 0;
    }
  }
  bool Post(const MSG& msg) override { return Crosses(msg.message, msg.wParam) && PostRemote(msg); }
  void Broadcast(const MSG& msg, bool post) override {
    if (post || msg.message != WM_DDE_INITIATE) return;
    Initiate(msg, kBroadcastWindow, Transport().Peers());
  }
};

}  // namespace

std::unique_ptr<RemoteTransport> NewSocketTransport() {
  return std::make_unique<SocketTransport>();
}

void StartDde() { Transport(); }

bool IsRemoteWindow(HWND window) {
  DWORD pid = ProcessOfWindow(window);
  return pid != 0 && static_cast<pid_t>(pid) != OwnPid();
}

BOOL RemoteIsWindow(HWND window) {
  Frame answer;
  return Query(window, QueryOp::kIsWindow, 0, &answer) && answer.result ? TRUE : FALSE;
}

BOOL RemoteShowWindow(HWND window, int command) {
  Frame answer;
  return Query(window, QueryOp::kShowWindow, command, &answer) && answer.result ? TRUE : FALSE;
}

void RemoteSetFocus(HWND window) {
  Frame answer;
  Query(window, QueryOp::kSetFocus, 0, &answer);
}

HWND FindRemoteWindow(const char* class_name, const char* window_name) {
  IpcTransport& t = Transport();
  std::vector<std::pair<pid_t, std::uint32_t>> asked;
  for (pid_t peer : t.Peers()) {
    Frame f;
    f.kind = FrameKind::kFind;
    f.request = NewRequest(peer);
    if (class_name) f.class_name = class_name;
    if (window_name) f.title = window_name;
    if (!t.Send(peer, f)) {
      Forget(f.request);
      continue;
    }
    asked.push_back({peer, f.request});
  }
  t.WaitUntil(
      [&] {
        for (auto& [peer, id] : asked) {
          if (!state().answers.count(id) && t.Connected(peer)) return false;
        }
        return true;
      },
      kAnswerTimeoutMs);
  HWND found = nullptr;
  for (auto& [peer, id] : asked) {
    auto it = state().answers.find(id);
    if (!found && it != state().answers.end()) {
      HWND h = AsWindow(it->second.window);
      if (h && static_cast<pid_t>(ProcessOfWindow(h)) == peer) found = h;
    }
    Forget(id);
  }
  return found;
}

}  // namespace win::backend

namespace win {

bool DdeLinkReady(std::string* why) {
  backend::IpcTransport& t = backend::Transport();
  if (t.Start()) return true;
  *why = t.failure();
  return false;
}

}  // namespace win
