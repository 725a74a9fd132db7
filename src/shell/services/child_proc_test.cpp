// The subclassed controls' key handling, driven by real key events on a dialog's controls: which
// command each key sends (and as a menu or a control command), what the control itself still
// gets, and the controls the table does not know.
#include "shell/services/child_proc.h"

#include <QTest>

#include "platform/qt/test_support.h"
#include "resources/command_ids.h"
#include "shell/services/shell_services.h"

namespace rostelle {
namespace {

struct Sent {
  int id;
  win::LPARAM lParam;
};
std::vector<Sent> sent;

win::BOOL RecordingProc(win::HWND, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (message == win::WM_COMMAND) {
    win::UINT code = win::CommandCode(lParam);
    // Key commands come with lParam 0 or 1; the controls' own notifications are left out.
    if (code == 0 && (lParam == 0 || lParam == 1)) {
      sent.push_back({win::LOWORD(wParam), lParam});
    }
  }
  return 0;
}

const win::DialogTemplate& Template() {
  static const win::DialogTemplate t = [] {
    win::DialogTemplate d;
    d.caption = "Keys";
    d.cx = 300;
    d.cy = 120;
    d.style = win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE;
    d.items = {
        {"EDIT", ids::kLast, "", 4, 4, 80, 12, win::WS_BORDER | win::ES_AUTOHSCROLL},
        {"EDIT", ids::kMemo, "", 4, 20, 120, 40,
         win::WS_BORDER | win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL},
        {"BUTTON", ids::kNewButton, "New", 130, 4, 40, 14, win::BS_PUSHBUTTON},
        {"BUTTON", ids::kList1, "List 1", 130, 22, 50, 12, win::BS_AUTOCHECKBOX},
        {"BUTTON", ids::kFindNextButton, "Find Next", 180, 4, 50, 14, win::BS_PUSHBUTTON},
        {"BUTTON", ids::kSaveButton, "Save", 240, 4, 40, 14, win::BS_PUSHBUTTON},
    };
    return d;
  }();
  return t;
}

class ChildProcTest : public win::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    sent.clear();
    MAKEPROCCW(nullptr);
    INITINFOCW();
    dialog_ = win::CreateDialog(nullptr, &Template(), nullptr, &RecordingProc);
    ASSERT_NE(dialog_, nullptr);
    for (int id : {ids::kLast, ids::kMemo, ids::kNewButton, ids::kList1, ids::kFindNextButton}) {
      SUBCLSCW(nullptr, win::GetDlgItem(dialog_, id), dialog_);
    }
    win::testing::Pump();
    sent.clear();
  }
  void TearDown() override {
    win::DestroyWindow(dialog_);
    FREEPROCCW();
    PlatformTest::TearDown();
  }
  void Press(int id, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    win::HWND control = win::GetDlgItem(dialog_, id);
    win::SetFocus(control);
    QTest::keyClick(win::testing::WidgetOf(control), key, modifiers);
    win::testing::Pump();
  }
  std::string Text(int id) { return win::GetWindowTextString(win::GetDlgItem(dialog_, id)); }
  win::HWND dialog_ = nullptr;
};

TEST_F(ChildProcTest, KeysBecomeCommands) {
  constexpr int kNone = 0;
  constexpr win::LPARAM kMenu = 0, kControl = 1;
  struct Case {
    const char* what;
    int control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;
    win::LPARAM source;
  } cases[] = {
      {"PgDn in the memo", ids::kMemo, Qt::Key_PageDown, Qt::NoModifier, ids::kNextRecord,
       kControl},
      {"PgUp in an edit", ids::kLast, Qt::Key_PageUp, Qt::NoModifier, ids::kPreviousRecord,
       kControl},
      {"Shift+PgDn in an edit", ids::kLast, Qt::Key_PageDown, Qt::ShiftModifier, ids::kNextRecord,
       kControl},
      {"F1 in an edit", ids::kLast, Qt::Key_F1, Qt::NoModifier, ids::kHelpKey, kControl},
      {"F1 on a button", ids::kNewButton, Qt::Key_F1, Qt::NoModifier, ids::kHelpKey, kControl},
      {"Ctrl+Home in an edit", ids::kLast, Qt::Key_Home, Qt::ControlModifier, ids::kFirstRecord,
       kControl},
      {"Ctrl+PgUp in the memo", ids::kMemo, Qt::Key_PageUp, Qt::ControlModifier, ids::kFirstRecord,
       kControl},
      {"Ctrl+End on a check box", ids::kList1, Qt::Key_End, Qt::ControlModifier, ids::kLastRecord,
       kControl},
      {"Ctrl+PgDn in an edit", ids::kLast, Qt::Key_PageDown, Qt::ControlModifier, ids::kLastRecord,
       kControl},
      {"Ctrl+comma in an edit", ids::kLast, Qt::Key_Comma, Qt::ControlModifier,
       ids::kPreviousRecord, kControl},
      {"Ctrl+period on a button", ids::kNewButton, Qt::Key_Period, Qt::ControlModifier,
       ids::kNextRecord, kControl},
      {"Ctrl+D on the New button", ids::kNewButton, Qt::Key_D, Qt::ControlModifier,
       ids::kDeleteRecord, kMenu},
      {"Ctrl+D in an edit", ids::kLast, Qt::Key_D, Qt::ControlModifier, ids::kDeleteRecord, kMenu},
      {"Ctrl+Q on a check box", ids::kList1, Qt::Key_Q, Qt::ControlModifier, ids::kExit, kMenu},
      {"Ctrl+T on Find Next", ids::kFindNextButton, Qt::Key_T, Qt::ControlModifier, ids::kTableView,
       kMenu},
      {"Ctrl+Z in the memo", ids::kMemo, Qt::Key_Z, Qt::ControlModifier, ids::kUndoField, kMenu},
      {"Ctrl+A in an edit", ids::kLast, Qt::Key_A, Qt::ControlModifier, ids::kOpenAddressBook,
       kMenu},
      {"Ctrl+Y in an edit", ids::kLast, Qt::Key_Y, Qt::ControlModifier, ids::kCopyToNewRecord,
       kMenu},
      {"Ctrl+H in an edit passes", ids::kLast, Qt::Key_H, Qt::ControlModifier, kNone, kMenu},
      {"Ctrl+W in an edit passes", ids::kLast, Qt::Key_W, Qt::ControlModifier, kNone, kMenu},
      {"Ctrl+H on a button is withheld", ids::kNewButton, Qt::Key_H, Qt::ControlModifier, kNone,
       kMenu},
      {"Ctrl+digit on a button", ids::kNewButton, Qt::Key_5, Qt::ControlModifier, kNone, kMenu},
      {"Home in an edit", ids::kLast, Qt::Key_Home, Qt::NoModifier, kNone, kMenu},
      {"PgDn on the Save button (not subclassed)", ids::kSaveButton, Qt::Key_PageDown,
       Qt::NoModifier, kNone, kMenu},
  };
  for (const Case& c : cases) {
    sent.clear();
    Press(c.control, c.key, c.modifiers);
    if (c.command == kNone) {
      EXPECT_TRUE(sent.empty()) << c.what << ": sent " << (sent.empty() ? 0 : sent[0].id);
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_EQ(sent[0].id, c.command) << c.what;
    EXPECT_EQ(sent[0].lParam, c.source) << c.what;
  }
}

TEST_F(ChildProcTest, SwallowedKeysNeverReachTheControl) {
  win::SetDlgItemText(dialog_, ids::kMemo, "first line");
  Press(ids::kMemo, Qt::Key_PageDown);
  Press(ids::kMemo, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Text(ids::kMemo), "first line");
}

TEST_F(ChildProcTest, EnterInTheMemoStartsANewLine) {
  win::SetDlgItemText(dialog_, ids::kMemo, "");
  Press(ids::kMemo, Qt::Key_A);
  Press(ids::kMemo, Qt::Key_Return);
  Press(ids::kMemo, Qt::Key_B);
  Press(ids::kMemo, Qt::Key_Return, Qt::ControlModifier);
  Press(ids::kMemo, Qt::Key_C);
  std::string text = Text(ids::kMemo);
  std::erase(text, '\r');
  EXPECT_EQ(text, "a\nb\nc");
  EXPECT_TRUE(sent.empty()) << "Enter in the memo sends no command, not even IDOK";
}

TEST_F(ChildProcTest, PassedKeysStillEditTheControl) {
  win::SetDlgItemText(dialog_, ids::kLast, "");
  Press(ids::kLast, Qt::Key_S);
  Press(ids::kLast, Qt::Key_M, Qt::ShiftModifier);
  Press(ids::kLast, Qt::Key_Backspace);
  Press(ids::kLast, Qt::Key_I);
  EXPECT_EQ(Text(ids::kLast), "si");
  EXPECT_TRUE(sent.empty());
}

TEST_F(ChildProcTest, UnknownWindowIsNotProcessed) {
  win::HWND save = win::GetDlgItem(dialog_, ids::kSaveButton);
  EXPECT_EQ(CHILDWINDOWPROC(save, win::WM_KEYDOWN, win::VK_F1, 0), 0);
  EXPECT_TRUE(sent.empty());
}

TEST_F(ChildProcTest, TableHoldsFortyControls) {
  INITINFOCW();
  EXPECT_EQ(SubclassedCount(), 0);
  std::vector<win::HWND> edits;
  for (int i = 0; i < kSubclassSlots + 1; ++i) {
    edits.push_back(win::CreateWindow("EDIT", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 10, 10,
                                      dialog_, win::ControlId(6000 + i), nullptr, nullptr));
    SUBCLSCW(nullptr, edits.back(), dialog_);
  }
  EXPECT_EQ(SubclassedCount(), kSubclassSlots);
  sent.clear();
  win::SetFocus(edits[kSubclassSlots - 1]);
  QTest::keyClick(win::testing::WidgetOf(edits[kSubclassSlots - 1]), Qt::Key_F1);
  EXPECT_EQ(sent.size(), 1u) << "the fortieth control is served";
  sent.clear();
  win::SetFocus(edits[kSubclassSlots]);
  QTest::keyClick(win::testing::WidgetOf(edits[kSubclassSlots]), Qt::Key_F1);
  EXPECT_TRUE(sent.empty()) << "the forty-first keeps its own procedure";
}

}  // namespace
}  // namespace rostelle
