// Keys and focus of controls. A key press on a control is offered to its window procedure as
// WM_KEYDOWN and then WM_CHAR; only when both reach the control's own procedure unchanged does
// Qt's widget get the event. Tab, Esc and (outside multi-line edits) Enter belong to the dialog.
#include "platform/qt/key_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/qt/controls.h"

namespace win::backend {
namespace {

Qt::KeyboardModifiers& modifiers() {
  static Qt::KeyboardModifiers m;
  return m;
}

struct KeyPair {
  int qt;
  int vk;
};
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},        {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Plus, VK_PLUS},
    {Qt::Key_Comma, VK_COMMA},     {Qt::Key_Minus, VK_MINUS},     {Qt::Key_Period, VK_PERIOD},
};

int QtKeyFor(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk < VK_F1 + 12) return Qt::Key_F1 + (vk - VK_F1);
  for (const KeyPair& k : kKeys) {
    if (k.vk == vk) return k.qt;
  }
  return 0;
}

}  // namespace

void InsertCharacter(Window* w, int ch) {
  QString text = (ch == 10 || ch == 13) ? QString("\n") : QString(QChar(ch));
  if (auto* line = qobject_cast<QLineEdit*>(w->frame.data())) {
    if (ch == 8) line->backspace();
    else if (ch >= 32) line->insert(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w->frame.data())) {
    if (ch == 8) plain->textCursor().deletePreviousChar();
    else if (ch >= 32 || ch == 10 || ch == 13) plain->insertPlainText(text);
  }
}

namespace {

bool HandleKey(Window* w, QKeyEvent* e) {
  HWND h = w->handle;
  int vk = VirtualKeyFor(e);
  bool multiline = w->kind == Kind::kEdit && (w->style & ES_MULTILINE);
  if (Window* dialog = EnclosingDialog(w)) {
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
    if (vk == VK_ESCAPE) return DialogManagerKey(dialog, w, VK_ESCAPE);
    if (vk == VK_RETURN && !multiline) return DialogManagerKey(dialog, w, VK_RETURN);
  }
  PendingKey key{e, vk, CharacterFor(e), false};
  if (!key.virtual_key && !key.character) return false;
  PendingKey* outer = w->pending_key;
  w->pending_key = &key;
  bool passed = true;
  if (key.virtual_key) {
    SendMessage(h, WM_KEYDOWN, static_cast<WPARAM>(key.virtual_key), KeyData(e));
    passed = key.passed;
  }
  if (passed && key.character && Find(h)) {
    key.passed = false;
    SendMessage(h, WM_CHAR, static_cast<WPARAM>(key.character), KeyData(e));
    passed = key.passed;
  }
  w->pending_key = outer;  // the record outlives a destroy until the loop collects it
  return !passed || !Find(h);
}

class ControlFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        Window* w = FindByWidget(qobject_cast<QWidget*>(object));
        if (!w || w->kind == Kind::kPlain || w->kind == Kind::kDialog || w->delivering > 0) {
          return false;
        }
        return HandleKey(w, e);
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut: {
        auto* e = static_cast<QFocusEvent*>(event);
        Window* w = FindByWidget(qobject_cast<QWidget*>(object));
        if (!w || w->kind == Kind::kPlain || w->kind == Kind::kDialog) return false;
        if (e->reason() == Qt::PopupFocusReason) return false;
        HWND h = w->handle;
        if (event->type() == QEvent::FocusIn) NoteFocus(h);
        SendMessage(h, event->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        return false;
      }
      default:
        return false;
    }
  }
};

// Sees every key event of the application first and keeps the Ctrl/Shift/Alt state.
class ModifierTracker : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    bool press = event->type() == QEvent::KeyPress;
    Qt::KeyboardModifiers m = e->modifiers();
    if (e->key() == Qt::Key_Control) m.setFlag(Qt::ControlModifier, press);
    if (e->key() == Qt::Key_Shift) m.setFlag(Qt::ShiftModifier, press);
    if (e->key() == Qt::Key_Alt) m.setFlag(Qt::AltModifier, press);
    NoteModifiers(m);
    return false;
  }
};

ControlFilter* filter() {
  static ControlFilter* f = [] {
    qApp->installEventFilter(new ModifierTracker(qApp));
    return new ControlFilter(qApp);
  }();
  return f;
}

}  // namespace

int VirtualKeyFor(const QKeyEvent* e) {
  int key = e->key();
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
  for (const KeyPair& k : kKeys) {
    if (k.qt == key) return k.vk;
  }
  return 0;
}

int CharacterFor(const QKeyEvent* e) {
  int key = e->key();
  bool ctrl = e->modifiers() & Qt::ControlModifier;
  bool alt = e->modifiers() & Qt::AltModifier;
  if (ctrl && !alt) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return 10;
    return 0;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    default: break;
  }
  QString text = e->text();
  if (!text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127 &&
      !text[0].isSurrogate()) {
    return text[0].unicode();
  }
  return 0;
}

LPARAM KeyData(const QKeyEvent* e) {
  int scan = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
                 ? 28
                 : static_cast<int>(e->nativeScanCode() & 0xFF);
  return MAKELONG(1, static_cast<WORD>(scan));
}

void NoteModifiers(Qt::KeyboardModifiers m) { modifiers() = m; }

void InstallControlFilter(QWidget* control) { control->installEventFilter(filter()); }

void PassKeyToWidget(Window* w, UINT message, WPARAM code) {
  PendingKey* key = w->pending_key;
  if (key && ((message == WM_KEYDOWN && static_cast<int>(code) == key->virtual_key) ||
              (message == WM_CHAR && static_cast<int>(code) == key->character))) {
    key->passed = true;
    return;
  }
  if (!w->frame) return;
  if (message == WM_CHAR) {
    InsertCharacter(w, static_cast<int>(code));
    return;
  }
  if (message != WM_KEYDOWN) return;
  int qt_key = QtKeyFor(static_cast<int>(code));
  if (!qt_key) return;
  QKeyEvent synthetic(QEvent::KeyPress, qt_key, modifiers());
  ++w->delivering;
  QCoreApplication::sendEvent(w->frame, &synthetic);
  --w->delivering;
}

bool DialogManagerKey(Window* dialog, Window* focus, int vk) {
  HWND d = dialog->handle;
  auto low = [](Window* w) { return LOWORD(reinterpret_cast<std::uintptr_t>(w->handle)); };
  if (vk == VK_ESCAPE) {
    Window* cancel = Find(GetDlgItem(d, IDCANCEL));
    SendMessage(d, WM_COMMAND, IDCANCEL, cancel ? MAKELONG(low(cancel), BN_CLICKED) : 0);
    return true;
  }
  if (vk != VK_RETURN) return false;
  auto is_push = [](Window* w) {
    DWORD type = w->style & BS_TYPEMASK;
    return w->kind == Kind::kButton && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
  };
  Window* button = focus && is_push(focus) ? focus : nullptr;
  if (!button) {
    for (Window* c : ChildrenOf(d)) {
      if (c->kind == Kind::kButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        button = c;
        break;
      }
    }
  }
  if (!button) {
    SendMessage(d, WM_COMMAND, IDOK, 0);
  } else if (!IsWindowEnabled(button->handle)) {
    MessageBeep(0);
  } else {
    SendMessage(d, WM_COMMAND, static_cast<WPARAM>(button->id), MAKELONG(low(button), BN_CLICKED));
  }
  return true;
}

}  // namespace win::backend

namespace win {

short GetKeyState(int vk) {
  Qt::KeyboardModifiers m = backend::modifiers();
  bool down = (vk == VK_CONTROL && (m & Qt::ControlModifier)) ||
              (vk == VK_SHIFT && (m & Qt::ShiftModifier)) ||
              (vk == VK_MENU && (m & Qt::AltModifier));
  return down ? static_cast<short>(0x8000) : 0;
}

}  // namespace win
