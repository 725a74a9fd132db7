// The automation seam's built-in verbs (see automation.h): finding windows and controls, acting
// on them the way a user does (Qt clicks, selections and key events, so the controls' own
// handling and the program's subclassing apply) and reading them back through the window API.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <cstdlib>
#include <map>

#include "platform/qt/automation_internal.h"
#include "platform/qt/key_input.h"
#include "platform/qt/window_table.h"

namespace win::automation {
namespace {

using backend::Find;
using backend::Window;

std::string Bit(bool on) { return on ? "1" : "0"; }

// Accepts the text only when strtol consumes all of it: "12" gives 12, while "12x" stops at the x
// and fails. The empty string needs its own test because strtol stops at its terminator, which
// would otherwise pass for success with 0. On failure `*value` keeps what it held.
bool ToInt(const std::string& text, int* value) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end) return false;
  *value = static_cast<int>(n);
  return true;
}

// A window counts as top-level when it lacks WS_CHILD, even if its parent field is set, so walks
// up the parent chain stop at a dialog instead of going on to its owner.
bool IsTopLevel(const Window* w) { return !(w->style & WS_CHILD); }

// Climbs from a control through its parents to the first window without WS_CHILD, which may be `h`
// itself. Gives null when `h` is not in the window table or the chain ends early.
HWND TopLevelOf(HWND h) {
  Window* w = Find(h);
  while (w && !IsTopLevel(w)) w = Find(w->parent);
  return w ? w->handle : nullptr;
}

// Keeps the order of AllWindows, and callers depend on it: "active" takes the last match, "class="
// and "caption=" the first, and the windows verb numbers its fields by it.
std::vector<Window*> VisibleTopLevels() {
  std::vector<Window*> out;
  for (Window* w : backend::AllWindows()) {
    if (IsTopLevel(w) && IsWindowVisible(w->handle)) out.push_back(w);
  }
  return out;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is required: tolower is undefined for the negative values a plain
  // char can hold for non-ASCII bytes.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Registered names are tried first, so one of them wins over the built-in forms below. `*error` is
// written only when null is returned.
HWND ResolveWindow(const std::string& spec, std::string* error) {
  bool known = false;
  HWND registered = ResolveRegistered(spec, &known);
  // A name that is registered but has no window at the moment ends here with its own message; it
  // must not fall through and be read as an unknown spec.
  if (known) {
    if (!registered) *error = "window " + spec + " does not exist now";
    return registered;
  }
  HWND found = nullptr;
  if (spec == "active") {
    // There is no early exit, so the last visible and enabled window wins. With a main window
    // disabled behind a modal dialog, the dialog is the one found.
    for (Window* w : VisibleTopLevels()) {
      if (IsWindowEnabled(w->handle)) found = w->handle;
    }
  } else if (spec == "focus") {
    found = TopLevelOf(GetFocus());
  } else if (spec.rfind("class=", 0) == 0) {
    // Skips the 6 characters of "class="; both sides are lowered, so class names match in any
    // case.
    std::string name = Lower(spec.substr(6));
    for (Window* w : VisibleTopLevels()) {
      if (!found && Lower(w->class_name) == name) found = w->handle;
    }
  } else if (spec.rfind("caption=", 0) == 0 || spec.rfind("caption~=", 0) == 0) {
    // Index 7 is the '=' of "caption=" or the '~' of "caption~=", so the text starts at 8 or 9.
    // "caption~=Save" looks for "Save" anywhere in the caption, "caption=Save" wants exactly that;
    // both are case-sensitive.
    bool contains = spec[7] == '~';
    std::string text = spec.substr(contains ? 9 : 8);
    for (Window* w : VisibleTopLevels()) {
      std::string caption = GetWindowTextString(w->handle);
      bool match = contains ? caption.find(text) != std::string::npos : caption == text;
      // The test on `found` keeps the first match when several windows share a caption.
      if (!found && match) found = w->handle;
    }
  } else {
    *error = "no window is named " + spec;
    return nullptr;
  }
  if (!found) *error = "no window " + spec;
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
  // Lets the verbs that take a control act on the window as well: "key <win> 0 Esc" sends the key
  // to the window itself.
  if (id == 0) return window;
  // Direct children are tried first, so one of them wins over a deeper control that has the same
  // id.
  if (HWND direct = GetDlgItem(window, id)) return direct;
  for (Window* w : backend::AllWindows()) {
    // Top-level windows are passed over here: an id held by a dialog does not make it a control of
    // some other window.
    if (IsTopLevel(w) || w->id != id) continue;
    // Climbs from the candidate towards `window`. A top-level ancestor is still compared but ends
    // the climb, so the controls of a dialog are not found through the window that owns it.
    for (Window* up = Find(w->parent); up; up = IsTopLevel(up) ? nullptr : Find(up->parent)) {
      if (up->handle == window) return w->handle;
    }
  }
  *error = "no control " + id_text;
  return nullptr;
}

// Resolves "<win> <id>" at the head of `args`; false with `out->error` set when it cannot.
bool Target(const Words& args, std::size_t needed, HWND* control, Outcome* out) {
  // `needed` counts just the leading words resolved here, 1 for a window and 2 for a window and
  // control. Each verb checks its further words itself, after this call.
  if (args.size() < needed) {
    out->error = "missing arguments";
    return false;
  }
  HWND window = ResolveWindow(args[0], &out->error);
  if (!window) return false;
  *control = needed >= 2 ? ResolveControl(window, args[1], &out->error) : window;
  // True means `*control` holds a handle, which is why the verbs go straight on to Find(control).
  return *control != nullptr;
}

// Echoes the target at the head of an outcome. `n` is how many leading words to repeat, and words
// that were not given are left out.
AutomationFields Where(const Words& args, std::size_t n) {
  AutomationFields fields;
  if (n >= 1 && !args.empty()) fields.push_back({"window", args[0]});
  if (n >= 2 && args.size() > 1) fields.push_back({"id", args[1]});
  return fields;
}

// For a request that was well formed but could not be carried out: the reason goes in a "result"
// field and `error` stays empty. Usage mistakes and targets that cannot be resolved fill `error`
// instead.
Outcome Refused(const Words& args, std::size_t n, const std::string& why) {
  Outcome out;
  out.fields = Where(args, n);
  out.fields.push_back({"result", why});
  return out;
}

// Plain windows and dialogs take keys on their client widget, the other kinds on their frame. Null
// once the window has left the table, which Press uses to notice that it is gone.
QWidget* KeyWidget(HWND h) {
  Window* w = Find(h);
  if (!w) return nullptr;
  bool plain = w->kind == backend::Kind::kPlain || w->kind == backend::Kind::kDialog;
  return plain ? w->client.data() : w->frame.data();
}

// One press and release, then the modifiers are let go again.
void Press(HWND h, int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QWidget* widget = KeyWidget(h);
  if (!widget) return;
  QKeyEvent press(QEvent::KeyPress, qt_key, modifiers, text);
  // sendEvent delivers at once, so the handlers have run by the time it returns.
  QCoreApplication::sendEvent(widget, &press);
  // The widget is looked up again because the press may have destroyed it, as when Enter closes a
  // dialog; the release is then dropped.
  if ((widget = KeyWidget(h))) {
    QKeyEvent release(QEvent::KeyRelease, qt_key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
  }
  // Undoes the NoteModifiers call that Key makes before the press, so a chord does not leave Ctrl
  // or Shift noted as held for the next verb.
  backend::NoteModifiers(Qt::NoModifier);
}

// Leaves a control that already has the focus alone, so that repeated type and key verbs do not
// set it anew. The setfocus verb calls SetFocus regardless.
void FocusIfNeeded(HWND h) {
  if (GetFocus() != h) SetFocus(h);
}

// A key that ParseKey knows by name, with the text its press carries; the text is empty for keys
// that type nothing.
struct NamedKey {
  const char* name;
  int qt_key;
  const char* text;
};
// Names match exactly, including case. Punctuation is spelled out because ParseKey takes bare
// characters only if they are letters or digits, and '+' already joins the parts of a chord.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Qt::Key_Return, "\r"}, {"Esc", Qt::Key_Escape, "\x1b"}, {"Tab", Qt::Key_Tab, "\t"},
    {"Space", Qt::Key_Space, " "},   {"Backspace", Qt::Key_Backspace, "\b"},
    {"Delete", Qt::Key_Delete, ""},  {"Insert", Qt::Key_Insert, ""},  {"Home", Qt::Key_Home, ""},
    {"End", Qt::Key_End, ""},        {"PgUp", Qt::Key_PageUp, ""},    {"PgDn", Qt::Key_PageDown, ""},
    {"Left", Qt::Key_Left, ""},      {"Right", Qt::Key_Right, ""},    {"Up", Qt::Key_Up, ""},
    {"Down", Qt::Key_Down, ""},      {"Comma", Qt::Key_Comma, ","},   {"Period", Qt::Key_Period, "."},
    {"Plus", Qt::Key_Plus, "+"},     {"Minus", Qt::Key_Minus, "-"},
};

// Parses "Ctrl+Shift+X" into a Qt key, its modifiers and the text it would type.
bool ParseKey(std::string name, int* qt_key, Qt::KeyboardModifiers* modifiers, QString* text) {
  *modifiers = Qt::NoModifier;
  // Strips one prefix per turn, so modifiers may come in any order: "Ctrl+Shift+X" and
  // "Shift+Ctrl+X" both leave "X" with the same two flags.
  for (;;) {
    if (name.rfind("Ctrl+", 0) == 0) *modifiers |= Qt::ControlModifier, name.erase(0, 5);
    else if (name.rfind("Shift+", 0) == 0) *modifiers |= Qt::ShiftModifier, name.erase(0, 6);
    else if (name.rfind("Alt+", 0) == 0) *modifiers |= Qt::AltModifier, name.erase(0, 4);
    else break;
  }
  bool shift = *modifiers & Qt::ShiftModifier;
  // Qt's codes for letters and digits equal their uppercase ASCII values, so "x" and "X" name the
  // same key. The case typed comes from Shift alone: "X" types "x", "Shift+x" types "X". With Ctrl
  // or Alt the key carries no text.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    *qt_key = c;
    *text = (*modifiers & (Qt::ControlModifier | Qt::AltModifier))
                ? QString()
                : QString(QChar(shift || !std::isalpha(static_cast<unsigned char>(c))
                                    ? c
                                    : std::tolower(static_cast<unsigned char>(c))));
    return true;
  }
  // A lone "F" was taken as a letter above. "F5" gives Key_F1 + 5 - 1, which is Key_F5; "F13" is
  // out of range, finds no entry in the table and is rejected.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    if (ToInt(name.substr(1), &n) && n >= 1 && n <= 12) {
      *qt_key = Qt::Key_F1 + n - 1;
      *text = QString();
      return true;
    }
  }
  for (const NamedKey& k : kNamedKeys) {
    if (name != k.name) continue;
    *qt_key = k.qt_key;
    // As with letters, Ctrl or Alt turns the key into a command that types nothing.
    bool chord = *modifiers & (Qt::ControlModifier | Qt::AltModifier);
    *text = chord ? QString() : QString::fromLatin1(k.text);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, and widgets look for that when moving
    // the focus backwards.
    if (k.qt_key == Qt::Key_Tab && shift) *qt_key = Qt::Key_Backtab;
    return true;
  }
  return false;
}

// The Qt key a typed character comes from.
int KeyOfCharacter(QChar c) {
  // These three are handled first because they fall below the 0x21 limit used for the rest.
  if (c == '\n') return Qt::Key_Return;
  if (c == '\t') return Qt::Key_Tab;
  if (c == ' ') return Qt::Key_Space;
  char16_t up = c.toUpper().unicode();
  // In this range Qt's key codes match the uppercase Latin-1 characters: 'a' becomes 0x41, Key_A.
  // A character outside it, or whose uppercase form is, gets Key_unknown, and the text of the
  // event alone says what was typed.
  return up >= 0x21 && up <= 0xFF ? static_cast<int>(up) : static_cast<int>(Qt::Key_unknown);
}

// ---- Actions ------------------------------------------------------------------------------------

Outcome Choose(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int id = 0;
  if (!Target(args, 1, &window, &out)) return out;
  // The id is parsed after the window is resolved, so a bad window is reported before a bad id.
  if (args.size() < 2 || !ToInt(args[1], &id)) return Outcome{{}, "choose <win> <menu-id>"};
  // When ChooseMenuItem declines, the outcome carries the window and the menu id; on success it is
  // empty.
  if (!ChooseMenuItem(window, static_cast<UINT>(id))) return Refused(args, 2, "refused");
  return out;
}

Outcome Popup(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int position = 0;
  if (!Target(args, 1, &window, &out)) return out;
  // The second word is a position in the menu, not a command id, although a refusal echoes it
  // under "id".
  if (args.size() < 2 || !ToInt(args[1], &position)) return Outcome{{}, "popup <win> <n>"};
  if (!OpenMenuPopup(window, position)) return Refused(args, 2, "no such popup");
  return out;
}

Outcome Click(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  // The cast gives null for a frame that is not a button, a group box among them, and the verb
  // then reports an error.
  auto* button = qobject_cast<QAbstractButton*>(Find(control)->frame.data());
  if (!button) return Outcome{{}, "not a button: " + args[1]};
  // click() on a disabled button silently does nothing, so this case has to be caught to be
  // reported.
  if (!button->isEnabled()) return Refused(args, 2, "disabled");
  // The handlers run inside this call and may close the window, so nothing of the control is read
  // afterwards.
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
  // Clicks only when the state differs, so asking for the state the button already has triggers no
  // handler.
  if (static_cast<int>(SendMessage(control, BM_GETCHECK, 0, 0)) != wanted) button->click();
  // The click may have destroyed the control, hence the new lookup. If it is still there, the
  // state is read back: asking for 0 on a button that a click cannot clear yields "still 1".
  if (Find(control) && static_cast<int>(SendMessage(control, BM_GETCHECK, 0, 0)) != wanted) {
    return Refused(args, 2, "still " + std::to_string(SendMessage(control, BM_GETCHECK, 0, 0)));
  }
  return out;
}

// The index `item` names among the entries of list or combo `w` (-1 when none matches).
int ItemIndex(Window* w, const std::string& item) {
  bool list = w->kind == backend::Kind::kListBox;
  int count = static_cast<int>(SendMessage(w->handle, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
  int index = 0;
  // A number is taken as an index and anything else as text. The "text=" prefix forces the second
  // reading: "3" is the fourth entry, "text=3" the entry that reads 3.
  if (item.rfind("text=", 0) != 0 && ToInt(item, &index)) {
    return index >= 0 && index < count ? index : -1;
  }
  std::string text = item.rfind("text=", 0) == 0 ? item.substr(5) : item;
  for (int i = 0; i < count; ++i) {
    UINT len_msg = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    // One byte more than the reported length leaves room for the terminator: "Blue" gets 5 bytes,
    // and the resize below cuts it back to 4 so that the comparison works.
    std::string entry(static_cast<std::size_t>(SendMessage(w->handle, len_msg, i, 0)) + 1, '\0');
    SendMessage(w->handle, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(std::strlen(entry.c_str()));
    // The match is exact and case-sensitive; among duplicates the first wins.
    if (entry == text) return i;
  }
  return -1;
}

Outcome SelectItem(const Words& args, bool double_click) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  if (args.size() < 3) return Outcome{{}, "missing item"};
  Window* w = Find(control);
  // -2 marks a control that is neither list nor combo box, which is an error, and keeps it apart
  // from the -1 of an item that was not found, which is a refusal.
  int index = (w->kind == backend::Kind::kListBox || w->kind == backend::Kind::kComboBox)
                  ? ItemIndex(w, args[2])
                  : -2;
  if (index == -2) return Outcome{{}, "not a list or combo box: " + args[1]};
  if (index < 0) return Refused(args, 2, "no item " + args[2]);
  if (!w->frame->isEnabled()) return Refused(args, 2, "disabled");
  if (auto* list = qobject_cast<QListWidget*>(w->frame.data())) {
    list->setCurrentRow(index);
    // No mouse event takes place here, so the signal a double click would raise is emitted by
    // hand, after the row has become current.
    if (double_click) emit list->itemDoubleClicked(list->item(index));
  } else if (auto* combo = qobject_cast<QComboBox*>(w->frame.data())) {
    combo->setCurrentIndex(index);
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex, so
    // it is raised here to make the choice count as one. It goes out even if the index was already
    // current. A double click on a combo box is the same as a selection.
    emit combo->activated(index);
  }
  return out;
}

Outcome Select(const Words& args) { return SelectItem(args, false); }
Outcome DoubleClick(const Words& args) { return SelectItem(args, true); }

Outcome SetFocusTo(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  SetFocus(control);
  return out;
}

Outcome Type(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  FocusIfNeeded(control);
  if (Find(control)->kind == backend::Kind::kEdit) {
    // Selects the present contents of an edit, so the first typed character replaces them. Without
    // a text word the loop below does not run and the contents are only selected.
    SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  }
  QString text = QString::fromStdString(args.size() > 2 ? args[2] : "");
  for (QChar c : text) {
    // Looked up before every character, since the key before may have closed the window.
    if (!Find(control)) return Refused(args, 2, "the control went away");
    // A line feed is sent as the carriage return that the Enter key carries, matching the entry in
    // kNamedKeys.
    QString typed = c == '\n' ? QString("\r") : QString(c);
    Press(control, KeyOfCharacter(c), Qt::NoModifier, typed);
  }
  return out;
}

Outcome Key(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  int qt_key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
  // The key is parsed before the focus moves, so a misspelt name leaves the program as it was.
  if (args.size() < 3 || !ParseKey(args[2], &qt_key, &modifiers, &text)) {
    return Outcome{{}, "no such key: " + (args.size() < 3 ? std::string() : args[2])};
  }
  FocusIfNeeded(control);
  // Must come before Press, so that the modifiers are on record while the key is handled; Press
  // clears them at the end.
  backend::NoteModifiers(modifiers);
  Press(control, qt_key, modifiers, text);
  return out;
}

Outcome SysCommand(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  static const std::map<std::string, WPARAM> kCommands = {
      {"close", SC_CLOSE}, {"minimize", SC_MINIMIZE}, {"restore", SC_RESTORE}};
  auto it = args.size() > 1 ? kCommands.find(args[1]) : kCommands.end();
  if (it == kCommands.end()) return Outcome{{}, "syscommand <win> close|minimize|restore"};
  // Posted rather than sent, so the verb returns before the window acts on it. A close that brings
  // up a modal question therefore does not hold up the verb.
  PostMessage(window, WM_SYSCOMMAND, it->second, 0);
  return out;
}

Outcome Show(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  static const std::map<std::string, int> kShows = {
      {"restore", SW_RESTORE}, {"minimize", SW_MINIMIZE}, {"show", SW_SHOW}, {"hide", SW_HIDE}};
  auto it = args.size() > 1 ? kShows.find(args[1]) : kShows.end();
  if (it == kShows.end()) return Outcome{{}, "show <win> restore|minimize|show|hide"};
  // Unlike syscommand, this changes the window directly, without a WM_SYSCOMMAND passing through
  // its procedure.
  ShowWindow(window, it->second);
  return out;
}

Outcome LogText(const Words& args) {
  return Outcome{{{"text", args.empty() ? "" : args[0]}}, ""};
}

Outcome Quit(const Words&) {
  // This only posts the request; the message loop ends later, after the outcome has been returned.
  PostQuitMessage(0);
  return {};
}

// ---- Queries ------------------------------------------------------------------------------------

Outcome WindowQuery(const Words& args) {
  if (args.empty()) return Outcome{{}, "window <win>"};
  std::string ignored;
  // Calls ResolveWindow directly rather than Target because a missing window is an answer here: it
  // gives found=0 and no error, and the fields below are left out.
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
  // The fields w0, w1 and so on follow the table's order and serve as labels for this one answer;
  // they are not names that ResolveWindow knows.
  std::vector<Window*> all = VisibleTopLevels();
  Outcome out{{{"count", std::to_string(all.size())}}, ""};
  for (std::size_t i = 0; i < all.size(); ++i) {
    out.fields.push_back(
        {"w" + std::to_string(i), all[i]->class_name + ":" + GetWindowTextString(all[i]->handle)});
  }
  return out;
}

Outcome Caption(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  out.fields = Where(args, 1);
  out.fields.push_back({"value", GetWindowTextString(window)});
  return out;
}

Outcome Text(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  out.fields = Where(args, 2);
  out.fields.push_back({"value", GetWindowTextString(control)});
  return out;
}

Outcome State(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  Window* w = Find(control);
  out.fields = Where(args, 2);
  out.fields.push_back({"class", w->class_name});
  // A control without a frame reports 0 for both. Qt's flags take the parents into account, so a
  // control inside a hidden or disabled window reads as hidden or disabled too.
  out.fields.push_back({"enabled", Bit(w->frame && w->frame->isEnabled())});
  out.fields.push_back({"visible", Bit(w->frame && w->frame->isVisible())});
  // Only buttons are asked for their check state; the other kinds report 0.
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
  int count = static_cast<int>(SendMessage(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
  int selected = static_cast<int>(SendMessage(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
  // Collected apart so that count, selected and selection can precede the entries in the outcome.
  AutomationFields items;
  std::string selection;
  for (int i = 0; i < count; ++i) {
    UINT len_msg = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    std::string entry(static_cast<std::size_t>(SendMessage(control, len_msg, i, 0)) + 1, '\0');
    SendMessage(control, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(std::strlen(entry.c_str()));
    if (i == selected) selection = entry;
    items.push_back({"item" + std::to_string(i), entry});
  }
  out.fields = Where(args, 2);
  out.fields.push_back({"count", std::to_string(count)});
  // Any negative answer for "no selection" is reported as -1, and `selection` then stays empty.
  out.fields.push_back({"selected", std::to_string(selected < 0 ? -1 : selected)});
  out.fields.push_back({"selection", selection});
  out.fields.insert(out.fields.end(), items.begin(), items.end());
  return out;
}

Outcome MenuQuery(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  int id = 0;
  if (!Target(args, 1, &window, &out)) return out;
  if (args.size() < 2 || !ToInt(args[1], &id)) return Outcome{{}, "menu <win> <id>"};
  UINT state = GetMenuState(GetMenu(window), static_cast<UINT>(id), MF_BYCOMMAND);
  // Tested before the flags, so that the bits of the error value are not mistaken for a grayed or
  // checked item. "missing" appears only in this case, while the other two fields are present
  // either way.
  bool missing = state == kMenuError;
  out.fields = Where(args, 2);
  if (missing) out.fields.push_back({"missing", "1"});
  out.fields.push_back({"grayed", Bit(!missing && (state & MF_GRAYED))});
  out.fields.push_back({"checked", Bit(!missing && (state & MF_CHECKED))});
  return out;
}

Outcome FocusQuery(const Words&) {
  // Having no focus is a normal answer: id 0 and an empty caption. "window" looks up the
  // registered name of the focused window itself, not of its top-level window.
  HWND focus = GetFocus();
  Window* w = Find(focus);
  HWND top = TopLevelOf(focus);
  return Outcome{{{"id", std::to_string(focus ? GetDlgCtrlID(focus) : 0)},
                  {"class", w ? w->class_name : ""},
                  {"caption", top ? GetWindowTextString(top) : ""},
                  {"window", RegisteredName(focus)}},
                 ""};
}

Outcome Grab(const Words& args) {
  HWND window = nullptr;
  Outcome out;
  if (!Target(args, 1, &window, &out)) return out;
  if (args.size() < 2) return Outcome{{}, "grab <win> <file.png>"};
  // A grab that fails shows as "failed" in the result field, not as an error; `error` is for a bad
  // window or a missing file name.
  bool ok = GrabWindow(window, args[1].c_str());
  out.fields = Where(args, 1);
  out.fields.push_back({"file", args[1]});
  out.fields.push_back({"result", ok ? "ok" : "failed"});
  return out;
}

// Built on the first call, so it does not depend on the order in which static objects are
// initialized.
const std::map<std::string, Verb>& Verbs() {
  static const std::map<std::string, Verb> verbs = {
      {"choose", Choose},    {"popup", Popup},        {"click", Click},
      {"check", Check},      {"select", Select},      {"dblclick", DoubleClick},
      {"setfocus", SetFocusTo}, {"type", Type},       {"key", Key},
      {"syscommand", SysCommand}, {"show", Show},     {"log", LogText},
      {"quit", Quit},        {"window", WindowQuery}, {"windows", Windows},
      {"caption", Caption},  {"text", Text},          {"state", State},
      {"items", Items},      {"menu", MenuQuery},     {"focus", FocusQuery},
      {"grab", Grab},
  };
  return verbs;
}

}  // namespace

// Null for an unknown name; the caller has to test for it before calling.
Verb BuiltInVerb(const std::string& name) {
  auto it = Verbs().find(name);
  return it == Verbs().end() ? nullptr : it->second;
}

}  // namespace win::automation
