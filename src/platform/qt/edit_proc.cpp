// The EDIT class's own procedure: text, selection, the character limit with EN_MAXTEXT, undo,
// the clipboard, focus notifications, and the keys a subclassing procedure passes on. Positions
// in a multi-line edit count a line break as two characters (CR LF), as the program sees them.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "base/codepage.h"
#include "platform/qt/controls.h"
#include "platform/qt/key_input.h"

namespace win::backend {

namespace {

QLineEdit* Line(Window* w) { return qobject_cast<QLineEdit*>(w->frame.data()); }
QPlainTextEdit* Plain(Window* w) { return qobject_cast<QPlainTextEdit*>(w->frame.data()); }

// Multi-line positions count a line break as two characters (CR LF), as the program sees them.
int ToProgramPos(const QString& text, int pos) { return pos + text.left(pos).count('\n'); }
int FromProgramPos(const QString& text, int pos) {
  int q = 0;
  for (int seen = 0; q < text.size() && seen < pos; ++q) seen += text[q] == '\n' ? 2 : 1;
  return q;
}

LRESULT EditGetSel(Window* w) {
  int start = 0, end = 0;
  if (QLineEdit* l = Line(w)) {
    start = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
    end = l->hasSelectedText() ? l->selectionEnd() : start;
  } else if (QPlainTextEdit* p = Plain(w)) {
    QTextCursor c = p->textCursor();
    QString t = p->toPlainText();
    start = ToProgramPos(t, c.selectionStart());
    end = ToProgramPos(t, c.selectionEnd());
  }
  return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
}

LRESULT EditSetSel(Window* w, LPARAM lParam) {
  int start = LOWORD(static_cast<std::uintptr_t>(lParam));
  int end = HIWORD(static_cast<std::uintptr_t>(lParam));
  if (QLineEdit* l = Line(w)) {
    int length = l->text().size();
    start = std::min(start, length);
    end = std::min(end, length);
    l->setSelection(start, end - start);
  } else if (QPlainTextEdit* p = Plain(w)) {
    QString t = p->toPlainText();
    QTextCursor c = p->textCursor();
    c.setPosition(FromProgramPos(t, start));
    c.setPosition(FromProgramPos(t, end), QTextCursor::KeepAnchor);
    p->setTextCursor(c);
  }
  return TRUE;
}

int SelectedLength(Window* w) {
  if (QLineEdit* l = Line(w)) return l->selectedText().size();
  LRESULT sel = EditGetSel(w);
  return HIWORD(static_cast<std::uintptr_t>(sel)) - LOWORD(static_cast<std::uintptr_t>(sel));
}

// Inserts `text` at the selection, cut to what the limit leaves room for (EN_MAXTEXT then).
void EditInsert(Window* w, QString text) {
  text.replace("\r\n", "\n");
  if (Line(w)) text.replace('\n', ' ');
  if (w->text_limit > 0) {
    int room = w->text_limit - (EditLength(w) - SelectedLength(w));
    int needed = text.size() + (Plain(w) ? text.count('\n') : 0);
    if (needed > room) {
      int keep = 0;
      for (int used = 0; keep < text.size(); ++keep) {
        used += text[keep] == '\n' ? 2 : 1;
        if (used > room) break;
      }
      text = text.left(keep);
      Notify(w, EN_MAXTEXT);
    }
  }
  if (!Find(w->handle)) return;
  if (QLineEdit* l = Line(w)) l->insert(text);
  if (QPlainTextEdit* p = Plain(w)) p->insertPlainText(text);
}

LRESULT EditClipboard(Window* w, UINT message);

// Whether code page 437, the set the tables hold, has every character of `text`: in a control
// with ES_OEMCONVERT a character it lacks is refused as it is typed or pasted, so that what the
// user sees is what is stored.
bool OemHolds(const QString& text) {
  const std::string utf8 = text.toStdString();
  return rostelle::OemToUtf8(rostelle::Utf8ToOem(utf8)) == utf8;
}

void RefuseCharacter() {
  MessageBeep(0);
  AutomationNote("beep");
}

LRESULT EditChar(Window* w, WPARAM code) {
  int ch = static_cast<int>(code);
  bool multiline = w->style & ES_MULTILINE;
  bool typed = ch >= 32 && ch != 127;
  bool line_break = multiline && (ch == 10 || ch == 13);
  if (ch == 22 && !(w->style & ES_READONLY)) {  // Ctrl+V: our paste keeps to the limit
    EditClipboard(w, WM_PASTE);
    return 0;
  }
  const char32_t typed_char = static_cast<char32_t>(ch);
  if (typed && (w->style & ES_OEMCONVERT) && !(w->style & ES_READONLY) &&
      !OemHolds(QString::fromUcs4(&typed_char, 1))) {
    RefuseCharacter();
    return 0;
  }
  if ((typed || line_break) && !(w->style & ES_READONLY)) {
    if (ch == 13 && multiline && !(w->style & ES_WANTRETURN) && w->pending_key &&
        !(GetKeyState(VK_CONTROL) & 0x8000)) {
      if (Window* dialog = EnclosingDialog(w)) {
        DialogManagerKey(dialog, w, VK_RETURN);
        return 0;
      }
    }
    int added = line_break ? 2 : 1;
    if (w->text_limit > 0 && EditLength(w) - SelectedLength(w) + added > w->text_limit) {
      Notify(w, EN_MAXTEXT);
      return 0;
    }
    if (line_break) {
      InsertCharacter(w, ch);  // the Qt event is dropped: Qt's idea of Ctrl+Enter differs
      return 0;
    }
    if ((w->style & ES_UPPERCASE) && typed) {
      QString up = QString(QChar(ch)).toUpper();
      if (up.size() == 1) ch = up[0].unicode();
    }
  }
  PassKeyToWidget(w, WM_CHAR, static_cast<WPARAM>(ch));
  return 0;
}

LRESULT EditLimit(Window* w, WPARAM limit) {
  // Enforced here rather than by QLineEdit::setMaxLength, which would also cut WM_SETTEXT.
  w->text_limit = static_cast<int>(limit);
  return 0;
}

LRESULT EditUndo(Window* w) {
  if (QLineEdit* l = Line(w); l && l->isUndoAvailable()) {
    l->undo();
    return TRUE;
  }
  if (QPlainTextEdit* p = Plain(w); p && p->document()->isUndoAvailable()) {
    p->undo();
    return TRUE;
  }
  return FALSE;
}

LRESULT EditCanUndo(Window* w) {
  if (QLineEdit* l = Line(w)) return l->isUndoAvailable() ? TRUE : FALSE;
  if (QPlainTextEdit* p = Plain(w)) return p->document()->isUndoAvailable() ? TRUE : FALSE;
  return FALSE;
}

LRESULT EditClipboard(Window* w, UINT message) {
  bool read_only = w->style & ES_READONLY;
  QLineEdit* l = Line(w);
  QPlainTextEdit* p = Plain(w);
  switch (message) {
    case WM_COPY:
      if (l) l->copy();
      if (p) p->copy();
      break;
    case WM_CUT:
      if (read_only) break;
      if (l) l->cut();
      if (p) p->cut();
      break;
    case WM_CLEAR:
      if (read_only) break;
      if (l) l->del();
      if (p) p->textCursor().removeSelectedText();
      break;
    case WM_PASTE: {
      if (read_only) break;
      const QString text = QGuiApplication::clipboard()->text();
      if ((w->style & ES_OEMCONVERT) && !OemHolds(text)) {
        RefuseCharacter();
        break;
      }
      EditInsert(w, text);
      break;
    }
  }
  return 0;
}

LRESULT EditSetText(Window* w, LPARAM text) {
  QString t = FromUtf8(text);
  if (QLineEdit* l = Line(w)) l->setText(t);
  if (QPlainTextEdit* p = Plain(w)) p->setPlainText(t.replace("\r\n", "\n"));
  return TRUE;
}

}  // namespace

LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (!w) return 0;
  switch (message) {
    case WM_KEYDOWN: PassKeyToWidget(w, message, wParam); return 0;
    case WM_CHAR: return EditChar(w, wParam);
    case WM_SETFOCUS: Notify(w, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(w, EN_KILLFOCUS); return 0;
    case WM_SETTEXT: return EditSetText(w, lParam);
    case WM_GETTEXT: return CopyOut(EditText(w), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(EditText(w).size());
    case EM_GETSEL: return EditGetSel(w);
    case EM_SETSEL: return EditSetSel(w, lParam);
    case EM_LIMITTEXT: return EditLimit(w, wParam);
    case EM_GETLIMITTEXT: return w->text_limit;
    case EM_UNDO:
    case WM_UNDO: return EditUndo(w);
    case EM_CANUNDO: return EditCanUndo(w);
    case EM_REPLACESEL: EditInsert(w, FromUtf8(lParam)); return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR: return EditClipboard(w, message);
    default: return 0;
  }
}

}  // namespace win::backend
