// Dialogs from templates: CreateDialog (modeless), DialogBox (modal, with its own nested loop),
// EndDialog, the dialog window procedure (the dialog procedure first, then the defaults) and
// the GetDlgItem family. Positions and sizes convert from dialog units with the dialog font.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/qt/controls.h"
#include "platform/qt/host_widgets.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

// Window class shared by the dialogs made here; EnsureDialogClass registers it with
// DialogWindowProc before MakeDialog first creates a window of it.
constexpr const char* kDialogClass = "RostelleDialog";

LRESULT DialogWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (!w) return 0;
  // A nonzero answer from the dialog procedure becomes the result of the message, while 0 passes
  // it on to the defaults below. MakeDialog stores the procedure after CreateWindow returns, so
  // messages sent during creation do not reach it.
  if (w->dialog_proc && message != WM_CREATE) {
    if (BOOL handled = w->dialog_proc(h, message, wParam, lParam)) return handled;
  }
  switch (message) {
    // Closing does not destroy the dialog; it becomes the IDCANCEL command, which the procedure
    // may ignore. With a Cancel button, lParam holds its handle in the low word and BN_CLICKED in
    // the high word; without one it is 0.
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      SendMessage(h, WM_COMMAND, IDCANCEL,
                  cancel ? MAKELONG(LOWORD(reinterpret_cast<std::uintptr_t>(cancel)), BN_CLICKED)
                         : 0);
      return 0;
    }
    default:
      return DefWindowProc(h, message, wParam, lParam);
  }
}

void EnsureDialogClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASS wc;
  wc.lpfnWndProc = DialogWindowProc;
  wc.lpszClassName = kDialogClass;
  RegisterClass(&wc);
  registered = true;
}


// Builds the dialog hidden: frame, font and menu, then position, controls and WM_INITDIALOG.
// Showing it is left to the callers. Returns null for a null template, a failed creation, or a
// dialog that was destroyed while it handled WM_INITDIALOG.
HWND MakeDialog(const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param) {
  if (!t) return nullptr;
  EnsureApplication();
  EnsureDialogClass();
  POINT units = DialogBaseUnits(t->font_name, t->font_size);
  // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
  // Multiplying first keeps the precision: with a base width of 7, 10 units give 70 / 4 = 17
  // pixels.
  auto px = [&](int du) { return du * units.x / 4; };
  auto py = [&](int du) { return du * units.y / 8; };
  // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
  // WM_INITDIALOG has run. Without WS_CHILD it is a top-level window even when it has an owner.
  DWORD style = (t->style & ~WS_VISIBLE & ~WS_CHILD) | WS_CAPTION;
  HWND h = CreateWindow(kDialogClass, t->caption, style, 0, 0, px(t->cx), py(t->cy), owner,
                        nullptr, nullptr, nullptr);
  Window* w = Find(h);
  if (!w) return nullptr;
  w->kind = Kind::kDialog;
  w->dialog_proc = proc;
  w->base_units = units;
  auto* frame = static_cast<FrameWidget*>(w->frame.data());
  QFont font(QString::fromUtf8(t->font_name ? t->font_name : ""));
  font.setPointSize(t->font_size > 0 ? t->font_size : 8);
  frame->setFont(font);
  if (t->menu) SetMenu(h, LoadMenu(nullptr, t->menu));
  // The template's size is that of the client area, so it is applied here again, after the menu is
  // attached, rather than left as CreateWindow took it.
  frame->SetClientSize(QSize(px(t->cx), py(t->cy)));
  w->surface = QImage();
  ResizeSurface(w, frame->client()->size());
  QPoint origin(px(t->x), py(t->y));
  // The template's position counts from the owner's client corner, or from the screen's origin
  // without an owner.
  if (Window* o = Find(owner); o && o->client) origin += o->client->mapToGlobal(QPoint(0, 0));
  QRect outer = frame->OuterRect();
  outer.moveTopLeft(origin);
  // An owner placed off the screen (the hidden main window) must not take its dialogs along.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect room = screen->availableGeometry();
    // The inner max keeps clamp's upper bound from falling below its lower one when the dialog is
    // wider than the screen. With room from 0 to 1919 and a width of 400, a left edge of 1800
    // moves to 1519; a dialog wider than the room starts at its left edge.
    outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() - outer.width())));
    outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() - outer.height())));
  }
  frame->SetOuterRect(outer);
  for (const DialogItem& item : t->items) {
    DWORD item_style = item.style | WS_CHILD | WS_VISIBLE;
    HWND c = CreateWindow(item.class_name, item.text, item_style, px(item.x), py(item.y),
                          px(item.cx), py(item.cy), h, ControlId(item.id), nullptr, nullptr);
    Window* cw = Find(c);
    if (cw && cw->kind == Kind::kComboBox && cw->frame) {
      // The template's height includes the dropped list; the closed box keeps its own.
      cw->frame->resize(cw->frame->width(), cw->frame->sizeHint().height());
    }
  }
  HWND focus = FirstFocusable(h);
  // The procedure gets the proposed control in wParam. Nonzero accepts it; 0 means that the focus
  // is to stay where the procedure put it.
  if (SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && focus) {
    SetFocus(focus);
  }
  return Find(h) ? h : nullptr;
}

// A modal dialog is a dialog window transient for its owner and modal to it, as window managers
// expect: they keep it above the owner and raise it when the owner is clicked. Without an owner
// it is modal to the whole program.
void MarkModal(Window* w) {
  QWidget* frame = w->frame;
  if (!frame) return;
  frame->setWindowFlags((frame->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
  frame->setWindowModality(frame->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
}

}  // namespace

// Picks the first enabled control with WS_TABSTOP, else the first enabled one of another kind than
// a label or group box, else null. The order is that of ChildrenOf.
HWND FirstFocusable(HWND dialog) {
  HWND fallback = nullptr;
  for (Window* c : ChildrenOf(dialog)) {
    if (c->kind == Kind::kStatic || !c->frame || !c->frame->isEnabled()) continue;
    if (c->kind == Kind::kButton && (c->style & BS_TYPEMASK) == BS_GROUPBOX) continue;
    if (c->style & WS_TABSTOP) return c->handle;
    if (!fallback) fallback = c->handle;
  }
  return fallback;
}

}  // namespace win::backend

namespace win {
using namespace backend;

POINT DialogBaseUnits(const char* font_name, int font_size) {
  EnsureApplication();
  QFont font(QString::fromUtf8(font_name ? font_name : ""));
  font.setPointSize(font_size > 0 ? font_size : 8);
  QFontMetrics fm(font);
  int width = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The 52 letters' width over 26 is twice the average, and the +1 before halving rounds it: 338
  // pixels give 13, then 14 / 2 = 7. The floor of 1 keeps a unit from being zero.
  return POINT{std::max(1, (width / 26 + 1) / 2), std::max(1, fm.height())};
}

HWND CreateDialog(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, t, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE, const DialogTemplate* t, HWND owner, DLGPROC proc,
                       LPARAM param) {
  HWND h = MakeDialog(t, owner, proc, param);
  if (h && (t->style & WS_VISIBLE)) {
    Window* w = Find(h);
    // The procedure may have called EndDialog during WM_INITDIALOG; such a dialog stays hidden.
    if (w && !w->dialog_ended) ShowWindow(h, SW_SHOW);
  }
  return h;
}

int DialogBox(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, t, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE, const DialogTemplate* t, HWND owner, DLGPROC proc, LPARAM param) {
  ++SendDepth();  // keeps the dialog's record while its own loop runs
  HWND h = MakeDialog(t, owner, proc, param);
  if (!h) {
    --SendDepth();
    return -1;
  }
  Window* w = Find(h);
  bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  MarkModal(w);
  if (!w->dialog_ended) ShowWindow(h, SW_SHOW);
  MSG msg;
  while (Find(h) && !w->dialog_ended) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop must see it too
      break;
    }
    if (!IsDialogMessage(h, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  int result = w->dialog_result;
  if (owner_was_enabled) EnableWindow(owner, TRUE);
  DestroyWindow(h);
  if (owner_was_enabled) SetFocus(owner);
  --SendDepth();
  return result;
}

// Hides and marks the dialog but does not destroy it; DialogBoxParam does that once its loop sees
// the mark.
BOOL EndDialog(HWND dialog, int result) {
  Window* w = Find(dialog);
  if (!w || w->kind != Kind::kDialog) return FALSE;
  w->dialog_ended = true;
  w->dialog_result = result;
  if (w->frame) w->frame->hide();
  PostMessage(dialog, WM_NULL, 0, 0);  // wakes the dialog's loop
  return TRUE;
}

// Among children with the same id, the first one wins.
HWND GetDlgItem(HWND dialog, int id) {
  for (Window* c : ChildrenOf(dialog)) {
    if (c->id == id) return c->handle;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  Window* w = Find(control);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  std::string text = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(dialog, id, text.c_str());
}

// Accepts spaces, digits, spaces, and a minus sign before the digits if is_signed. Anything else
// gives 0 with *translated FALSE, which is how a caller tells a failure from a real 0.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  std::string text = GetWindowTextString(c);
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (is_signed && text[i] == '-') {
    negative = true;
    ++i;
  }
  std::size_t digits_start = i;
  long long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    // Checking after each digit also keeps the long long from overflowing: "99999999999" stops at
    // its tenth digit.
    if (value > 0xFFFFFFFFLL) return 0;
  }
  bool no_digits = i == digits_start;
  while (i < text.size() && text[i] == ' ') ++i;
  if (no_digits || i != text.size()) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(negative ? -value : value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Both ends of the range are included and missing ids are skipped. A check_id outside the range
// leaves the whole range unchecked.
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
  for (int id = first_id; id <= last_id; ++id) {
    if (HWND c = GetDlgItem(dialog, id)) {
      SendMessage(c, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return TRUE;
}

}  // namespace win
