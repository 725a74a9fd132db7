// The seam's actions on menus, buttons, lists and windows, each taken the way a user's would be
// (a Qt click, a selection with its notification, a chosen menu item), refused when the user
// could not take it either (a greyed item, a disabled control).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <map>

#include "platform/qt/automation_internal.h"

namespace win::automation {
namespace {

using backend::Find;
using backend::Window;

// Shows the pattern of the verbs here: Target turns the leading words into a handle, one for a
// window and two for a control in a window, and on failure `out` already holds what to report.
// Wrong arguments return an Outcome with an error, which Report logs as "error"; an action the
// user could not take goes through Refused.
Outcome Choose(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int id = 0;
  if (!Target(args, 1, &window, &out)) return out;
  if (args.size() < 2 || !ToInt(args[1], &id)) return Outcome{{}, "choose <win> <menu-id>"};
  if (!ChooseMenuItem(window, static_cast<UINT>(id))) return Refused(args, 2, "refused");
  return out;
}

Outcome Popup(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int position = 0;
  if (!Target(args, 1, &window, &out)) return out;
  // The size is tested before args[1] is read; the order matters when only the window is given.
  if (args.size() < 2 || !ToInt(args[1], &position)) return Outcome{{}, "popup <win> <n>"};
  if (!OpenMenuPopup(window, position)) return Refused(args, 2, "no such popup");
  return out;
}

Outcome Click(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  // The cast gives null for a widget that is not a button, so an id that belongs to a list, say,
  // ends as an error rather than a click.
  auto* button = qobject_cast<QAbstractButton*>(Find(control)->frame.data());
  if (!button) return Outcome{{}, "not a button: " + args[1]};
  // QAbstractButton::click does nothing on a disabled button, so without this test the script
  // would go on as if the click had worked.
  if (!button->isEnabled()) return Refused(args, 2, "disabled");
  // Runs the button's handlers before it returns. If they open a modal dialog, the following
  // script lines run inside its loop, and this call returns after it has closed.
  button->click();
  return out;
}

Outcome Check(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  int wanted = 0;
  if (!Target(args, 2, &control, &out)) return out;
  if (args.size() < 3 || !ToInt(args[2], &wanted)) return Outcome{{}, "check <win> <id> 0|1"};
  auto* button = qobject_cast<QAbstractButton*>(Find(control)->frame.data());
  if (!button) return Outcome{{}, "not a button: " + args[1]};
  if (!button->isEnabled()) return Refused(args, 2, "disabled");
  // Clicks only when the state differs, because a click on a box already in the wanted state would
  // change it and notify the program for nothing.
  if (static_cast<int>(SendMessage(control, BM_GETCHECK, 0, 0)) != wanted) button->click();
  // The handle is looked up again because the click's handler may have destroyed the control; in
  // that case there is no state left to compare.
  if (Find(control) && static_cast<int>(SendMessage(control, BM_GETCHECK, 0, 0)) != wanted) {
    return Refused(args, 2, "still " + std::to_string(SendMessage(control, BM_GETCHECK, 0, 0)));
  }
  return out;
}


enum class Clicks { kOne, kTwo };

Outcome SelectItem(const Words& args, Clicks clicks) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  if (args.size() < 3) return Outcome{{}, "missing item"};
  // Serves both select and dblclick. The item is resolved to an index before anything changes, so
  // a wrong item or a disabled control leaves the selection as it was.
  Window* w = Find(control);
  int index = (w->kind == backend::Kind::kListBox || w->kind == backend::Kind::kComboBox)
                  ? ItemIndex(w, args[2])
                  : -2;
  // -2 marks a control of another kind and keeps it apart from a negative index for an item that
  // was not found: the first is an error in the script, the second a refusal.
  if (index == -2) return Outcome{{}, "not a list or combo box: " + args[1]};
  if (index < 0) return Refused(args, 2, "no item " + args[2]);
  if (!w->frame->isEnabled()) return Refused(args, 2, "disabled");
  if (auto* list = qobject_cast<QListWidget*>(w->frame.data())) {
    list->setCurrentRow(index);
    // Setting the row only selects, so the signal that a real double click would raise is emitted
    // by hand.
    if (clicks == Clicks::kTwo) emit list->itemDoubleClicked(list->item(index));
  } else if (auto* combo = qobject_cast<QComboBox*>(w->frame.data())) {
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
    // Emitting it here lets the handlers for a user's choice run, even when the index was already
    // current.
    emit combo->activated(index);
  }
  return out;
}

Outcome Select(const Words& args) { return SelectItem(args, Clicks::kOne); }
Outcome DoubleClick(const Words& args) { return SelectItem(args, Clicks::kTwo); }

Outcome SetFocusTo(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  SetFocus(control);
  return out;
}

Outcome SysCommand(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  static const std::map<std::string, WPARAM> kCommands = {
      {"close", SC_CLOSE}, {"minimize", SC_MINIMIZE}, {"restore", SC_RESTORE}};
  // A missing word and an unknown one both end at kCommands.end(), so one test covers the two.
  auto it = args.size() > 1 ? kCommands.find(args[1]) : kCommands.end();
  if (it == kCommands.end()) return Outcome{{}, "syscommand <win> close|minimize|restore"};
  // Posted, not sent: the verb returns before the window has acted on it. A script that needs the
  // window gone should follow with a wait for found=0.
  PostMessage(window, WM_SYSCOMMAND, it->second, 0);
  return out;
}

Outcome Show(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  static const std::map<std::string, int> kShows = {
      {"restore", SW_RESTORE}, {"minimize", SW_MINIMIZE}, {"show", SW_SHOW}, {"hide", SW_HIDE}};
  // As in SysCommand, a missing word takes the same path as an unknown one.
  auto it = args.size() > 1 ? kShows.find(args[1]) : kShows.end();
  if (it == kShows.end()) return Outcome{{}, "show <win> restore|minimize|show|hide"};
  ShowWindow(window, it->second);
  return out;
}

// A left click at a point of the window's client area, as the mouse gives it.
Outcome MouseClick(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int x = 0, y = 0;
  if (!Target(args, 1, &window, &out)) return out;
  if (args.size() < 3 || !ToInt(args[1], &x) || !ToInt(args[2], &y)) {
    return Outcome{{}, "mouse <win> <x> <y>"};
  }
  Window* w = Find(window);
  // The events go to the client widget, so a window without one cannot be clicked this way.
  if (!w || !w->client) return Outcome{{}, "no client area: " + args[0]};
  QPointF at(x, y);
  // Qt mouse events carry both positions; the global one is derived from the client point so that
  // the two agree.
  QPointF global = w->client->mapToGlobal(at.toPoint());
  // The second button argument is the state including this event: left is down during the press,
  // and no button is down at the release below.
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w->client.data(), &press);
  // sendEvent runs the handler at once, and the press may close the window. The handle is looked
  // up before w is touched, since w may no longer be valid.
  if (Find(window) && w->client) {
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w->client.data(), &release);
  }
  return out;
}

// A scroll bar request, as the bar sends it.
Outcome Scroll(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  static const std::map<std::string, WPARAM> kCodes = {
      {"lineup", SB_LINEUP},     {"linedown", SB_LINEDOWN},     {"pageup", SB_PAGEUP},
      {"pagedown", SB_PAGEDOWN}, {"thumbposition", SB_THUMBPOSITION},
      {"thumbtrack", SB_THUMBTRACK}, {"top", SB_TOP},         {"bottom", SB_BOTTOM},
      {"endscroll", SB_ENDSCROLL}};
  int position = 0;
  auto code = args.size() > 2 ? kCodes.find(args[2]) : kCodes.end();
  // The position is optional and stays 0 when left out, but one that is given must be a number.
  // Testing the size first keeps args[1] from being read when it is absent.
  if (args.size() < 3 || (args[1] != "v" && args[1] != "h") || code == kCodes.end() ||
      (args.size() > 3 && !ToInt(args[3], &position))) {
    return Outcome{{}, "scroll <win> v|h <code> [position]"};
  }
  // The code fills wParam alone and the position goes in the low word of lParam, cut to 16 bits:
  // position 40 arrives as lParam 40. A handler has to read it from there.
  SendMessage(window, args[1] == "v" ? WM_VSCROLL : WM_HSCROLL, code->second,
              MAKELONG(static_cast<WORD>(position), 0));
  return out;
}

// Selects characters <start> to <end> of an edit control, as a drag of the mouse would.
Outcome SelectText(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  int start = 0, end = 0;
  if (!Target(args, 2, &control, &out)) return out;
  if (args.size() < 4 || !ToInt(args[2], &start) || !ToInt(args[3], &end)) {
    return Outcome{{}, "selecttext <win> <id> <start> <end>"};
  }
  SetFocus(control);
  // Both ends travel in lParam, start in the low word and end in the high one, each cut to 16
  // bits: 2 and 5 give 0x00050002.
  SendMessage(control, EM_SETSEL, 0, MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
  return out;
}

Outcome Move(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int v[4] = {};
  if (!Target(args, 1, &window, &out)) return out;
  for (int i = 0; i < 4; ++i) {
    // All four numbers are read before MoveWindow is called, so a bad one leaves the window where
    // it was. The size test comes first and guards args[1 + i].
    if (args.size() < 5 || !ToInt(args[1 + i], &v[i])) {
      return Outcome{{}, "move <win> <x> <y> <width> <height>"};
    }
  }
  MoveWindow(window, v[0], v[1], v[2], v[3], TRUE);
  return out;
}

// Sets the system's double-click time, so that tests tell two clicks from a double click by
// that setting rather than by how fast the machine runs them.
Outcome DoubleClickTime(const Words& args) {
  int ms = 0;
  // Zero and negative times are turned away along with text that is not a number.
  if (args.empty() || !ToInt(args[0], &ms) || ms < 1) return Outcome{{}, "doubleclicktime <ms>"};
  QApplication::setDoubleClickInterval(ms);
  return {};
}

Outcome LogText(const Words& args) {
  // Run has already folded the rest of the line into one argument, so args[0] is the whole text,
  // blanks included. The field makes Report write it under "log".
  return Outcome{{{"text", args.empty() ? "" : args[0]}}, ""};
}

Outcome Quit(const Words&) {
  // Only asks for the end: the message loop stops when it meets the quit message, so the program
  // leaves by its usual route.
  PostQuitMessage(0);
  return {};
}

}  // namespace

void AddActionVerbs(VerbTable* verbs) {
  // The key is the first word of a script line, and Report uses the same word as the kind of the
  // log entry. The handlers get the words after it, so args[0] is the first argument and not the
  // verb.
  verbs->insert({{"choose", Choose}, {"popup", Popup},           {"click", Click},
            {"check", Check},   {"select", Select},         {"dblclick", DoubleClick},
            {"setfocus", SetFocusTo}, {"syscommand", SysCommand}, {"show", Show},
            {"log", LogText},   {"quit", Quit},             {"mouse", MouseClick},
            {"scroll", Scroll}, {"move", Move},             {"doubleclicktime", DoubleClickTime},
            {"selecttext", SelectText}});
}

}  // namespace win::automation
