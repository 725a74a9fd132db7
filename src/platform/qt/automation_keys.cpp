// The seam's keyboard verbs: "type" and "key" send real Qt key events to the control, so they
// take the path a user's keys take (the control filter, the program's subclassing, the edit
// control's limit and EN_MAXTEXT) rather than setting text behind the program's back.
#include <QCoreApplication>
#include <QKeyEvent>
#include <cstring>
#include <utility>

#include "platform/qt/automation_internal.h"
#include "platform/qt/key_input.h"

namespace win::automation {
namespace {

using backend::Find;
using backend::Window;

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
  QCoreApplication::sendEvent(widget, &press);
  if ((widget = KeyWidget(h))) {
    QKeyEvent release(QEvent::KeyRelease, qt_key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
  }
  backend::NoteModifiers(Qt::NoModifier);
}

void FocusIfNeeded(HWND h) {
  if (GetFocus() != h) SetFocus(h);
}

struct NamedKey {
  const char* name;
  int qt_key;
  const char* text;
};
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
  static const std::pair<const char*, Qt::KeyboardModifier> kPrefixes[] = {
      {"Ctrl+", Qt::ControlModifier}, {"Shift+", Qt::ShiftModifier}, {"Alt+", Qt::AltModifier}};
  for (bool more = true; more;) {
    more = false;
    for (const auto& [prefix, modifier] : kPrefixes) {
      if (name.rfind(prefix, 0) != 0) continue;
      *modifiers |= modifier;
      name.erase(0, std::strlen(prefix));
      more = true;
    }
  }
  bool shift = *modifiers & Qt::ShiftModifier;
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
    bool chord = *modifiers & (Qt::ControlModifier | Qt::AltModifier);
    *text = chord ? QString() : QString::fromLatin1(k.text);
    if (k.qt_key == Qt::Key_Tab && shift) *qt_key = Qt::Key_Backtab;
    return true;
  }
  return false;
}

// The Qt key a typed character comes from.
int KeyOfCharacter(QChar c) {
  if (c == '\n') return Qt::Key_Return;
  if (c == '\t') return Qt::Key_Tab;
  if (c == ' ') return Qt::Key_Space;
  char16_t up = c.toUpper().unicode();
  return up >= 0x21 && up <= 0xFF ? static_cast<int>(up) : static_cast<int>(Qt::Key_unknown);
}

Outcome Type(const Words& args) {
  HWND control = nullptr;
  Outcome out;
  if (!Target(args, 2, &control, &out)) return out;
  FocusIfNeeded(control);
  if (Find(control)->kind == backend::Kind::kEdit) {
    SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  }
  QString text = QString::fromStdString(args.size() > 2 ? args[2] : "");
  for (QChar c : text) {
    if (!Find(control)) return Refused(args, 2, "the control went away");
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
  if (args.size() < 3 || !ParseKey(args[2], &qt_key, &modifiers, &text)) {
    return Outcome{{}, "no such key: " + (args.size() < 3 ? std::string() : args[2])};
  }
  FocusIfNeeded(control);
  backend::NoteModifiers(modifiers);
  Press(control, qt_key, modifiers, text);
  return out;
}

}  // namespace

void AddKeyVerbs(VerbTable* verbs) {
  (*verbs)["type"] = Type;
  (*verbs)["key"] = Key;
}

}  // namespace win::automation
