// A small DDE server for the tests of dde.cpp, run as a process of its own: service "TESTSVC",
// topics "SYSTEM" and "System", item "EVENTS". It answers through the conversation itself:
// each EXECUTE is acknowledged and then reported as a DATA notification on the item, and so are
// the ADVISE, DATA and ACK messages it receives. Its window holds an edit control with the text
// "Child Text". It prints "ready <window> <control>" once it can be found.
// Run as "platform_dde_peer fake same|nobody" it is a bare socket peer instead, listening as
// this user or as "nobody" (when started as root) and claiming a window for every FindWindow.
// Run as "platform_dde_peer spoof PID" it floods process PID with answers to requests it never
// sent this peer.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ascii.h"
#include "platform/qt/ipc_transport.h"
#include "platform/qt/ipc_wire.h"
#include "platform/win.h"

namespace {

using namespace win;

HWND g_client = nullptr;
HWND g_child = nullptr;
ATOM g_item = 0;

std::string NameOf(ATOM atom) {
  char buffer[256];
  UINT n = GlobalGetAtomName(atom, buffer, sizeof buffer);
  return std::string(buffer, n);
}

// Posts a DATA message: flag word, CF_TEXT, the text; the block is ours to free once posted.
void Notify(HWND self, WORD flags, const std::string& text) {
  if (!g_client) return;
  HGLOBAL block =
      GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(4 + text.size() + 1));
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  p[0] = flags & 0xFF;
  p[1] = flags >> 8;
  p[2] = CF_TEXT;
  p[3] = 0;
  std::memcpy(p + 4, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  ATOM item = GlobalAddAtom("EVENTS");
  if (!PostMessage(g_client, WM_DDE_DATA, reinterpret_cast<WPARAM>(self), MAKELONG(block, item))) {
    GlobalDeleteAtom(item);
    GlobalFree(block);
  } else if (!(flags & DDE_FRELEASE)) {
    GlobalFree(block);  // without fRelease the block stays ours
  }
}

std::string Hex(unsigned v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", v);
  return buffer;
}

void OnExecute(HWND self, WPARAM client, HGLOBAL commands) {
  std::string text = static_cast<const char*>(GlobalLock(commands));
  GlobalUnlock(commands);
  PostMessage(reinterpret_cast<HWND>(client), WM_DDE_ACK, reinterpret_cast<WPARAM>(self),
              MAKELONG(DDE_FACK, commands));
  if (text.rfind("Notify(", 0) == 0 && text.back() == ')') {
    // Notify(<flags in hex>,<text>)
    std::size_t comma = text.find(',');
    WORD flags = static_cast<WORD>(std::stoul(text.substr(7, comma - 7), nullptr, 16));
    Notify(self, flags, text.substr(comma + 1, text.size() - comma - 2));
  } else if (text == "ReportFocus") {
    Notify(self, 0, GetFocus() == self ? "focus:1" : "focus:0");
  } else if (text == "ReportChild") {
    // child:<its text>:<visible>:<focused>
    Notify(self, 0,
           "child:" + GetWindowTextString(g_child) + ":" + (IsWindowVisible(g_child) ? "1" : "0") +
               ":" + (GetFocus() == g_child ? "1" : "0"));
  } else if (text == "ExecuteBack") {
    // A command the other way, never to be acknowledged before this process dies.
    HGLOBAL back = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 5);
    std::memcpy(GlobalLock(back), "back", 5);
    GlobalUnlock(back);
    PostMessage(g_client, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(self), MAKELONG(0, back));
  } else if (text == "Terminate") {
    PostMessage(g_client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(self), 0);
    g_client = nullptr;
  } else {
    Notify(self, 0, "exec:" + text);
  }
}

LRESULT ServerProc(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
  WORD low = LOWORD(static_cast<std::uintptr_t>(lParam));
  WORD high = HIWORD(static_cast<std::uintptr_t>(lParam));
  switch (message) {
    case WM_DDE_INITIATE: {
      std::string topic = NameOf(high);
      if (!rostelle::EqualsIgnoringCase(NameOf(low), "testsvc") ||
          !rostelle::EqualsIgnoringCase(topic, "system")) {
        return 0;
      }
      g_client = reinterpret_cast<HWND>(wParam);
      SendMessage(g_client, WM_DDE_ACK, reinterpret_cast<WPARAM>(self),
                  MAKELONG(GlobalAddAtom("TESTSVC"), GlobalAddAtom(topic.c_str())));
      return 0;
    }
    case WM_DDE_ADVISE: {
      auto* p = static_cast<const unsigned char*>(GlobalLock(low));
      std::string report = "advise:" + Hex(p[0] | p[1] << 8) + ":" +
                           std::to_string(p[2] | p[3] << 8) + ":" + NameOf(high) + ":" +
                           std::to_string(GlobalSize(low));
      GlobalUnlock(low);
      GlobalFree(low);
      g_item = high;
      PostMessage(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(self),
                  MAKELONG(DDE_FACK, GlobalAddAtom(NameOf(high).c_str())));
      Notify(self, 0, report);
      return 0;
    }
    case WM_DDE_EXECUTE:
      OnExecute(self, wParam, high);
      return 0;
    case WM_DDE_DATA: {
      auto* p = static_cast<const unsigned char*>(GlobalLock(low));
      WORD flags = static_cast<WORD>(p[0] | p[1] << 8);
      std::string value = reinterpret_cast<const char*>(p + 4);
      GlobalUnlock(low);
      std::string item = NameOf(high);  // the ACK below hands the atom back
      if (flags & DDE_FACK) {
        PostMessage(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(self),
                    MAKELONG(DDE_FACK, high));
      }
      bool freed = false;
      if (flags & DDE_FRELEASE) freed = GlobalFree(low) == 0 && GlobalSize(low) == 0;
      if (!(flags & DDE_FACK)) GlobalDeleteAtom(high);
      Notify(self, 0, "data:" + value + ":" + item + ":freed=" + (freed ? "1" : "0"));
      return 0;
    }
    case WM_DDE_ACK:
      Notify(self, 0, "ack:" + Hex(low) + ":" + NameOf(high));
      GlobalDeleteAtom(high);
      return 0;
    case WM_DDE_TERMINATE:
      PostMessage(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(self),
                  0);
      g_client = nullptr;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(self, message, wParam, lParam);
  }
}

// The socket is bound as the starting user (the directory is that user's), but listens, and so
// answers connections, as the user asked for.
int FakePeer(bool other_user) {
  using namespace win::backend;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = SocketDirectory() + "/" + std::to_string(getpid());
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 1;
  if (other_user && (setgid(65534) != 0 || setuid(65534) != 0)) return 1;
  if (listen(fd, 4) != 0) return 1;
  std::printf("ready 0\n");
  std::fflush(stdout);
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) continue;
    std::string in;
    char chunk[4096];
    ssize_t got;
    while ((got = read(c, chunk, sizeof chunk)) > 0) {
      in.append(chunk, static_cast<std::size_t>(got));
      Frame f;
      std::size_t taken = 0;
      while (TakeFrame(in, &taken, &f) == Taken::kFrame) {
        if (f.kind != FrameKind::kFind) continue;
        Frame found;
        found.kind = FrameKind::kFound;
        found.request = f.request;
        found.window = (static_cast<std::uint64_t>(getpid()) << 32) | 0x10001;
        std::string bytes = EncodeFrame(found);
        if (write(c, bytes.data(), bytes.size()) < 0) break;
      }
      in.erase(0, taken);
    }
    close(c);
  }
}

// Connects to process `target` and keeps sending it answers (kAnswer, kDone) for every request
// number from 1 to 5000 that it never asked this process, for ten seconds.
int SpoofAnswers(pid_t target) {
  using namespace win::backend;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = SocketDirectory() + "/" + std::to_string(target);
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 1;
  std::printf("ready 0\n");
  std::fflush(stdout);
  std::string burst;
  for (std::uint32_t id = 1; id <= 5000; ++id) {
    Frame answer;
    answer.kind = FrameKind::kAnswer;
    answer.request = id;
    answer.result = 7;
    answer.text = "spoofed";
    burst += EncodeFrame(answer);
    Frame done;
    done.kind = FrameKind::kDone;
    done.request = id;
    burst += EncodeFrame(done);
  }
  for (int i = 0; i < 500; ++i) {
    if (write(fd, burst.data(), burst.size()) < 0) return 0;
    usleep(20000);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "spoof") == 0) return SpoofAnswers(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "fake") == 0) {
    return FakePeer(std::strcmp(argv[2], "nobody") == 0);
  }
  WNDCLASS wc;
  wc.lpfnWndProc = ServerProc;
  wc.lpszClassName = "TestDdeServer";
  RegisterClass(&wc);
  HWND self = CreateWindow("TestDdeServer", "DDE Test Server", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           nullptr, nullptr, nullptr, nullptr);
  if (!self) return 1;
  g_child = CreateWindow("EDIT", "Child Text", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, self,
                         reinterpret_cast<HMENU>(100), nullptr, nullptr);
  if (!g_child) return 1;
  std::printf("ready %llu %llu\n",
              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(self)),
              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(g_child)));
  std::fflush(stdout);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  return 0;
}
