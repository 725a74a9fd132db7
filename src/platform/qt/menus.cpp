// Menus: a model of items (id, text, MF_* state, popups) behind each HMENU, shown through a
// QMenuBar on the window that carries it. Qt only displays the menus: text after a tab is
// shown as text, no QAction gets a shortcut, and choosing an item posts WM_COMMAND(id, 0).
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <map>
#include <memory>

#include "platform/qt/host_widgets.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

struct MenuItem {
  UINT id = 0;
  std::string text;
  UINT flags = 0;
  HMENU popup = nullptr;
  QPointer<QAction> action;
};

struct Menu {
  std::vector<MenuItem> items;
  HWND window = nullptr;  // the window whose bar shows it (the bar only)
};

std::map<HMENU, std::unique_ptr<Menu>>& menus() {
  static std::map<HMENU, std::unique_ptr<Menu>> m;
  return m;
}

Menu* AsMenu(HMENU h) {
  auto it = menus().find(h);
  return it == menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
  auto m = std::make_unique<Menu>();
  HMENU h = reinterpret_cast<HMENU>(m.get());
  menus()[h] = std::move(m);
  return h;
}

HMENU LoadItems(const std::vector<MenuItemTemplate>& items) {
  HMENU h = NewMenu();
  for (const MenuItemTemplate& t : items) {
    MenuItem item{t.id, t.text ? t.text : "", t.flags, nullptr, nullptr};
    if ((t.flags & MF_POPUP) || !t.items.empty()) {
      item.flags |= MF_POPUP;
      item.popup = LoadItems(t.items);
    }
    AsMenu(h)->items.push_back(std::move(item));
  }
  return h;
}

// The item `key` names: by position in `h`, or by command anywhere below `h`.
MenuItem* Locate(HMENU h, UINT key, UINT flags) {
  Menu* m = AsMenu(h);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) return key < m->items.size() ? &m->items[key] : nullptr;
  for (MenuItem& item : m->items) {
    if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == key) return &item;
    if (item.popup) {
      if (MenuItem* found = Locate(item.popup, key, flags)) return found;
    }
  }
  return nullptr;
}

void Sync(MenuItem& item) {
  if (!item.action) return;
  item.action->setText(QString::fromUtf8(item.text));
  item.action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
  item.action->setCheckable(item.flags & MF_CHECKED);
  item.action->setChecked(item.flags & MF_CHECKED);
}

void SyncAll(HMENU h) {
  if (Menu* m = AsMenu(h)) {
    for (MenuItem& item : m->items) {
      Sync(item);
      if (item.popup) SyncAll(item.popup);
    }
  }
}

void FillPopup(QMenu* qmenu, HMENU h, HWND window) {
  Menu* m = AsMenu(h);
  if (!m) return;
  for (MenuItem& item : m->items) {
    if (item.flags & MF_SEPARATOR) {
      qmenu->addSeparator();
      continue;
    }
    if (item.popup) {
      QMenu* sub = qmenu->addMenu(QString::fromUtf8(item.text));
      item.action = sub->menuAction();
      FillPopup(sub, item.popup, window);
    } else {
      item.action = qmenu->addAction(QString::fromUtf8(item.text));
      UINT id = item.id;
      QObject::connect(item.action, &QAction::triggered, qmenu,
                       [window, id] { PostMessage(window, WM_COMMAND, id, 0); });
    }
    Sync(item);
  }
}

// Esc on a popup of the bar closes it and hands the keys back to the control that had them.
// Left alone, Qt keeps the bar in its keyboard mode (highlighted, taking every key) until a
// second Esc, and the window seems deaf.
class PopupEscape : public QObject {
 public:
  explicit PopupEscape(QMenuBar* bar) : QObject(bar), bar_(bar) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
      return false;
    }
    // After the popup has handled its Esc: the bar is in keyboard mode only when this was the
    // last popup open (Esc in a submenu goes back to its parent menu).
    QMetaObject::invokeMethod(
        bar_,
        [bar = bar_] {
          if (!bar || QApplication::activePopupWidget() || !bar->hasFocus()) return;
          QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QCoreApplication::sendEvent(bar, &leave);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QPointer<QMenuBar> bar_;
};

QMenuBar* BuildBar(HMENU bar_menu, HWND window) {
  auto* bar = new QMenuBar;
  auto* escape = new PopupEscape(bar);
  Menu* m = AsMenu(bar_menu);
  for (std::size_t pos = 0; pos < m->items.size(); ++pos) {
    MenuItem& item = m->items[pos];
    if (!item.popup) {
      item.action = bar->addAction(QString::fromUtf8(item.text));
      UINT id = item.id;
      QObject::connect(item.action, &QAction::triggered, bar,
                       [window, id] { PostMessage(window, WM_COMMAND, id, 0); });
      Sync(item);
      continue;
    }
    QMenu* qmenu = bar->addMenu(QString::fromUtf8(item.text));
    qmenu->installEventFilter(escape);
    item.action = qmenu->menuAction();
    FillPopup(qmenu, item.popup, window);
    HMENU popup = item.popup;
    WORD position = static_cast<WORD>(pos);
    QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [window, popup, position] {
      SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELONG(position, 0));
      SyncAll(popup);
    });
    Sync(item);
  }
  return bar;
}

UINT StateBits(const MenuItem& item) {
  return item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

void DetachFromWindow(Menu* m) {
  Window* w = Find(m->window);
  if (w && w->menu) {
    if (auto* frame = dynamic_cast<FrameWidget*>(w->frame.data())) frame->SetMenuBar(nullptr);
    w->menu = nullptr;
  }
  m->window = nullptr;
}

}  // namespace
}  // namespace win::backend

namespace win {
using namespace backend;

HMENU LoadMenu(HINSTANCE, const MenuTemplate* t) {
  if (!t) return nullptr;
  std::vector<MenuItemTemplate> popups = t->popups;
  for (MenuItemTemplate& p : popups) p.flags |= MF_POPUP;
  return LoadItems(popups);
}

BOOL DestroyMenu(HMENU h) {
  Menu* m = AsMenu(h);
  if (!m) return FALSE;
  if (m->window) DetachFromWindow(m);
  std::vector<HMENU> popups;
  for (MenuItem& item : m->items) {
    if (item.popup) popups.push_back(item.popup);
  }
  menus().erase(h);
  for (HMENU p : popups) DestroyMenu(p);
  return TRUE;
}

BOOL SetMenu(HWND window, HMENU h) {
  Window* w = Find(window);
  auto* frame = w ? dynamic_cast<FrameWidget*>(w->frame.data()) : nullptr;
  if (!frame) return FALSE;
  if (Menu* old = AsMenu(w->menu)) old->window = nullptr;
  w->menu = nullptr;
  Menu* m = AsMenu(h);
  if (!m) {
    frame->SetMenuBar(nullptr);
    return h ? FALSE : TRUE;
  }
  if (m->window && m->window != window) DetachFromWindow(m);
  m->window = window;
  w->menu = h;
  frame->SetMenuBar(BuildBar(h, window));
  return TRUE;
}

HMENU GetMenu(HWND window) {
  Window* w = Find(window);
  return w ? w->menu : nullptr;
}

HMENU GetSubMenu(HMENU h, int position) {
  Menu* m = AsMenu(h);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[position].popup;
}

int GetMenuItemCount(HMENU h) {
  Menu* m = AsMenu(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  MenuItem* i = Locate(h, item, flags);
  return i ? StateBits(*i) : kMenuError;
}

UINT EnableMenuItem(HMENU h, UINT item, UINT flags) {
  MenuItem* i = Locate(h, item, flags);
  if (!i) return kMenuError;
  UINT previous = i->flags & (MF_GRAYED | MF_DISABLED);
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  Sync(*i);
  return previous;
}

UINT CheckMenuItem(HMENU h, UINT item, UINT flags) {
  MenuItem* i = Locate(h, item, flags);
  if (!i) return kMenuError;
  UINT previous = i->flags & MF_CHECKED;
  i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  Sync(*i);
  return previous;
}

BOOL ModifyMenu(HMENU h, UINT item, UINT flags, UINT new_id, const char* text) {
  MenuItem* i = Locate(h, item, flags);
  if (!i) return FALSE;
  i->id = new_id;
  if (text) i->text = text;
  i->flags = (flags & ~MF_BYPOSITION) | (i->popup ? MF_POPUP : 0);
  Sync(*i);
  return TRUE;
}

BOOL SetMenuItemText(HMENU h, UINT item, UINT flags, const char* text) {
  MenuItem* i = Locate(h, item, flags);
  if (!i || !text) return FALSE;
  i->text = text;
  Sync(*i);
  return TRUE;
}

int GetMenuString(HMENU h, UINT item, char* buffer, int size, UINT flags) {
  MenuItem* i = Locate(h, item, flags);
  if (!i || !buffer || size <= 0) return 0;
  std::size_t n = std::min(i->text.size(), static_cast<std::size_t>(size - 1));
  i->text.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL DrawMenuBar(HWND window) {
  Window* w = Find(window);
  if (!w || !w->menu) return FALSE;
  SyncAll(w->menu);
  return TRUE;
}

BOOL ChooseMenuItem(HWND window, UINT id) {
  Window* w = Find(window);
  if (!w || !w->menu) return FALSE;
  MenuItem* i = Locate(w->menu, id, MF_BYCOMMAND);
  if (!i || (i->flags & (MF_GRAYED | MF_DISABLED))) return FALSE;
  SendMessage(window, WM_COMMAND, id, 0);
  return TRUE;
}

BOOL OpenMenuPopup(HWND window, int position) {
  Window* w = Find(window);
  HMENU popup = w ? GetSubMenu(w->menu, position) : nullptr;
  if (!popup) return FALSE;
  SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
              MAKELONG(static_cast<WORD>(position), 0));
  SyncAll(popup);
  return TRUE;
}

}  // namespace win
