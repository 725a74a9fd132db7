// The own procedures of BUTTON, STATIC, LISTBOX and COMBOBOX: what they do with the messages
// the program sends them and with the keys a subclassing procedure passes on. Each is one switch
// whose cases call a short handler. EDIT's is in edit_proc.cpp.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "platform/qt/controls.h"
#include "platform/qt/key_input.h"

namespace win::backend {
namespace {

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (!w) return 0;
  // Null for a group box, which is no QAbstractButton; the text messages below handle it
  // separately.
  auto* button = qobject_cast<QAbstractButton*>(w->frame.data());
  switch (message) {
    case WM_KEYDOWN:
    // A key that a subclassing procedure lets through ends up here and is handed to the Qt widget,
    // whose own handling then applies.
    case WM_CHAR: PassKeyToWidget(w, message, wParam); return 0;
    case BM_GETCHECK: return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      if (button) {
        // Qt ignores setChecked on a button that is not checkable, so this has to come first.
        button->setCheckable(true);
        button->setChecked(wParam == BST_CHECKED);
      }
      return 0;
    case WM_SETTEXT:
      if (button) button->setText(FromUtf8(lParam));
      else if (w->frame) w->frame->setWindowTitle(FromUtf8(lParam));
      // A group box shows its title, not the window title set just above, so it is set as well.
      if (auto* box = qobject_cast<QGroupBox*>(w->frame.data())) box->setTitle(FromUtf8(lParam));
      return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string text;
      if (button) text = button->text().toStdString();
      if (auto* box = qobject_cast<QGroupBox*>(w->frame.data())) text = box->title().toStdString();
      // WM_GETTEXT is limited by the buffer size in wParam. The length is in UTF-8 bytes, not
      // characters: "é" counts as 2.
      return message == WM_GETTEXT ? CopyOut(text, wParam, lParam)
                                   : static_cast<LRESULT>(text.size());
    }
    default: return 0;
  }
}

// Handles just the three text messages and answers 0 to the rest. Without a label behind the
// window the text reads as empty.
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
  // Passes every entry that sorts before or equal to the new one, ignoring case, so equal texts
  // keep their order of arrival. "Pear" put into "Apple", "pear" lands at index 2, which is
  // returned.
  int i = 0;
  while (i < list->count() && list->item(i)->text().compare(text, Qt::CaseInsensitive) <= 0) ++i;
  list->insertItem(i, text);
  return i;
}

// Searches from the entry after `after`, wraps round and ends with `after` itself; -1 starts at
// the top. With 5 entries and `after` 2 the order is 3, 4, 0, 1, 2. The count must not be 0, as it
// is the divisor; the caller checks that.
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
    list->setProperty(kNotifiedRow, -1);
    return i < 0 ? 0 : LB_ERR;
  }
  list->setCurrentRow(i);
  list->setProperty(kNotifiedRow, i);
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
      list->setProperty(kNotifiedRow, -1);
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
      // An index out of range, -1 included, clears the choice and returns CB_ERR, whereas a list
      // box answers 0 to a negative index.
      combo->setCurrentIndex(valid ? index : -1);
      return valid ? index : CB_ERR;
    case CB_GETLBTEXT:
      return valid ? CopyUnbounded(combo->itemText(index).toStdString(), lParam) : CB_ERR;
    case CB_GETLBTEXTLEN:
      return valid ? static_cast<LRESULT>(combo->itemText(index).toStdString().size()) : CB_ERR;
    // The text of a combo box is its current entry; this copy is limited by wParam, unlike
    // CB_GETLBTEXT.
    case WM_GETTEXT: return CopyOut(combo->currentText().toStdString(), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(combo->currentText().toStdString().size());
    default: return 0;
  }
}

}  // namespace

// Gives the procedure for a window's kind. Kinds without a case of their own, static text among
// them, get StaticProc.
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
