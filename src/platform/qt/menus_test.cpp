// Menus: greying and ticks by command and by position, WM_INITMENUPOPUP with the popup's
// position, WM_COMMAND(id, 0) for a chosen item, and no keyboard shortcuts installed by Qt.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

const MenuTemplate kMenu{{
    {0, "&File", MF_POPUP, {{4001, "&New...", 0, {}}, {0, "", MF_SEPARATOR, {}},
                            {4008, "E&xit\tCtrl+Q", 0, {}}}},
    {0, "&Edit", MF_POPUP, {{4101, "&Undo Field\tCtrl+Z", 0, {}}, {4102, "Cu&t\tCtrl+X", 0, {}},
                            {4104, "&Paste\tCtrl+V", MF_GRAYED, {}}}},
    {0, "&Sort", MF_POPUP, {{4300, "&Record Order", MF_CHECKED, {}}, {4303, "&Last Name", 0, {}},
                            {0, "&More", MF_POPUP, {{4305, "&Company", 0, {}}}}}},
}};

const DialogTemplate kWithMenu{"Menu view", 0, 0, 150, 80, "Helv", 8,
                               WS_POPUP | WS_CAPTION | WS_VISIBLE,
                               {{"EDIT", 5008, "", 5, 5, 80, 12, WS_BORDER | WS_TABSTOP}},
                               &kMenu};

BOOL RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND || m == WM_INITMENUPOPUP) Log().push_back({h, m, wp, lp});
  return m == WM_INITDIALOG;
}

class MenuTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    view_ = CreateDialog(nullptr, &kWithMenu, nullptr, RecordingProc);
    ASSERT_NE(view_, nullptr);
    menu_ = GetMenu(view_);
    ASSERT_NE(menu_, nullptr);
    Log().clear();
  }
  QAction* ActionFor(const char* text) {
    for (QAction* a : WidgetOf(view_)->findChildren<QAction*>()) {
      if (a->text() == QString::fromUtf8(text)) return a;
    }
    return nullptr;
  }
  std::vector<Seen> MenuCommands() {
    std::vector<Seen> out;
    for (const Seen& s : CommandMessages()) {
      if (LOWORD(s.lParam) == 0) out.push_back(s);
    }
    return out;
  }
  HWND view_ = nullptr;
  HMENU menu_ = nullptr;
};

TEST_F(MenuTest, GreyingAndTicksReportThePreviousState) {
  struct Case {
    UINT item;
    UINT by;
    bool check;  // else enable
    UINT flags;
    UINT previous;
    UINT state_after;
  } cases[] = {
      {4102, MF_BYCOMMAND, false, MF_GRAYED, MF_ENABLED, MF_GRAYED},
      {4102, MF_BYCOMMAND, false, MF_ENABLED, MF_GRAYED, 0},
      {4104, MF_BYCOMMAND, false, MF_ENABLED, MF_GRAYED, 0},
      {4300, MF_BYCOMMAND, true, MF_UNCHECKED, MF_CHECKED, 0},
      {4303, MF_BYCOMMAND, true, MF_CHECKED, MF_UNCHECKED, MF_CHECKED},
      {4305, MF_BYCOMMAND, false, MF_GRAYED, MF_ENABLED, MF_GRAYED},  // in a nested popup
      {9999, MF_BYCOMMAND, false, MF_GRAYED, kMenuError, kMenuError},
  };
  for (const Case& c : cases) {
    UINT previous = c.check ? CheckMenuItem(menu_, c.item, c.by | c.flags)
                            : EnableMenuItem(menu_, c.item, c.by | c.flags);
    EXPECT_EQ(previous, c.previous) << c.item;
    UINT state = GetMenuState(menu_, c.item, c.by);
    EXPECT_EQ(state == kMenuError ? kMenuError : state & (MF_GRAYED | MF_CHECKED), c.state_after)
        << c.item;
  }
  HMENU edit = GetSubMenu(menu_, 1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetMenuItemCount(edit), 3);
  EXPECT_EQ(EnableMenuItem(edit, 2, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(menu_, 4104, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(edit, 7, MF_BYPOSITION | MF_GRAYED), kMenuError);
  // Qt shows the same state.
  EXPECT_FALSE(ActionFor("&Paste\tCtrl+V")->isEnabled());
  EXPECT_TRUE(ActionFor("&Last Name")->isChecked());
  EXPECT_FALSE(ActionFor("&Record Order")->isChecked());
}

TEST_F(MenuTest, EachLoadIsItsOwnCopy) {
  HMENU other = LoadMenu(nullptr, &kMenu);
  EnableMenuItem(other, 4101, MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu_, 4101, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(other, 4300, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED)
      << "a fresh copy starts with the resource's ticks";
  DestroyMenu(other);
}

TEST_F(MenuTest, ChoosingAnItemSendsItsIdWithLParamZero) {
  EXPECT_TRUE(ChooseMenuItem(view_, 4303));
  EXPECT_FALSE(ChooseMenuItem(view_, 4104)) << "a greyed item cannot be chosen";
  EXPECT_FALSE(ChooseMenuItem(view_, 1234));
  // Through Qt: triggering the action posts the command to the loop.
  ActionFor("&New...")->trigger();
  Pump();
  auto cmds = MenuCommands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].wParam, 4303u);
  EXPECT_EQ(cmds[1].wParam, 4001u);
  for (const Seen& s : cmds) EXPECT_EQ(s.lParam, 0);
}

TEST_F(MenuTest, OpeningAPopupSendsInitMenuPopupWithItsPosition) {
  EXPECT_TRUE(OpenMenuPopup(view_, 1));
  QMenu* sort = nullptr;
  for (QMenu* m : WidgetOf(view_)->findChildren<QMenu*>()) {
    if (m->title() == "&Sort") sort = m;
  }
  ASSERT_NE(sort, nullptr);
  emit sort->aboutToShow();
  auto opened = Only(WM_INITMENUPOPUP);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(reinterpret_cast<HMENU>(opened[0].wParam), GetSubMenu(menu_, 1));
  EXPECT_EQ(LOWORD(opened[0].lParam), 1);
  EXPECT_EQ(reinterpret_cast<HMENU>(opened[1].wParam), GetSubMenu(menu_, 2));
  EXPECT_EQ(LOWORD(opened[1].lParam), 2);
}

TEST_F(MenuTest, ShortcutTextIsTextOnly) {
  for (QAction* a : WidgetOf(view_)->findChildren<QAction*>()) {
    EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
  }
  char text[32];
  GetMenuString(menu_, 4008, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "E&xit\tCtrl+Q");
  HWND edit = GetDlgItem(view_, 5008);
  SetFocus(edit);
  QTest::keyClick(WidgetOf(edit), Qt::Key_Q, Qt::ControlModifier);
  Pump();
  EXPECT_TRUE(MenuCommands().empty()) << "Ctrl+Q is no accelerator";
  EXPECT_TRUE(SetMenuItemText(menu_, 4008, MF_BYCOMMAND, "Quit"));
  EXPECT_NE(ActionFor("Quit"), nullptr);
}

// The darkest grey level of a menu bar's title.
int DarkestIn(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions()) {
    if (a->text() == title) return DarkestLevel(bar, bar->actionGeometry(a));
  }
  return -1;
}

// A disabled window's menu bar looks as before and opens nothing; a title greyed by the program
// shows grey while the window is enabled.
TEST_F(MenuTest, TheMenuBarOfADisabledWindowKeepsItsLookAndOpensNothing) {
  auto* bar = WidgetOf(view_)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QImage normal = bar->grab().toImage();
  EnableWindow(view_, FALSE);
  EXPECT_TRUE(bar->grab().toImage() == normal);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
  Pump();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(Only(WM_INITMENUPOPUP).empty());
  EnableWindow(view_, TRUE);
  EXPECT_TRUE(bar->grab().toImage() == normal);

  EnableMenuItem(menu_, 1, MF_BYPOSITION | MF_GRAYED);
  EXPECT_LE(DarkestIn(bar, "&File"), 60);
  EXPECT_GE(DarkestIn(bar, "&Edit"), 100);
}

}  // namespace
}  // namespace win::testing
