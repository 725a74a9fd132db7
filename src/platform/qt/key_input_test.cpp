// Subclassed controls: keys reach the installed procedure first as WM_KEYDOWN and WM_CHAR; a
// key it swallows never reaches the widget, one it passes on (or changes) does.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

constexpr int kField = 5008, kMemo = 5207, kButton = 8115;

const DialogTemplate kView{
    "View", 0, 0, 200, 120, "Helv", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE,
    {{"EDIT", kField, "", 10, 10, 80, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
     {"EDIT", kMemo, "", 10, 30, 120, 50, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER},
     {"BUTTON", kButton, "New", 140, 10, 40, 14, BS_PUSHBUTTON}}};

HWND g_view = nullptr;
WNDPROC g_previous[3] = {};
bool g_ctrl_seen_down = false;

int Slot(HWND h) {
  int id = GetDlgCtrlID(h);
  return id == kField ? 0 : id == kMemo ? 1 : 2;
}

// Stands in front of each control like the program's shortcut procedure: PgDn and Ctrl+D
// become commands, Enter in the memo becomes a line feed, everything else passes.
LRESULT Shortcuts(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  WNDPROC previous = g_previous[Slot(h)];
  Log().push_back({h, m, wp, lp});
  bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
  if (m == WM_CHAR && wp == 13 && GetDlgCtrlID(h) == kMemo && !ctrl) {
    return CallWindowProc(previous, h, WM_CHAR, 10, MAKELONG(1, 28));
  }
  bool is_button = GetDlgCtrlID(h) == kButton;
  UINT command = 0;
  LPARAM source = 0;
  if (m == WM_KEYDOWN && wp == static_cast<WPARAM>(VK_NEXT)) {
    command = 8113;
    source = 1;
  } else if (!is_button && m == WM_CHAR && wp == 4) {
    command = 4106;
  } else if (!is_button && m == WM_CHAR && wp == 22) {
    command = 4104;
  } else if (is_button && m == WM_KEYDOWN && ctrl && wp == 'D') {
    command = 4106;
  }
  if (command) {
    g_ctrl_seen_down = g_ctrl_seen_down || ctrl;
    SendMessage(g_view, WM_COMMAND, command, source);
    return CallWindowProc(previous, h, WM_NULL, 0, 0);
  }
  return CallWindowProc(previous, h, m, wp, lp);
}

BOOL ViewProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) Log().push_back({h, m, wp, lp});
  return m == WM_INITDIALOG;
}

class SubclassTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_view = CreateDialog(nullptr, &kView, nullptr, ViewProc);
    ASSERT_NE(g_view, nullptr);
    for (int id : {kField, kMemo, kButton}) {
      HWND c = GetDlgItem(g_view, id);
      g_previous[Slot(c)] = reinterpret_cast<WNDPROC>(GetWindowLong(c, GWL_WNDPROC));
      LPARAM old = SetWindowLong(c, GWL_WNDPROC, reinterpret_cast<LPARAM>(&Shortcuts));
      ASSERT_EQ(old, reinterpret_cast<LPARAM>(g_previous[Slot(c)]));
    }
    g_ctrl_seen_down = false;
    Pump();
    Log().clear();
  }
  HWND Item(int id) { return GetDlgItem(g_view, id); }
  QWidget* W(int id) { return WidgetOf(Item(id)); }
  std::vector<std::pair<int, LPARAM>> ViewCommands() {
    std::vector<std::pair<int, LPARAM>> out;
    for (const Seen& s : CommandMessages()) {
      bool notification = CommandWindow(s.lParam) && CommandCode(s.lParam) == EN_CHANGE;
      if (s.hwnd == g_view && !notification) out.push_back({static_cast<int>(s.wParam), s.lParam});
    }
    return out;
  }
};

TEST_F(SubclassTest, SwallowsPageDownAndCtrlDButPassesLetters) {
  SetFocus(Item(kField));
  QTest::keyClicks(W(kField), "ab");
  QTest::keyClick(W(kField), Qt::Key_PageDown);
  QTest::keyClick(W(kField), Qt::Key_D, Qt::ControlModifier);
  QTest::keyClicks(W(kField), "c");
  EXPECT_EQ(GetWindowTextString(Item(kField)), "abc");
  std::vector<std::pair<int, LPARAM>> expected = {{8113, 1}, {4106, 0}};
  EXPECT_EQ(ViewCommands(), expected);
  EXPECT_TRUE(g_ctrl_seen_down) << "GetKeyState(VK_CONTROL) has its high bit while Ctrl is down";
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
  // Each letter came as WM_KEYDOWN (its virtual key) and then WM_CHAR (the character).
  std::vector<std::pair<UINT, WPARAM>> first_key;
  for (const Seen& s : Log()) {
    if (s.hwnd == Item(kField) && (s.message == WM_KEYDOWN || s.message == WM_CHAR)) {
      first_key.push_back({s.message, s.wParam});
    }
  }
  ASSERT_GE(first_key.size(), 2u);
  EXPECT_EQ(first_key[0], (std::pair<UINT, WPARAM>{WM_KEYDOWN, 'A'}));
  EXPECT_EQ(first_key[1], (std::pair<UINT, WPARAM>{WM_CHAR, 'a'}));
}

TEST_F(SubclassTest, CtrlLettersArriveAsControlCharacters) {
  struct Case {
    Qt::Key key;
    WPARAM character;
  } cases[] = {{Qt::Key_A, 1}, {Qt::Key_Q, 17}, {Qt::Key_Z, 26}, {Qt::Key_H, 8}};
  SetFocus(Item(kField));
  for (const Case& c : cases) {
    Log().clear();
    QTest::keyClick(W(kField), c.key, Qt::ControlModifier);
    auto chars = Only(WM_CHAR);
    ASSERT_EQ(chars.size(), 1u) << c.character;
    EXPECT_EQ(chars[0].wParam, c.character);
  }
}

TEST_F(SubclassTest, SwallowedPasteNeverReachesTheWidget) {
  QGuiApplication::clipboard()->setText("zzz");
  SetFocus(Item(kField));
  QTest::keyClick(W(kField), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(GetWindowTextString(Item(kField)), "");
  EXPECT_EQ(ViewCommands(), (std::vector<std::pair<int, LPARAM>>{{4104, 0}}));
}

TEST_F(SubclassTest, MemoEnterBecomesALineBreakAndPageDownDoesNotScroll) {
  SetFocus(Item(kMemo));
  QTest::keyClicks(W(kMemo), "x");
  QTest::keyClick(W(kMemo), Qt::Key_Return);
  QTest::keyClicks(W(kMemo), "y");
  QTest::keyClick(W(kMemo), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClicks(W(kMemo), "z");
  QTest::keyClick(W(kMemo), Qt::Key_PageDown);
  EXPECT_EQ(GetWindowTextString(Item(kMemo)), "x\r\ny\r\nz");
  EXPECT_EQ(ViewCommands(), (std::vector<std::pair<int, LPARAM>>{{8113, 1}}))
      << "Enter in the memo is no dialog command";
}

TEST_F(SubclassTest, ButtonKeysUseKeyDown) {
  SetFocus(Item(kButton));
  QTest::keyClick(W(kButton), Qt::Key_D, Qt::ControlModifier);
  QTest::keyClick(W(kButton), Qt::Key_PageDown);
  std::vector<std::pair<int, LPARAM>> expected = {{4106, 0}, {8113, 1}};
  EXPECT_EQ(ViewCommands(), expected);
}

TEST_F(SubclassTest, MessagesSentByTheProgramReachTheControlToo) {
  SetFocus(Item(kField));
  SendMessage(Item(kField), WM_CHAR, 'q', 0);
  SendMessage(Item(kField), WM_CHAR, 4, 0);  // swallowed by the subclass
  EXPECT_EQ(GetWindowTextString(Item(kField)), "q");
  SendMessage(Item(kField), WM_KEYDOWN, VK_HOME, 0);
  SendMessage(Item(kField), WM_CHAR, 'p', 0);
  EXPECT_EQ(GetWindowTextString(Item(kField)), "pq");
}

}  // namespace
}  // namespace win::testing
