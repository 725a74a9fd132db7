// The Qt widgets of the control classes and the notifications they send: BN_CLICKED,
// EN_CHANGE, LBN_SELCHANGE, LBN_DBLCLK, CBN_SELCHANGE (focus notifications come from the
// control procedures, see control_procs.cpp). Text set by the program sends no BN/LBN/CBN codes.
#include "platform/qt/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <map>

#include "platform/qt/control_looks.h"
#include "platform/qt/gdi_objects.h"
#include "platform/qt/key_input.h"

namespace win::backend {
namespace {

// Check boxes and radio buttons of the non-automatic styles leave their state to the program.
// Either takes a click anywhere in its rectangle, not only on the box and its text.
class CheckBox : public KeepsLook<QCheckBox, QStyleOptionButton> {
 public:
  CheckBox(const QString& text, QWidget* parent, bool automatic)
      : KeepsLook(text, parent), automatic_(automatic) {}

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void nextCheckState() override {
    if (automatic_) QCheckBox::nextCheckState();
  }

 private:
  bool automatic_;
};

class RadioButton : public KeepsLook<QRadioButton, QStyleOptionButton> {
 public:
  RadioButton(const QString& text, QWidget* parent, bool automatic)
      : KeepsLook(text, parent), automatic_(automatic) {
    setAutoExclusive(false);
  }

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void nextCheckState() override {
    if (automatic_) setChecked(true);
  }

 private:
  bool automatic_;
};

// Draws list items with their tab characters advanced to the list box's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(HWND list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QString text = opt.text;
    // With the text emptied, the style paints just the background and selection; the text follows
    // below, piece by piece.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->save();
    bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QRect r = opt.rect.adjusted(2, 0, 0, 0);
    QStringList parts = text.split('\t');
    int x = r.left();
    for (int i = 0; i < parts.size(); ++i) {
      // Stops are measured from the text's left edge, not from the end of the previous piece. With
      // no stops and a unit of 8, columns are 64 pixels apart: a first piece 70 pixels wide puts
      // the second at 128.
      if (i > 0) x = r.left() + NextStop(x - r.left());
      painter->drawText(QRect(x, r.top(), r.right() - x, r.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, parts[i]);
      x += opt.fontMetrics.horizontalAdvance(parts[i]);
    }
    painter->restore();
  }

  // Must ascend, since NextStop takes the first entry beyond the current position.
  std::vector<int> stops;  // dialog units

 private:
  // Returns the first stop strictly right of x, so text that ends exactly on a stop moves on to
  // the next one. With stops {20, 60} and a unit of 8, the stops lie at 40 and 120 pixels: x = 50
  // gives 120.
  int NextStop(int x) const {
    Window* w = Find(list_);
    Window* dialog = EnclosingDialog(w);
    int unit = dialog ? dialog->base_units.x : 8;
    for (int stop : stops) {
      int px = stop * unit / 4;
      if (px > x) return px;
    }
    // Past the listed stops, the last one repeats as an interval: in the same example x = 130
    // gives (130 / 120 + 1) * 120 = 240.
    int every = (stops.empty() ? 32 : stops.back()) * unit / 4;
    // A last stop of 0 would divide by zero below; 8 * unit equals the default of 32 dialog units.
    if (every <= 0) every = 8 * unit;
    return (x / every + 1) * every;
  }

  HWND list_;
};

// Holds list boxes created with LBS_USETABSTOPS; SetTabStops finds their delegates here.
std::map<HWND, TabStopDelegate*>& delegates() {
  static std::map<HWND, TabStopDelegate*> d;
  return d;
}

// Automatic radio buttons clear the others of their group (from a WS_GROUP control to the next).
void ClearRadioGroup(Window* clicked) {
  std::vector<Window*> siblings = ChildrenOf(clicked->parent);
  auto it = std::find(siblings.begin(), siblings.end(), clicked);
  if (it == siblings.end()) return;
  auto first = it;
  while (first != siblings.begin() && !((*first)->style & WS_GROUP)) --first;
  // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and C clicked, the walk back stops at A, and
  // this loop clears A and B and ends at D. Without an earlier WS_GROUP the group starts at the
  // first sibling.
  for (auto i = first; i != siblings.end(); ++i) {
    if (i != first && ((*i)->style & WS_GROUP)) break;
    Window* s = *i;
    if (s == clicked || s->kind != Kind::kButton) continue;
    if ((s->style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
    // setChecked() does not emit clicked(), so the cleared buttons send no BN_CLICKED.
    if (auto* b = qobject_cast<QAbstractButton*>(s->frame.data())) b->setChecked(false);
  }
}

QWidget* MakeButton(Window* w, QWidget* parent, const QString& text) {
  HWND h = w->handle;
  DWORD type = w->style & BS_TYPEMASK;
  QAbstractButton* button = nullptr;
  switch (type) {
    case BS_GROUPBOX: {
      auto* box = new KeepsLook<QGroupBox, QStyleOptionGroupBox>(text, parent);
      box->setFocusPolicy(Qt::NoFocus);
      box->setAttribute(Qt::WA_TransparentForMouseEvents);
      return box;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      button = new CheckBox(text, parent, type == BS_AUTOCHECKBOX);
      break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      button = new RadioButton(text, parent, type == BS_AUTORADIOBUTTON);
      break;
    default: {
      auto* push = new KeepsLook<QPushButton, QStyleOptionButton>(text, parent);
      push->setAutoDefault(false);
      push->setDefault(type == BS_DEFPUSHBUTTON);
      button = push;
    }
  }
  QObject::connect(button, &QAbstractButton::clicked, button, [h] {
    Window* self = Find(h);
    if (!self) return;
    if ((self->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) ClearRadioGroup(self);
    Notify(self, BN_CLICKED);
  });
  return button;
}

QWidget* MakeEdit(Window* w, QWidget* parent, const QString& text) {
  HWND h = w->handle;
  auto changed = [h] {
    if (Window* self = Find(h)) Notify(self, EN_CHANGE);
  };
  if (w->style & ES_MULTILINE) {
    auto* edit = new QPlainTextEdit(parent);
    // Qt breaks lines with a bare LF; EditText turns them back into CR LF.
    edit->setPlainText(QString(text).replace("\r\n", "\n"));
    edit->setTabChangesFocus(true);
    edit->setReadOnly(w->style & ES_READONLY);
    edit->setVerticalScrollBarPolicy((w->style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode((w->style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                      : QPlainTextEdit::WidgetWidth);
    if (!(w->style & WS_BORDER)) edit->setFrameShape(QFrame::NoFrame);
    // Connected after the initial text is set, so creation sends no EN_CHANGE. Later changes by
    // the program do emit textChanged.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, changed);
    return edit;
  }
  auto* edit = new QLineEdit(text, parent);
  edit->setReadOnly(w->style & ES_READONLY);
  edit->setFrame(w->style & WS_BORDER);
  QObject::connect(edit, &QLineEdit::textChanged, edit, changed);
  return edit;
}

QWidget* MakeListBox(Window* w, QWidget* parent) {
  HWND h = w->handle;
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  if (w->style & LBS_USETABSTOPS) {
    auto* d = new TabStopDelegate(h, list);
    delegates()[h] = d;
    list->setItemDelegate(d);
  }
  // Keys move the selection before the current row, the mouse the current row before the
  // selection: either way LBN_SELCHANGE goes out once, when both agree on the new item, so the
  // procedure's LB_GETCURSEL reads the item the user chose.
  auto changed = [h, list] {
    Window* self = Find(h);
    if (!self || !(self->style & LBS_NOTIFY)) return;
    int row = list->currentRow();
    int chosen = row >= 0 && list->item(row)->isSelected() ? row : -1;
    if (chosen < 0 || chosen == list->property(kNotifiedRow).toInt()) return;
    list->setProperty(kNotifiedRow, chosen);
    Notify(self, LBN_SELCHANGE);
  };
  list->setProperty(kNotifiedRow, -1);
  QObject::connect(list, &QListWidget::currentRowChanged, list, changed);
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, changed);
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [h](QListWidgetItem*) {
    Window* self = Find(h);
    if (self && (self->style & LBS_NOTIFY)) Notify(self, LBN_DBLCLK);
  });
  return list;
}

QWidget* MakeComboBox(Window* w, QWidget* parent) {
  HWND h = w->handle;
  auto* combo = new KeepsLook<QComboBox, QStyleOptionComboBox>(parent);
  combo->setEditable(false);
  QObject::connect(combo, &QComboBox::activated, combo, [h](int) {
    if (Window* self = Find(h)) Notify(self, CBN_SELCHANGE);
  });
  return combo;
}

// A static's mnemonic moves the focus to the first control that takes the focus made after it,
// as in a dialog; statics in a row (a heading over a column of labelled fields) all lead there.
// A label without a buddy would show its "&" as it is.
void AttachPendingLabel(Window* w, QWidget* widget) {
  static std::map<HWND, std::vector<QPointer<QLabel>>> pending;  // parent -> labels waiting
  auto it = pending.find(w->parent);
  if (it != pending.end() && widget->focusPolicy() != Qt::NoFocus) {
    for (const QPointer<QLabel>& label : it->second) {
      if (label) label->setBuddy(widget);
    }
    pending.erase(it);
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) pending[w->parent].push_back(label);
}

}  // namespace

Kind ControlKind(const std::string& name) {
  std::string n;
  // toupper is undefined for negative values, which a plain char can hold, hence the unsigned
  // cast.
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (n == "EDIT") return Kind::kEdit;
  if (n == "BUTTON") return Kind::kButton;
  if (n == "STATIC") return Kind::kStatic;
  if (n == "LISTBOX") return Kind::kListBox;
  if (n == "COMBOBOX") return Kind::kComboBox;
  return Kind::kPlain;
}

QWidget* CreateControlWidget(Window* w, QWidget* parent, const char* text) {
  QString t = QString::fromUtf8(text);
  QWidget* widget = nullptr;
  switch (w->kind) {
    case Kind::kEdit: widget = MakeEdit(w, parent, t); break;
    case Kind::kButton: widget = MakeButton(w, parent, t); break;
    case Kind::kListBox: widget = MakeListBox(w, parent); break;
    case Kind::kComboBox: widget = MakeComboBox(w, parent); break;
    default: {
      auto* label = new QLabel(t, parent);
      DWORD align = w->style & 0x3;
      label->setAlignment((align == SS_CENTER  ? Qt::AlignHCenter
                           : align == SS_RIGHT ? Qt::AlignRight
                                               : Qt::AlignLeft) |
                          Qt::AlignTop);
      label->setWordWrap(true);
      widget = label;
    }
  }
  TagWidget(widget, w->handle);
  KeepDisabledLook(widget, w->kind == Kind::kEdit ? DisabledLook::kGreyTextOnFace
                                                  : DisabledLook::kGreyText);
  if (w->kind == Kind::kStatic) widget->setFocusPolicy(Qt::NoFocus);
  AttachPendingLabel(w, widget);
  InstallControlFilter(widget);
  return widget;
}

// SendMessage returns after the parent has handled the code, and that handler may destroy the
// control. Callers should not touch it afterwards.
void Notify(Window* control, UINT code) {
  if (!control) return;
  SendMessage(control->parent, WM_COMMAND, static_cast<WPARAM>(control->id),
              MAKELONG(LOWORD(reinterpret_cast<std::uintptr_t>(control->handle)),
                       static_cast<WORD>(code)));
}

void SetTabStops(HWND list, const int* stops, int count) {
  auto it = delegates().find(list);
  if (it == delegates().end()) return;
  // Null stops clear the list whatever the count, which brings back the default interval.
  it->second->stops.assign(stops, stops + (stops ? count : 0));
  if (Window* w = Find(list)) {
    if (w->frame) w->frame->update();
  }
}

std::string EditText(Window* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w->frame.data())) return line->text().toStdString();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w->frame.data())) {
    return plain->toPlainText().replace("\n", "\r\n").toStdString();
  }
  return std::string();
}

int EditLength(Window* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w->frame.data())) return line->text().size();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w->frame.data())) {
    QString t = plain->toPlainText();
    // Each line break counts as two, matching CR LF: "a", break, "b" gives 3 + 1 = 4. The count is
    // in UTF-16 units, so it can be smaller than EditText's UTF-8 byte count.
    return t.size() + t.count('\n');
  }
  return 0;
}

QString FromUtf8(LPARAM p) { return QString::fromUtf8(p ? reinterpret_cast<const char*>(p) : ""); }

LRESULT CopyOut(const std::string& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  // One byte is kept for the terminator. If the first byte left out continues a character, the
  // loop backs up to that character's start: "aé" is 3 bytes, so a size of 3 gives n = 2, then 1,
  // and copies "a".
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.copy(out, n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT CopyUnbounded(const std::string& text, LPARAM buffer) {
  // The size passed can never cut the text, so the buffer must hold all of it plus the terminator.
  return CopyOut(text, text.size() + 1, buffer);
}

}  // namespace win::backend
