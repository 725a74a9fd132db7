// The DDE server glue over the platform layer's atoms, global blocks and posted messages.
#include "engine/dde_server.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"

namespace rostelle::engine {
namespace {

using namespace win;

// Answers DDE messages by unpacking handles and atoms from lParam, keeping one entry per client
// window and posting the replies. A client must be entered through an INITIATE before its advise
// requests or commands are accepted. A command makes its sender the current client, and
// notifications go to that client alone, provided it also holds an advise link. An entry with a
// link owns one reference to the item atom, which is released when the link or the entry goes.
std::string AtomName(ATOM atom) {
  char buffer[256] = {};
  UINT n = GlobalGetAtomName(atom, buffer, sizeof buffer);
  return std::string(buffer, n);
}

HWND ClientOf(WPARAM wParam) { return reinterpret_cast<HWND>(wParam); }
WPARAM AsWParam(HWND window) { return reinterpret_cast<WPARAM>(window); }

}  // namespace

DdeServer::DdeServer(HWND server, std::function<bool(const std::string&)> on_execute,
                     std::function<void()> on_client_gone)
    : server_(server), on_execute_(std::move(on_execute)),
      on_client_gone_(std::move(on_client_gone)) {}

// Only releases the atoms held for advise links; clients are not told, so TerminateAll has to be
// called first if they should be.
DdeServer::~DdeServer() {
  for (const Conversation& c : conversations_) {
    if (c.item) GlobalDeleteAtom(c.item);
  }
}

// The pointer leads into the vector, so it must not be kept across a new conversation or a call to
// Forget.
DdeServer::Conversation* DdeServer::Find(HWND client) {
  for (Conversation& c : conversations_) {
    if (c.client == client) return &c;
  }
  return nullptr;
}

void DdeServer::Post(HWND client, UINT message, LPARAM lParam) {
  PostMessage(client, message, AsWParam(server_), lParam);
}

// A posted atom is the receiver's to delete; only when posting fails does the reference added here
// have to be dropped again.
void DdeServer::PostAck(HWND client, WORD status, const char* item) {
  ATOM atom = GlobalAddAtom(item);
  if (!PostMessage(client, WM_DDE_ACK, AsWParam(server_), MAKELONG(status, atom))) {
    GlobalDeleteAtom(atom);
  }
}

bool DdeServer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = ClientOf(wParam);
  switch (message) {
    case WM_DDE_INITIATE:
      OnInitiate(client, lParam);
      return true;
    case WM_DDE_ADVISE:
      OnAdvise(client, lParam);
      return true;
    case WM_DDE_UNADVISE:
      // Ends the link but keeps the conversation. A known client gets a positive answer even if it
      // had no link.
      if (Conversation* c = Find(client); c && c->item) {
        GlobalDeleteAtom(c->item);
        c->item = 0;
      }
      PostAck(client, Find(client) ? DDE_FACK : 0, kDdeAdviseItem);
      return true;
    case WM_DDE_EXECUTE:
      OnExecute(client, lParam);
      return true;
    case WM_DDE_REQUEST:
    case WM_DDE_POKE: {
      // Nothing to give or take: a negative acknowledgement.
      ATOM item = HIWORD(static_cast<std::uintptr_t>(lParam));
      std::string name = AtomName(item);
      PostAck(client, 0, name.c_str());
      return true;
    }
    case WM_DDE_TERMINATE:
      OnTerminate(client);
      return true;
    case WM_DDE_ACK:
    case WM_DDE_DATA:
      return true;  // answers to our data are not needed (no fAckReq)
    default:
      return false;
  }
}

void DdeServer::OnInitiate(HWND client, LPARAM lParam) {
  ATOM service = LOWORD(static_cast<std::uintptr_t>(lParam));
  ATOM topic = HIWORD(static_cast<std::uintptr_t>(lParam));
  if (client == server_ || !client) return;
  // A zero service or topic atom is a wildcard and matches; a name that differs is met with
  // silence, not with a negative answer.
  if (service && !EqualsIgnoringCase(AtomName(service), kDdeService)) return;
  if (topic && !EqualsIgnoringCase(AtomName(topic), kDdeTopic)) return;
  // A repeated INITIATE keeps the existing entry and its link, so no client is listed twice.
  if (!Find(client)) conversations_.push_back({client, 0});
  std::string topic_name = topic ? AtomName(topic) : std::string(kDdeTopic);
  ATOM service_atom = GlobalAddAtom(kDdeService);
  ATOM topic_atom = GlobalAddAtom(topic_name.c_str());
  if (!PostMessage(client, WM_DDE_ACK, AsWParam(server_), MAKELONG(service_atom, topic_atom))) {
    GlobalDeleteAtom(service_atom);
    GlobalDeleteAtom(topic_atom);
  }
}

void DdeServer::OnAdvise(HWND client, LPARAM lParam) {
  HGLOBAL options = LOWORD(static_cast<std::uintptr_t>(lParam));
  ATOM item = HIWORD(static_cast<std::uintptr_t>(lParam));
  std::string name = AtomName(item);
  WORD format = 0;
  // The options block holds a flags word and then the format word, hence the offset of 2. With a
  // missing or shorter block the format stays 0 and the request is refused.
  if (const void* p = GlobalLock(options); p && GlobalSize(options) >= 4) {
    std::memcpy(&format, static_cast<const char*>(p) + 2, sizeof format);
  }
  GlobalUnlock(options);
  Conversation* c = Find(client);
  bool ok = c && EqualsIgnoringCase(name, kDdeAdviseItem) && format == CF_TEXT;
  if (ok) {
    // Drops the reference of an earlier link, so a repeated request does not leave two references
    // for one entry.
    if (c->item) GlobalDeleteAtom(c->item);
    c->item = GlobalAddAtom(kDdeAdviseItem);
  }
  // On a positive answer the options block is the server's to free.
  if (ok) GlobalFree(options);
  PostAck(client, ok ? DDE_FACK : 0, name.empty() ? kDdeAdviseItem : name.c_str());
}

void DdeServer::OnExecute(HWND client, LPARAM lParam) {
  HGLOBAL block = HIWORD(static_cast<std::uintptr_t>(lParam));
  std::string command;
  if (const char* p = static_cast<const char*>(GlobalLock(block))) {
    DWORD size = GlobalSize(block);
    // The length is bounded by the block size, so a command without a terminating null is not read
    // past its end.
    command.assign(p, strnlen(p, size));
  }
  GlobalUnlock(block);
  bool known = Find(client) != nullptr;
  // Set before the callback runs, so that notifications resulting from this command go to its
  // sender.
  if (known) current_ = client;
  bool accepted = known && on_execute_(command);
  // The block handle goes back in the high word, which tells the client which command is answered.
  PostMessage(client, WM_DDE_ACK, AsWParam(server_),
              MAKELONG(accepted ? DDE_FACK : 0, block));
}

void DdeServer::OnTerminate(HWND client) {
  if (!Find(client)) return;  // the answer to our own TERMINATE, or a stranger
  Post(client, WM_DDE_TERMINATE, 0);
  // The entry goes before the callback runs, so has_client() no longer counts this client there.
  Forget(client);
  if (on_client_gone_) on_client_gone_();
}

void DdeServer::Forget(HWND client) {
  if (Conversation* c = Find(client); c && c->item) GlobalDeleteAtom(c->item);
  conversations_.erase(std::remove_if(conversations_.begin(), conversations_.end(),
                                      [client](const Conversation& c) { return c.client == client; }),
                       conversations_.end());
  if (current_ == client) current_ = nullptr;
}

// The block is laid out as a flags word, a format word, then the text with its null:
// "Report.Opened" takes 4 + 13 + 1 = 18 bytes.
bool DdeServer::Notify(const std::string& text) {
  Conversation* c = current_ ? Find(current_) : nullptr;
  if (!c || !c->item) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(4 + text.size() + 1));
  if (!block) return false;
  char* p = static_cast<char*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return false;
  }
  WORD flags = DDE_FRELEASE;
  WORD format = CF_TEXT;
  std::memcpy(p, &flags, 2);
  std::memcpy(p + 2, &format, 2);
  std::memcpy(p + 4, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  // The block (fRelease) and the item atom are the receiver's once posted; each post has its own.
  ATOM item = GlobalAddAtom(kDdeAdviseItem);
  bool posted = PostMessage(c->client, WM_DDE_DATA, AsWParam(server_), MAKELONG(block, item));
  if (!posted) {
    GlobalFree(block);
    GlobalDeleteAtom(item);
  }
  return posted;
}

void DdeServer::TerminateAll() {
  // Works on a copy because Forget erases from conversations_ during the loop. As the entries are
  // gone, a client's answering TERMINATE stops at the check in OnTerminate and does not trigger
  // on_client_gone_.
  std::vector<Conversation> ending = conversations_;
  for (const Conversation& c : ending) {
    Post(c.client, WM_DDE_TERMINATE, 0);
    Forget(c.client);
  }
}

}  // namespace rostelle::engine
