// The control classes' own window procedures: what EDIT, BUTTON, STATIC, LISTBOX and COMBOBOX
// do with the messages the program sends them, and with the keys a subclassing procedure
// passes on. Each procedure is one switch whose cases call a short handler.
#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "platform/qt/controls.h"
#include "platform/qt/key_input.h"

namespace win::backend {
namespace {

QString FromUtf8(LPARAM p) { return QString::fromUtf8(p ? reinterpret_cast<const char*>(p) : ""); }

// Copies `text` into the caller's buffer of `size` bytes; returns the bytes copied.
LRESULT CopyOut(const std::string& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.copy(out, n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT CopyUnbounded(const std::string& text, LPARAM buffer) {
  return CopyOut(text, text.size() + 1, buffer);
}

QLineEdit* Line(Window* w) { return qobject_cast<QLineEdit*>(w->frame.data()); }
QPlainTextEdit* Plain(Window* w) { return qobject_cast<QPlainTextEdit*>(w->frame.data()); }

// Multi-line positions count a line break as two characters (CR LF), as the program sees them.
int ToProgramPos(const QString& text, int pos) { return pos + text.left(pos).count('\n'); }
int FromProgramPos(const QString& text, int pos) {
  int q = 0;
  for (int seen = 0; q < text.size() && seen < pos; ++q) seen += text[q] == '\n' ? 2 : 1;
  return q;
}

// ---- EDIT ----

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

LRESULT EditChar(Window* w, WPARAM code) {
  int ch = static_cast<int>(code);
  bool multiline = w->style & ES_MULTILINE;
  bool typed = ch >= 32 && ch != 127;
  bool line_break = multiline && (ch == 10 || ch == 13);
  if (ch == 22 && !(w->style & ES_READONLY)) {  // Ctrl+V: our paste keeps to the limit
    EditClipboard(w, WM_PASTE);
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
    case WM_PASTE:
      if (!read_only) EditInsert(w, QGuiApplication::clipboard()->text());
      break;
  }
  return 0;
}

LRESULT EditSetText(Window* w, LPARAM text) {
  QString t = FromUtf8(text);
  if (QLineEdit* l = Line(w)) l->setText(t);
  if (QPlainTextEdit* p = Plain(w)) p->setPlainText(t.replace("\r\n", "\n"));
  return TRUE;
}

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

// ---- BUTTON and STATIC ----

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (!w) return 0;
  auto* button = qobject_cast<QAbstractButton*>(w->frame.data());
  switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR: PassKeyToWidget(w, message, wParam); return 0;
    case BM_GETCHECK: return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      if (button) {
        button->setCheckable(true);
        button->setChecked(wParam == BST_CHECKED);
      }
      return 0;
    case WM_SETTEXT:
      if (button) button->setText(FromUtf8(lParam));
      else if (w->frame) w->frame->setWindowTitle(FromUtf8(lParam));
      if (auto* box = qobject_cast<QGroupBox*>(w->frame.data())) box->setTitle(FromUtf8(lParam));
      return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string text;
      if (button) text = button->text().toStdString();
      if (auto* box = qobject_cast<QGroupBox*>(w->frame.data())) text = box->title().toStdString();
      return message == WM_GETTEXT ? CopyOut(text, wParam, lParam)
                                   : static_cast<LRESULT>(text.size());
    }
    default: return 0;
  }
}

LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (!w) return 0;
  auto* label = qobject_cast<QLabel*>(w->frame.data());
  switch (message) {
    case WM_SETTEXT:
      if (label) label->setText(FromUtf8(lParam));
      return TRUE;
    case WM_GETTEXT:
      return CopyOut(label ? label->text().toStdString() : std::string(), wParam, lParam);
    case WM_GETTEXTLENGTH:
      return label ? static_cast<LRESULT>(label->text().toStdString().size()) : 0;
    default: return 0;
  }
}

// ---- LISTBOX and COMBOBOX ----

int InsertSorted(QListWidget* list, const QString& text) {
  int i = 0;
  while (i < list->count() && list->item(i)->text().compare(text, Qt::CaseInsensitive) <= 0) ++i;
  list->insertItem(i, text);
  return i;
}

LRESULT ListFind(QListWidget* list, WPARAM after, LPARAM prefix) {
  QString p = FromUtf8(prefix);
  int n = list->count();
  int start = static_cast<int>(after);
  for (int k = 1; k <= n; ++k) {
    int i = ((start < 0 ? -1 : start) + k) % n;
    if (i < 0) i += n;
    if (list->item(i)->text().startsWith(p, Qt::CaseInsensitive)) return i;
  }
  return LB_ERR;
}

LRESULT ListSetCurSel(QListWidget* list, WPARAM index) {
  int i = static_cast<int>(index);
  QSignalBlocker block(list);  // the program's own choice sends no LBN_SELCHANGE
  if (i < 0 || i >= list->count()) {
    list->clearSelection();
    list->setCurrentRow(-1);
    return i < 0 ? 0 : LB_ERR;
  }
  list->setCurrentRow(i);
  return i;
}

LRESULT ListBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  auto* list = w ? qobject_cast<QListWidget*>(w->frame.data()) : nullptr;
  if (!list) return 0;
  int index = static_cast<int>(wParam);
  bool valid = index >= 0 && index < list->count();
  switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR: PassKeyToWidget(w, message, wParam); return 0;
    case LB_ADDSTRING:
      if (w->style & LBS_SORT) return InsertSorted(list, FromUtf8(lParam));
      list->addItem(FromUtf8(lParam));
      return list->count() - 1;
    case LB_INSERTSTRING:
      if (index < 0 || index > list->count()) index = list->count();
      list->insertItem(index, FromUtf8(lParam));
      return index;
    case LB_DELETESTRING:
      if (!valid) return LB_ERR;
      delete list->takeItem(index);
      return list->count();
    case LB_RESETCONTENT: {
      QSignalBlocker block(list);
      list->clear();
      return 0;
    }
    case LB_GETCOUNT: return list->count();
    case LB_GETCURSEL: {
      int row = list->currentRow();
      return row >= 0 && list->item(row)->isSelected() ? row : LB_ERR;
    }
    case LB_SETCURSEL: return ListSetCurSel(list, wParam);
    case LB_GETTEXT:
      return valid ? CopyUnbounded(list->item(index)->text().toStdString(), lParam) : LB_ERR;
    case LB_GETTEXTLEN:
      return valid ? static_cast<LRESULT>(list->item(index)->text().toStdString().size()) : LB_ERR;
    case LB_SETTABSTOPS:
      SetTabStops(h, reinterpret_cast<const int*>(lParam), static_cast<int>(wParam));
      return TRUE;
    case LB_FINDSTRING: return list->count() ? ListFind(list, wParam, lParam) : LB_ERR;
    default: return 0;
  }
}

LRESULT ComboBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  auto* combo = w ? qobject_cast<QComboBox*>(w->frame.data()) : nullptr;
  if (!combo) return 0;
  int index = static_cast<int>(wParam);
  bool valid = index >= 0 && index < combo->count();
  switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR: PassKeyToWidget(w, message, wParam); return 0;
    case CB_ADDSTRING:
      combo->addItem(FromUtf8(lParam));
      return combo->count() - 1;
    case CB_RESETCONTENT: combo->clear(); return 0;
    case CB_GETCOUNT: return combo->count();
    case CB_GETCURSEL: return combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
    case CB_SETCURSEL:
      combo->setCurrentIndex(valid ? index : -1);
      return valid ? index : CB_ERR;
    case CB_GETLBTEXT:
      return valid ? CopyUnbounded(combo->itemText(index).toStdString(), lParam) : CB_ERR;
    case CB_GETLBTEXTLEN:
      return valid ? static_cast<LRESULT>(combo->itemText(index).toStdString().size()) : CB_ERR;
    case WM_GETTEXT: return CopyOut(combo->currentText().toStdString(), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(combo->currentText().toStdString().size());
    default: return 0;
  }
}

}  // namespace

WNDPROC ControlProc(Kind kind) {
  switch (kind) {
    case Kind::kEdit: return EditProc;
    case Kind::kButton: return ButtonProc;
    case Kind::kListBox: return ListBoxProc;
    case Kind::kComboBox: return ComboBoxProc;
    default: return StaticProc;
  }
}

}  // namespace win::backend
