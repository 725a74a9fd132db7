// The scripted command channel (see command_channel.h): reads the command file once, then runs
// one command per idle pass through the same routes a user's action takes (the menu, a control's
// notification, the subclassed controls' key handling).
#include "app/command_channel.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/child_proc.h"
#include "app/shell_state.h"
#include "app/status_bar.h"
#include "platform/win.h"
#include "resources/command_ids.h"

namespace rostelle {
namespace {

struct Channel {
  bool loaded = false;
  bool on = false;
  std::deque<std::string> lines;
  std::string log_path;
};

Channel& channel() {
  static Channel c;
  if (!c.loaded) {
    c.loaded = true;
    const char* file = std::getenv("ROSTELLE_COMMANDS");
    if (file && *file) {
      c.on = true;
      std::ifstream in(file);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        c.lines.push_back(line);
      }
      const char* log = std::getenv("ROSTELLE_COMMANDS_LOG");
      c.log_path = log && *log ? log : std::string(file) + ".out";
    }
  }
  return c;
}

struct NamedKey {
  const char* name;
  int virtual_key;
};
constexpr NamedKey kKeys[] = {
    {"PgUp", win::VK_PRIOR},    {"PgDn", win::VK_NEXT}, {"Home", win::VK_HOME},
    {"End", win::VK_END},       {"F1", win::VK_F1},     {"Comma", win::VK_COMMA},
    {"Period", win::VK_PERIOD},
};

bool IsButton(int id) {
  return (id >= ids::kFirstRecord && id <= ids::kFindNextButton) ||
         (id >= ids::kList1 && id <= ids::kList3);
}

void SendKey(int id, std::string key_name) {
  win::HWND control = win::GetDlgItem(RecordView, id);
  if (!control) return ChannelLog("key | id=" + std::to_string(id) + " | result=no control");
  win::SetFocus(control);
  bool ctrl = key_name.rfind("Ctrl+", 0) == 0;
  if (ctrl) key_name = key_name.substr(5);
  ForceControlHeld(ctrl);
  if (key_name == "Enter") {
    win::SendMessage(control, win::WM_CHAR, ctrl ? 10 : 13, win::MAKELONG(1, 28));
  } else if (key_name.size() == 1 && key_name[0] >= 'A' && key_name[0] <= 'Z') {
    if (ctrl && !IsButton(id))
      win::SendMessage(control, win::WM_CHAR, key_name[0] - 'A' + 1, 1);
    else if (ctrl)
      win::SendMessage(control, win::WM_KEYDOWN, key_name[0], 1);
    else
      win::SendMessage(control, win::WM_CHAR, key_name[0], 1);
  } else {
    for (const NamedKey& key : kKeys) {
      if (key_name == key.name) win::SendMessage(control, win::WM_KEYDOWN, key.virtual_key, 1);
    }
  }
  ForceControlHeld(false);
}

void Run(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  int id = 0;
  if (verb == "command") {
    in >> id;
    if (!win::ChooseMenuItem(RecordView, static_cast<win::UINT>(id))) {
      ChannelLog("command | id=" + std::to_string(id) + " | result=refused");
    }
  } else if (verb == "control") {
    in >> id;
    win::HWND control = win::GetDlgItem(RecordView, id);
    win::WORD low = win::LOWORD(reinterpret_cast<std::uintptr_t>(control));
    win::SendMessage(RecordView, win::WM_COMMAND, static_cast<win::WPARAM>(id),
                     win::MAKELONG(low ? low : 1, win::BN_CLICKED));
  } else if (verb == "type") {
    in >> id;
    std::string text;
    std::getline(in, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    win::SetFocus(win::GetDlgItem(RecordView, id));
    win::SetDlgItemText(RecordView, id, text.c_str());
  } else if (verb == "check") {
    int state = 0;
    in >> id >> state;
    win::CheckDlgButton(RecordView, id, state ? win::BST_CHECKED : win::BST_UNCHECKED);
  } else if (verb == "key") {
    std::string key_name;
    in >> id >> key_name;
    SendKey(id, key_name);
  } else if (verb == "popup") {
    int position = 0;
    in >> position;
    win::OpenMenuPopup(RecordView, position);
  } else if (verb == "syscommand") {
    std::string which;
    in >> which;
    win::PostMessage(RecordView, win::WM_SYSCOMMAND,
                     which == "close" ? win::SC_CLOSE : win::SC_MINIMIZE, 0);
  } else if (verb == "iconclose") {
    win::PostMessage(MainWindow, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  } else if (verb == "restore") {
    win::ShowWindow(MainWindow, win::SW_RESTORE);
  } else if (verb == "status") {
    ChannelLog("status | text=" + LastStatusText());
  } else if (verb == "text") {
    in >> id;
    char buffer[6000] = {};
    win::GetDlgItemText(RecordView, id, buffer, sizeof buffer);
    ChannelLog("text | id=" + std::to_string(id) + " | value=" + buffer);
  } else if (verb == "menu") {
    in >> id;
    win::UINT state =
        win::GetMenuState(win::GetMenu(RecordView), static_cast<win::UINT>(id), win::MF_BYCOMMAND);
    bool missing = state == win::kMenuError;
    ChannelLog("menu | id=" + std::to_string(id) + (missing ? " | missing" : "") +
               " | grayed=" + ((!missing && (state & win::MF_GRAYED)) ? "1" : "0") +
               " | checked=" + ((!missing && (state & win::MF_CHECKED)) ? "1" : "0"));
  } else if (verb == "focus") {
    win::HWND focus = win::GetFocus();
    ChannelLog("focus | id=" + std::to_string(focus ? win::GetDlgCtrlID(focus) : 0) +
               " | record_view=" +
               (focus && (focus == RecordView || win::GetParent(focus) == RecordView) ? "1" : "0"));
  } else if (verb == "view") {
    ChannelLog("view | caption=" + win::GetWindowTextString(RecordView) +
               " | kind=" + std::to_string(TableKind) + " | full=" + (FullView ? "1" : "0") +
               " | iconic=" + (win::IsIconic(MainWindow) ? "1" : "0"));
  } else if (verb == "grab") {
    std::string file;
    in >> file;
    bool ok = win::GrabWindow(RecordView, file.c_str());
    ChannelLog("grab | file=" + file + " | result=" + (ok ? "ok" : "failed"));
  } else if (verb == "wait-idle") {
  } else if (verb == "quit") {
    win::PostQuitMessage(0);
  } else {
    ChannelLog("unknown | line=" + line);
  }
}

}  // namespace

void RunChannelStep() {
  Channel& c = channel();
  if (!c.on) return;
  while (!c.lines.empty()) {
    std::string line = c.lines.front();
    c.lines.pop_front();
    if (line.empty() || line[0] == '#') continue;
    Run(line);
    return;
  }
}

void ChannelLog(const std::string& line) {
  Channel& c = channel();
  if (!c.on) return;
  std::ofstream out(c.log_path, std::ios::app);
  out << line << "\n";
}

}  // namespace rostelle
