// The seam's queries: what a window, a control, a list, a menu item and the focus show now, read
// through the window API as the program itself would read them, and window pictures.
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <chrono>

#include "platform/qt/automation_internal.h"

namespace win::automation {
namespace {

using backend::Find;
using backend::Window;

Outcome WindowQuery(const Words& args) {
  if (args.empty()) return Outcome{{}, "window <win>"};
  std::string ignored;
  HWND h = ResolveWindow(args[0], &ignored);
  Outcome out{{{"window", args[0]}, {"found", Bit(h)}}, ""};
  if (!h) return out;
  out.fields.push_back({"class", Find(h) ? Find(h)->class_name : ""});
  out.fields.push_back({"caption", GetWindowTextString(h)});
  out.fields.push_back({"enabled", Bit(IsWindowEnabled(h))});
  out.fields.push_back({"visible", Bit(IsWindowVisible(h))});
  out.fields.push_back({"iconic", Bit(IsIconic(h))});
  return out;
}

Outcome Windows(const Words&) {
  std::vector<Window*> all = VisibleTopLevels();
  Outcome out{{{"count", std::to_string(all.size())}}, ""};
  for (std::size_t i = 0; i < all.size(); ++i) {
    out.fields.push_back(
        {"w" + std::to_string(i), all[i]->class_name + ":" + GetWindowTextString(all[i]->handle)});
  }
  return out;
}

// The text of the window the first `words` arguments name: a window (1) or a control (2).
template <int words>
Outcome WindowText(const Words& args) {
  HWND target = nullptr;
  Outcome out;
  if (!Target(args, words, &target, &out)) return out;
  out.fields = Where(args, words);
  out.fields.push_back({"value", GetWindowTextString(target)});
  return out;
}

Outcome State(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  Window* w = Find(control);
  out.fields = Where(args, 2);
  out.fields.push_back({"class", w->class_name});
  out.fields.push_back({"enabled", Bit(w->frame && w->frame->isEnabled())});
  out.fields.push_back({"visible", Bit(w->frame && w->frame->isVisible())});
  bool button = w->kind == backend::Kind::kButton;
  out.fields.push_back(
      {"checked", button ? std::to_string(SendMessage(control, BM_GETCHECK, 0, 0)) : "0"});
  out.fields.push_back({"focused", Bit(GetFocus() == control)});
  return out;
}

Outcome Items(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  Window* w = Find(control);
  bool list = w->kind == backend::Kind::kListBox;
  if (!list && w->kind != backend::Kind::kComboBox) {
    return Outcome{{}, "not a list or combo box: " + args[1]};
  }
  std::vector<std::string> texts = ItemTexts(w);
  int selected = static_cast<int>(SendMessage(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
  bool any = selected >= 0 && selected < static_cast<int>(texts.size());
  out.fields = Where(args, 2);
  out.fields.push_back({"count", std::to_string(texts.size())});
  out.fields.push_back({"selected", std::to_string(any ? selected : -1)});
  out.fields.push_back({"selection", any ? texts[static_cast<std::size_t>(selected)] : ""});
  for (std::size_t i = 0; i < texts.size(); ++i) {
    out.fields.push_back({"item" + std::to_string(i), texts[i]});
  }
  return out;
}

// Where a window's client area or a control is on the screen, in pixels, so that a test can
// point a real mouse at it; a list box adds the height of its first item.
Outcome Placement(const Words& args) {
  HWND target = nullptr;
  Outcome out;
  int words = args.size() >= 2 ? 2 : 1;
  if (!Target(args, words, &target, &out)) return out;
  Window* w = Find(target);
  QWidget* widget = w->client ? w->client.data() : w->frame.data();
  if (!widget) return Outcome{{}, "no widget"};
  QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  out.fields = Where(args, words);
  out.fields.push_back({"x", std::to_string(origin.x())});
  out.fields.push_back({"y", std::to_string(origin.y())});
  out.fields.push_back({"w", std::to_string(widget->width())});
  out.fields.push_back({"h", std::to_string(widget->height())});
  if (auto* list = qobject_cast<QListWidget*>(widget); list && list->count() > 0) {
    out.fields.push_back({"row", std::to_string(list->visualItemRect(list->item(0)).height())});
  }
  return out;
}

Outcome MenuQuery(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int id = 0;
  if (!Target(args, 1, &window, &out)) return out;
  if (args.size() < 2 || !ToInt(args[1], &id)) return Outcome{{}, "menu <win> <id>"};
  UINT state = GetMenuState(GetMenu(window), static_cast<UINT>(id), MF_BYCOMMAND);
  bool missing = state == kMenuError;
  out.fields = Where(args, 2);
  if (missing) out.fields.push_back({"missing", "1"});
  out.fields.push_back({"grayed", Bit(!missing && (state & MF_GRAYED))});
  out.fields.push_back({"checked", Bit(!missing && (state & MF_CHECKED))});
  return out;
}

Outcome FocusQuery(const Words&) {
  HWND focus = GetFocus();
  Window* w = Find(focus);
  HWND top = TopLevelOf(focus);
  return Outcome{{{"id", std::to_string(focus ? GetDlgCtrlID(focus) : 0)},
                  {"class", w ? w->class_name : ""},
                  {"caption", top ? GetWindowTextString(top) : ""},
                  {"window", RegisteredName(focus).empty() ? RegisteredName(top)
                                                            : RegisteredName(focus)}},
                 ""};
}

Outcome Grab(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  if (args.size() < 2) return Outcome{{}, "grab <win> <file.png>"};
  bool ok = GrabWindow(window, args[1].c_str());
  out.fields = Where(args, 1);
  out.fields.push_back({"file", args[1]});
  out.fields.push_back({"result", ok ? "ok" : "failed"});
  return out;
}

// A monotonic clock in microseconds, for benchmarks that time what lies between two lines.
Outcome Clock(const Words&) {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return Outcome{
      {{"us", std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count())}},
      ""};
}

// The text on the system clipboard, as the program's Paste would find it.
Outcome ClipboardQuery(const Words&) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return Outcome{{{"text", clipboard ? clipboard->text().toStdString() : std::string()}}, ""};
}

}  // namespace

void AddQueryVerbs(VerbTable* verbs) {
  verbs->insert({{"window", WindowQuery},   {"windows", Windows},    {"caption", WindowText<1>},
                 {"text", WindowText<2>},     {"state", State},        {"items", Items},
                 {"menu", MenuQuery},         {"focus", FocusQuery},   {"grab", Grab},
                 {"clock", Clock},            {"clipboard", ClipboardQuery}, {"where", Placement}});
}

}  // namespace win::automation
