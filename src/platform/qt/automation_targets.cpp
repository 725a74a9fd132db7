// Finding what a line names: windows by registered name, "active", "focus", class or caption;
// controls by id within them; the entries of list and combo boxes. Shared by the seam's verbs.
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "platform/qt/automation_internal.h"

namespace win::automation {

using backend::Find;
using backend::Window;

std::string Bit(bool on) { return on ? "1" : "0"; }

bool ToInt(const std::string& text, int* value) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end) return false;
  *value = static_cast<int>(n);
  return true;
}

namespace {

bool IsTopLevel(const Window* w) { return !(w->style & WS_CHILD); }

// A window of this or (through the platform's FindWindow) another process, when none of ours
// is visible with that class or caption.
HWND FindElsewhere(const char* class_name, const char* caption) {
  HWND h = FindWindow(class_name, caption);
  Window* w = Find(h);
  return w && !IsWindowVisible(h) ? nullptr : h;
}

}  // namespace

HWND TopLevelOf(HWND h) {
  Window* w = Find(h);
  while (w && !IsTopLevel(w)) w = Find(w->parent);
  return w ? w->handle : nullptr;
}

std::vector<Window*> VisibleTopLevels() {
  std::vector<Window*> out;
  for (Window* w : backend::AllWindows()) {
    if (IsTopLevel(w) && IsWindowVisible(w->handle)) out.push_back(w);
  }
  return out;
}

HWND ResolveWindow(const std::string& named, std::string* error) {
  bool known = false;
  HWND registered = ResolveRegistered(named, &known);
  if (known) {
    if (!registered) *error = "window " + named + " does not exist now";
    return registered;
  }
  HWND found = nullptr;
  if (named == "active") {
    for (Window* w : VisibleTopLevels()) {
      if (IsWindowEnabled(w->handle)) found = w->handle;
    }
  } else if (named == "focus") {
    found = TopLevelOf(GetFocus());
  } else if (named.rfind("class=", 0) == 0) {
    std::string name = named.substr(6);
    for (Window* w : VisibleTopLevels()) {
      if (!found && rostelle::EqualsIgnoringCase(w->class_name, name)) found = w->handle;
    }
    if (!found) found = FindElsewhere(named.c_str() + 6, nullptr);
  } else if (named.rfind("caption=", 0) == 0 || named.rfind("caption~=", 0) == 0) {
    bool contains = named[7] == '~';
    std::string text = named.substr(contains ? 9 : 8);
    for (Window* w : VisibleTopLevels()) {
      std::string caption = GetWindowTextString(w->handle);
      bool match = contains ? caption.find(text) != std::string::npos : caption == text;
      if (!found && match) found = w->handle;
    }
    if (!found && !contains) found = FindElsewhere(nullptr, text.c_str());
  } else {
    *error = "no window is named " + named;
    return nullptr;
  }
  if (!found) *error = "no window " + named;
  return found;
}

namespace {

// The control `id_text` names within `window`: its child at any depth; "0" is the window.
HWND ResolveControl(HWND window, const std::string& id_text, std::string* error) {
  int id = 0;
  if (!ToInt(id_text, &id)) {
    *error = "not a control id: " + id_text;
    return nullptr;
  }
  if (id == 0) return window;
  if (HWND direct = GetDlgItem(window, id)) return direct;
  for (Window* w : backend::AllWindows()) {
    if (IsTopLevel(w) || w->id != id) continue;
    for (Window* up = Find(w->parent); up; up = IsTopLevel(up) ? nullptr : Find(up->parent)) {
      if (up->handle == window) return w->handle;
    }
  }
  *error = "no control " + id_text;
  return nullptr;
}

}  // namespace

bool Target(const Words& args, std::size_t needed, HWND* control, Outcome* out) {
  if (args.size() < needed) {
    out->error = "missing arguments";
    return false;
  }
  HWND window = ResolveWindow(args[0], &out->error);
  if (!window) return false;
  *control = needed >= 2 ? ResolveControl(window, args[1], &out->error) : window;
  return *control != nullptr;
}

AutomationFields Where(const Words& args, std::size_t n) {
  AutomationFields fields;
  if (n >= 1 && !args.empty()) fields.push_back({"window", args[0]});
  if (n >= 2 && args.size() > 1) fields.push_back({"id", args[1]});
  return fields;
}

Outcome Refused(const Words& args, std::size_t n, const std::string& why) {
  Outcome out;
  out.fields = Where(args, n);
  out.fields.push_back({"result", why});
  return out;
}

std::vector<std::string> ItemTexts(Window* w) {
  bool list = w->kind == backend::Kind::kListBox;
  std::vector<std::string> texts;
  if (!list && w->kind != backend::Kind::kComboBox) return texts;
  int count = static_cast<int>(SendMessage(w->handle, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    UINT length = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    std::string entry(static_cast<std::size_t>(SendMessage(w->handle, length, i, 0)) + 1, '\0');
    SendMessage(w->handle, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(std::strlen(entry.c_str()));
    texts.push_back(entry);
  }
  return texts;
}

int ItemIndex(Window* w, const std::string& item) {
  std::vector<std::string> texts = ItemTexts(w);
  int index = 0;
  bool by_text = item.rfind("text=", 0) == 0;
  if (!by_text && ToInt(item, &index)) {
    return index >= 0 && index < static_cast<int>(texts.size()) ? index : -1;
  }
  std::string text = by_text ? item.substr(5) : item;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace win::automation
