// MessageBox, the error handler's alert, MessageBeep, the wait and arrow cursors and the
// clipboard test. Under the automation seam the boxes show nothing and take queued answers.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/automation_hooks.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

// Only the icon bits of the style are looked at; a style without one of these four icons gives a
// box with no icon.
QMessageBox::Icon QtIcon(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Null counts as empty text. Windows line ends become single line feeds, the form Qt breaks lines
// at.
QString BoxText(const char* text) {
  return QString::fromUtf8(text ? text : "").replace("\r\n", "\n");
}

// A box as wide as its caption needs, so that the window manager need not cut the title: the
// box sizes itself from its text alone.
void FitCaption(QMessageBox* box) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  QFont title = QApplication::font("QMdiSubWindowTitleBar");
  title.setBold(true);
  // The caption's text, with room for the window manager's icon and buttons at its sides.
  constexpr int kFrameRoom = 120;
  int wanted = QFontMetrics(title).horizontalAdvance(box->windowTitle()) + kFrameRoom;
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// Null for an owner that is not in the window table; the box then opens without a parent.
QWidget* OwnerWidget(HWND owner) {
  Window* w = Find(owner);
  return w ? w->frame.data() : nullptr;
}

}  // namespace
}  // namespace win::backend

namespace win {
using namespace backend;

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  EnsureApplication();
  if (AutomationHooks* a = InstalledAutomation()) return a->MessageBox(text, caption, style);
  bool ok_cancel = (style & 0xF) == MB_OKCANCEL;
  QMessageBox box(QtIcon(style), QString::fromUtf8(caption ? caption : ""), BoxText(text),
                  ok_cancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                  OwnerWidget(owner));
  box.setEscapeButton(ok_cancel ? QMessageBox::Cancel : QMessageBox::Ok);
  FitCaption(&box);
  return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
}

// Returns the 1-based number of the button clicked, so the second of three gives 2, and 0 when
// none of them was. At most four buttons are used, and the automation hooks see the same shortened
// list.
int Alert(const std::string& text, const std::vector<std::string>& buttons) {
  EnsureApplication();
  std::vector<std::string> shown(buttons.begin(),
                                 buttons.begin() + std::min<std::size_t>(buttons.size(), 4));
  if (AutomationHooks* a = InstalledAutomation()) return a->Alert(text, shown);
  QMessageBox box(QMessageBox::Warning, QString(), BoxText(text.c_str()), QMessageBox::NoButton);
  std::vector<QAbstractButton*> made;
  for (const std::string& b : shown) {
    // All buttons share one role, so the result rests on comparing pointers with `made`, which
    // keeps the order of `shown`.
    made.push_back(box.addButton(QString::fromStdString(b), QMessageBox::AcceptRole));
  }
  box.exec();
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (box.clickedButton() == made[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

BOOL MessageBeep(UINT) {
  EnsureApplication();
  AutomationNote("messagebeep");
  QApplication::beep();
  return TRUE;
}

// Just the wait and arrow cursors exist. Other ids load as null, which SetCursor treats as the
// arrow.
HCURSOR LoadCursor(HINSTANCE, HCURSOR id) {
  return id == IDC_WAIT || id == IDC_ARROW ? id : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = IDC_ARROW;
  EnsureApplication();
  HCURSOR previous = current;
  if (cursor == IDC_WAIT) {
    // Qt stacks override cursors. Changing the top one instead of pushing another keeps repeated
    // wait calls from piling up.
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::WaitCursor);
    else QApplication::setOverrideCursor(Qt::WaitCursor);
    current = IDC_WAIT;
  } else if (cursor == IDC_ARROW || !cursor) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    current = IDC_ARROW;
  }
  return previous;
}

HICON LoadIcon(HINSTANCE, const char*) { return nullptr; }

BOOL IsClipboardFormatAvailable(UINT format) {
  EnsureApplication();
  // Only plain text is supported, and an empty text counts as none.
  return format == CF_TEXT && !QApplication::clipboard()->text().isEmpty() ? TRUE : FALSE;
}

}  // namespace win
