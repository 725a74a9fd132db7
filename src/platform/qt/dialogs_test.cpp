// Dialogs from templates: each control kind with its messages and notifications, the dialog
// manager's Enter and Esc, the edit limit, and a modal dialog inside a modeless one.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <map>

#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

// The ids must differ from one another and from IDOK and IDCANCEL, because GetDlgItem returns the
// first match.
constexpr int kName = 101, kMemo = 102, kAuto = 103, kManual = 104, kRadio1 = 105,
              kRadio2 = 106, kGroup = 107, kLabel = 108, kList = 109, kCombo = 110,
              kWantReturn = 111;

// Positions and sizes are in dialog units. Several tests rely on details here: kName comes first
// and is a tab stop, kMemo lacks ES_WANTRETURN while kWantReturn has it, and kManual is a plain
// BS_CHECKBOX beside the automatic kAuto.
const DialogTemplate kAllControls{
    "All controls", 10, 10, 220, 160, "Helv", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    {
        {"EDIT", kName, "", 10, 10, 80, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
        {"EDIT", kMemo, "", 10, 30, 80, 40, ES_MULTILINE | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
        {"BUTTON", IDOK, "OK", 160, 10, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", IDCANCEL, "Cancel", 160, 30, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
        {"BUTTON", kAuto, "Auto", 100, 10, 50, 10, BS_AUTOCHECKBOX},
        {"BUTTON", kManual, "Manual", 100, 22, 50, 10, BS_CHECKBOX},
        {"BUTTON", kGroup, "Group", 98, 34, 56, 36, BS_GROUPBOX},
        {"BUTTON", kRadio1, "One", 100, 44, 50, 10, BS_AUTORADIOBUTTON | WS_GROUP},
        {"BUTTON", kRadio2, "Two", 100, 56, 50, 10, BS_AUTORADIOBUTTON},
        {"STATIC", kLabel, "&Label", 10, 75, 40, 8, SS_LEFT},
        {"LISTBOX", kList, "", 10, 85, 90, 50, LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL},
        {"COMBOBOX", kCombo, "", 110, 85, 90, 60, CBS_DROPDOWNLIST},
        {"EDIT", kWantReturn, "", 110, 110, 90, 30, ES_MULTILINE | ES_WANTRETURN},
    }};

// Has no button at all, so Enter finds no default to press. It also serves as a second dialog to
// move the focus to.
const DialogTemplate kNoDefault{"No default", 0, 0, 100, 40, "Helv", 8,
                                WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                {{"EDIT", kName, "", 5, 5, 80, 12, WS_BORDER | WS_TABSTOP}}};

// Records everything and handles nothing, as the record view does with IDOK and IDCANCEL.
BOOL RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Log().push_back({h, m, wp, lp});
  // TRUE lets MakeDialog focus the control it proposed. FALSE for the rest sends messages on to
  // DialogWindowProc's defaults, which the close box test depends on.
  return m == WM_INITDIALOG ? TRUE : FALSE;
}

// Gives each test a fresh kAllControls dialog and an empty log.
class DialogTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dialog_ = CreateDialog(nullptr, &kAllControls, nullptr, RecordingProc);
    ASSERT_NE(dialog_, nullptr);
    // Pending messages are delivered before the log is cleared, so that what creation caused is
    // not counted in a test.
    Pump();
    Log().clear();
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }
  QWidget* W(int id) { return WidgetOf(Item(id)); }
  // Sends real key events to the control's widget, so that typing takes the user's path and not
  // that of SetWindowText. It adds to the text already there.
  void Type(int id, const char* text) {
    SetFocus(Item(id));
    QTest::keyClicks(W(id), text);
  }
  HWND dialog_ = nullptr;
};

// Makes a second dialog of its own because SetUp has cleared the first one's WM_INITDIALOG from
// the log. The template's WS_VISIBLE is held back by MakeDialog, so the visibility check covers
// the later ShowWindow in CreateDialogParam.
TEST_F(DialogTest, InitDialogComesOnceWithTheFirstTabStop) {
  Log().clear();
  HWND d = CreateDialog(nullptr, &kAllControls, nullptr, RecordingProc);
  auto inits = Only(WM_INITDIALOG);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(inits[0].wParam), GetDlgItem(d, kName));
  EXPECT_TRUE(IsWindowVisible(d));
}

TEST_F(DialogTest, ItemsKeepTheirIdsAndDialogUnitGeometry) {
  POINT units = DialogBaseUnits("Helv", 8);
  RECT client;
  ASSERT_TRUE(GetClientRect(dialog_, &client));
  // The expected values multiply before dividing, as MakeDialog does; another order could round
  // differently.
  EXPECT_EQ(client.right, 220 * units.x / 4);
  EXPECT_EQ(client.bottom, 160 * units.y / 8);
  for (int id : {kName, kMemo, IDOK, IDCANCEL, kAuto, kManual, kGroup, kRadio1, kRadio2, kLabel,
                 kList, kCombo}) {
    HWND item = Item(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(GetDlgCtrlID(item), id) << id;
    EXPECT_EQ(GetParent(item), dialog_) << id;
  }
  EXPECT_EQ(GetDlgItem(dialog_, 999), nullptr);
  RECT r;
  // The size check uses an edit control, since MakeDialog gives a combo box its closed height and
  // not the template's.
  GetWindowRect(Item(kName), &r);
  EXPECT_EQ(r.right - r.left, 80 * units.x / 4);
  EXPECT_EQ(r.bottom - r.top, 12 * units.y / 8);
}

TEST_F(DialogTest, TextRoundTripsThroughEveryKind) {
  struct Case {
    int id;
    const char* set;
    const char* expected;
  } cases[] = {
      {kName, "Smith", "Smith"},
      {kName, "Zoë Ærø", "Zoë Ærø"},
      {kMemo, "one\r\ntwo", "one\r\ntwo"},
      {kMemo, "a\nb", "a\r\nb"},
      {IDOK, "Fine", "Fine"},
      {kLabel, "Caption", "Caption"},
      {kGroup, "Box", "Box"},
  };
  // The cases run in order on one dialog, so kName is left holding "Zoë Ærø" for the short buffer
  // below. Lengths are in bytes of UTF-8: that name has 7 characters but 10 bytes. A bare \n in a
  // memo comes back as \r\n.
  for (const Case& c : cases) {
    ASSERT_TRUE(SetDlgItemText(dialog_, c.id, c.set)) << c.id;
    char buffer[64];
    int n = GetDlgItemText(dialog_, c.id, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.expected) << c.id;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.id;
    EXPECT_EQ(GetWindowTextLength(Item(c.id)), n) << c.id;
  }
  // Three bytes fit beside the terminator. "Zo" takes two and "ë" needs two more, so the copy
  // stops before it.
  char small[4];
  GetDlgItemText(dialog_, kName, small, sizeof small);
  EXPECT_STREQ(small, "Zo") << "cut to the buffer without splitting a character";
}

// Covers spaces around the number, the sign with and without is_signed, empty text, trailing
// letters, and a value beyond 32 bits.
TEST_F(DialogTest, DlgItemIntParsesLikeTheDialogManager) {
  struct Case {
    const char* text;
    BOOL is_signed;
    UINT value;
    BOOL ok;
  } cases[] = {{"42", FALSE, 42, TRUE},   {"  7 ", FALSE, 7, TRUE}, {"-3", TRUE, UINT(-3), TRUE},
               {"-3", FALSE, 0, FALSE},   {"", FALSE, 0, FALSE},    {"12x", FALSE, 0, FALSE},
               {"99999999999", FALSE, 0, FALSE}};
  for (const Case& c : cases) {
    SetDlgItemText(dialog_, kName, c.text);
    // 2 is neither TRUE nor FALSE, so the check below also proves that GetDlgItemInt wrote the
    // flag.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dialog_, kName, &ok, c.is_signed), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(dialog_, kName, 1234, FALSE);
  EXPECT_EQ(GetWindowTextString(Item(kName)), "1234");
}

TEST_F(DialogTest, EditSelectionUndoAndClipboard) {
  SetDlgItemText(dialog_, kName, "Hello World");
  // The selection travels in lParam, with the start in the low word and the end in the high word;
  // EM_GETSEL returns the pair packed the same way.
  SendMessage(Item(kName), EM_SETSEL, 0, MAKELONG(6, 11));
  LRESULT sel = SendMessage(Item(kName), EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(sel), 6);
  EXPECT_EQ(HIWORD(sel), 11);
  SendMessage(Item(kName), EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  EXPECT_EQ(HIWORD(SendMessage(Item(kName), EM_GETSEL, 0, 0)), 11) << "0xFFFF means the end";
  // From here the steps build on one another. The cut takes "Hello" to the clipboard, undo
  // restores the text but leaves the clipboard alone, and the paste at position 11, the end,
  // therefore adds "Hello" again.
  SendMessage(Item(kName), EM_SETSEL, 0, MAKELONG(0, 5));
  SendMessage(Item(kName), WM_CUT, 0, 0);
  EXPECT_EQ(GetWindowTextString(Item(kName)), " World");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(SendMessage(Item(kName), EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessage(Item(kName), EM_UNDO, 0, 0));
  EXPECT_EQ(GetWindowTextString(Item(kName)), "Hello World");
  SendMessage(Item(kName), EM_SETSEL, 0, MAKELONG(11, 11));
  SendMessage(Item(kName), WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(Item(kName)), "Hello WorldHello");
  SendMessage(Item(kName), EM_SETSEL, 0, MAKELONG(0, 6));
  SendMessage(Item(kName), WM_CLEAR, 0, 0);
  EXPECT_EQ(GetWindowTextString(Item(kName)), "WorldHello");
  // Multi-line positions count a line break as two characters.
  SetDlgItemText(dialog_, kMemo, "ab\r\ncd");
  // In "ab\r\ncd" the break fills positions 2 and 3, so 4 to 6 selects "cd" and clearing it leaves
  // the break in place.
  SendMessage(Item(kMemo), EM_SETSEL, 0, MAKELONG(4, 6));
  LRESULT memo_sel = SendMessage(Item(kMemo), EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(memo_sel), 4);
  EXPECT_EQ(HIWORD(memo_sel), 6);
  SendMessage(Item(kMemo), WM_CLEAR, 0, 0);
  EXPECT_EQ(GetWindowTextString(Item(kMemo)), "ab\r\n");
}

// Each refused key sends one EN_MAXTEXT and each accepted key one EN_CHANGE. With a limit of 5,
// "abcdefg" gives two of the first and five of the second.
TEST_F(DialogTest, TypingPastTheLimitSendsMaxText) {
  struct Case {
    int id;
    int limit;
    const char* typed;
    const char* kept;
    size_t maxtext;
  } cases[] = {{kName, 5, "abc", "abc", 0},
               {kName, 5, "abcdefg", "abcde", 2},
               {kName, 1, "xy", "x", 1},
               {kMemo, 4, "abcdef", "abcd", 2}};
  for (const Case& c : cases) {
    SetDlgItemText(dialog_, c.id, "");
    SendMessage(Item(c.id), EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    // Cleared after the text and limit are set, so that just the typing is counted.
    Log().clear();
    Type(c.id, c.typed);
    EXPECT_EQ(GetWindowTextString(Item(c.id)), c.kept) << c.typed;
    size_t maxtext = 0, changes = 0;
    for (auto [id, code] : Commands()) {
      if (id == c.id && code == EN_MAXTEXT) ++maxtext;
      if (id == c.id && code == EN_CHANGE) ++changes;
    }
    EXPECT_EQ(maxtext, c.maxtext) << c.typed;
    EXPECT_EQ(changes, std::strlen(c.kept)) << c.typed;
  }
  // A paste is cut to the room left, and says so.
  SetDlgItemText(dialog_, kName, "ab");
  // "ab" under a limit of 4 leaves room for two of the five pasted characters, hence "ab12". The
  // notice of the cut must come before any other command.
  SendMessage(Item(kName), EM_LIMITTEXT, 4, 0);
  QGuiApplication::clipboard()->setText("12345");
  SendMessage(Item(kName), EM_SETSEL, 0, MAKELONG(2, 2));
  Log().clear();
  SendMessage(Item(kName), WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(Item(kName)), "ab12");
  EXPECT_EQ(Commands().front(), (std::pair<int, UINT>{kName, EN_MAXTEXT}));
}

TEST_F(DialogTest, FocusChangesNotifyKillThenSet) {
  SetFocus(Item(kName));
  Pump();
  // The focus starts on a known control and its own notifications are dropped, so the log holds
  // the one move from kName to kMemo.
  Log().clear();
  SetFocus(Item(kMemo));
  Pump();
  std::vector<std::pair<int, UINT>> expected = {{kName, EN_KILLFOCUS}, {kMemo, EN_SETFOCUS}};
  // The focus notifications are the very subject here, so they are asked for with kKeep.
  EXPECT_EQ(Commands(Focus::kKeep), expected);
  EXPECT_EQ(GetFocus(), Item(kMemo));
}

// The dialog's own surface takes no keys: focusing the dialog focuses a control of it.
TEST_F(DialogTest, FocusOnTheDialogGoesToItsLastControlElseTheFirst) {
  HWND other = CreateDialog(nullptr, &kNoDefault, nullptr, RecordingProc);
  SetFocus(other);
  Pump();
  HWND fresh = CreateDialog(nullptr, &kAllControls, nullptr, RecordingProc);
  Pump();
  SetFocus(other);
  SetFocus(fresh);
  Pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(fresh, kName)) << "the first tab stop";

  // kMemo is chosen because it is not the first tab stop; a dialog that merely went back to its
  // first control would fail below.
  SetFocus(Item(kMemo));
  Pump();
  SetFocus(other);
  Pump();
  SetFocus(dialog_);
  Pump();
  EXPECT_EQ(GetFocus(), Item(kMemo)) << "the control that had it last";
  DestroyWindow(fresh);
  DestroyWindow(other);
}

TEST_F(DialogTest, ButtonsNotifyAndKeepTheirStyleRules) {
  // BS_AUTOCHECKBOX changes its own mark when clicked, whereas BS_CHECKBOX just reports the click
  // and waits for the program to set the mark.
  QTest::mouseClick(W(kAuto), Qt::LeftButton);
  QTest::mouseClick(W(kManual), Qt::LeftButton);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kAuto), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kManual), BST_UNCHECKED) << "the program decides";
  CheckDlgButton(dialog_, kManual, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kManual), BST_CHECKED);
  QTest::mouseClick(W(kRadio1), Qt::LeftButton);
  QTest::mouseClick(W(kRadio2), Qt::LeftButton);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadio1), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadio2), BST_CHECKED);
  // Moves the mark back from the program's side, which must clear kRadio2 as well as set kRadio1.
  CheckRadioButton(dialog_, kRadio1, kRadio2, kRadio1);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadio1), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadio2), BST_UNCHECKED);
  // Exactly the four mouse clicks; a notification from CheckDlgButton or CheckRadioButton would
  // show up as an extra entry.
  std::vector<std::pair<int, UINT>> expected = {
      {kAuto, BN_CLICKED}, {kManual, BN_CLICKED}, {kRadio1, BN_CLICKED}, {kRadio2, BN_CLICKED}};
  EXPECT_EQ(Commands(), expected) << "setting a check from the program sends nothing";
  auto clicks = CommandMessages();
  EXPECT_EQ(CommandWindow(clicks[0].lParam), Item(kAuto));
  EXPECT_NE(LOWORD(clicks[0].lParam), 0) << "a control command has the control in the low word";
}

// A check box or radio button takes a click anywhere in its rectangle, far past its text too,
// and the click gives it the focus.
TEST_F(DialogTest, AClickAnywhereInACheckBoxOrRadioButtonIsAClickOnIt) {
  struct Case {
    int id;
    UINT checked_after;
  } cases[] = {{kAuto, BST_CHECKED}, {kManual, BST_UNCHECKED}, {kRadio2, BST_CHECKED}};
  for (const Case& c : cases) {
    QWidget* button = W(c.id);
    SetFocus(Item(kName));
    Log().clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 2, button->height() / 2));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, c.id), c.checked_after) << c.id;
    EXPECT_EQ(Commands(), (std::vector<std::pair<int, UINT>>{{c.id, BN_CLICKED}})) << c.id;
    EXPECT_EQ(GetFocus(), Item(c.id)) << c.id;
  }
}

const DialogTemplate kEdits{"Edits", 0, 0, 120, 60, "Helv", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                            {{"EDIT", kName, "", 5, 5, 80, 12, WS_BORDER | WS_TABSTOP},
                             {"EDIT", kMemo, "", 5, 20, 80, 30, ES_MULTILINE | WS_BORDER},
                             {"EDIT", kWantReturn, "", 90, 5, 25, 12, WS_BORDER | ES_READONLY}}};

// The lightest and darkest grey level inside an edit, its frame left out.
std::pair<int, int> InnerLevels(QWidget* edit) {
  QImage image = edit->grab().toImage();
  int lightest = 0, darkest = 255;
  for (int y = 4; y < image.height() - 4; ++y) {
    for (int x = 4; x < image.width() - 4; ++x) {
      int level = qGray(image.pixel(x, y));
      lightest = std::max(lightest, level);
      darkest = std::min(darkest, level);
    }
  }
  return {lightest, darkest};
}

// A disabled edit shows the system's disabled colours (grey text on the button face); an
// enabled one, read-only or not, keeps dark text on the window colour, also while its dialog is
// disabled (the owner of a modal dialog).
TEST_F(DialogTest, ADisabledEditLooksDisabledAndAReadOnlyOneDoesNot) {
  HWND d = CreateDialog(nullptr, &kEdits, nullptr, RecordingProc);
  ASSERT_NE(d, nullptr);
  struct Case {
    int id;
    bool enabled;
    bool dialog_enabled;
    int background;   // grey level of the empty edit
    int darkest_min;  // the text's darkest level lies in [darkest_min, darkest_max]
    int darkest_max;
  } cases[] = {{kName, false, true, 192, 100, 160},     {kMemo, false, true, 192, 100, 160},
               {kName, true, true, 255, 0, 60},         {kWantReturn, true, true, 255, 0, 60},
               {kName, true, false, 255, 0, 60},        {kMemo, false, false, 192, 100, 160},
               {kMemo, true, true, 255, 0, 60}};
  for (const Case& c : cases) {
    HWND edit = GetDlgItem(d, c.id);
    EnableWindow(edit, c.enabled);
    EnableWindow(d, c.dialog_enabled);
    SetWindowText(edit, "");
    EXPECT_EQ(InnerLevels(WidgetOf(edit)).second, c.background) << c.id << " " << c.enabled;
    SetWindowText(edit, "MMMM");
    int darkest = InnerLevels(WidgetOf(edit)).second;
    EXPECT_GE(darkest, c.darkest_min) << c.id << " " << c.enabled;
    EXPECT_LE(darkest, c.darkest_max) << c.id << " " << c.enabled;
  }
  DestroyWindow(d);
}

// A control greyed only because its window is disabled (the owner of a modal dialog) keeps every
// pixel of its enabled look and still takes no input; one the program disables itself shows no
// dark text, whether its window is enabled or not.
TEST_F(DialogTest, ControlsKeepTheirLookWhileOnlyTheirWindowIsDisabled) {
  SendMessage(Item(kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("MMMM"));
  SendMessage(Item(kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("WWWW"));
  SendMessage(Item(kList), LB_SETCURSEL, 1, 0);
  SendMessage(Item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("MMMM"));
  SendMessage(Item(kCombo), CB_SETCURSEL, 0, 0);
  SetDlgItemText(dialog_, kMemo, "MMMM");
  CheckDlgButton(dialog_, kAuto, BST_CHECKED);
  SetFocus(Item(kName));
  const int ids[] = {kLabel, IDCANCEL, kAuto, kRadio1, kGroup, kList, kCombo, kMemo};
  std::map<int, QImage> normal;
  for (int id : ids) normal[id] = W(id)->grab().toImage();

  EnableWindow(dialog_, FALSE);
  for (int id : ids) EXPECT_TRUE(W(id)->grab().toImage() == normal[id]) << id;
  Log().clear();
  QTest::mouseClick(W(kAuto), Qt::LeftButton, {}, W(kAuto)->rect().center());
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kAuto), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(Commands().empty()) << "a disabled window's controls take no clicks";

  for (BOOL dialog_enabled : {TRUE, FALSE}) {
    EnableWindow(dialog_, dialog_enabled);
    for (int id : ids) {
      EnableWindow(Item(id), FALSE);
      int darkest = DarkestLevel(W(id));
      EXPECT_GE(darkest, 100) << id << " " << dialog_enabled << " " << darkest;
      EnableWindow(Item(id), TRUE);
      EXPECT_TRUE(W(id)->grab().toImage() == normal[id]) << id << " " << dialog_enabled;
    }
  }
  EnableWindow(dialog_, TRUE);
  for (int id : ids) EXPECT_TRUE(W(id)->grab().toImage() == normal[id]) << id;

  // New system colours while the window is disabled show as they would on enabled controls.
  QPalette before = QApplication::palette();
  EnableWindow(dialog_, FALSE);
  QApplication::setPalette(QPalette(QColor(200, 220, 160)));
  std::map<int, QImage> recoloured;
  for (int id : ids) recoloured[id] = W(id)->grab().toImage();
  EnableWindow(dialog_, TRUE);
  for (int id : ids) EXPECT_TRUE(W(id)->grab().toImage() == recoloured[id]) << id;
  QApplication::setPalette(before);
}

TEST_F(DialogTest, ListBoxMessages) {
  HWND list = Item(kList);
  // The list ends as "FIRST", "MI", "LAST\tname", "COMPANY": inserting at 1 pushes "LAST\tname" to
  // 2, and index -1 appends at 3. The indexes used further down rest on this order.
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("FIRST")), 0);
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("LAST\tname")), 1);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("MI")), 1);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>("COMPANY")),
            3);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
  char text[32];
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 9);
  EXPECT_STREQ(text, "LAST\tname");
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 3, 0), 7);
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
  // The search ignores case, matches prefixes and begins after the given index, so -1 starts at
  // the top. Starting after 0, "F" is found at 0 because the search wraps round.
  struct Find {
    WPARAM after;
    const char* prefix;
    LRESULT index;
  } finds[] = {{static_cast<WPARAM>(-1), "m", 1}, {static_cast<WPARAM>(-1), "co", 3},
               {0, "F", 0}, {static_cast<WPARAM>(-1), "zz", LB_ERR}};
  for (const Find& f : finds) {
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, f.after, reinterpret_cast<LPARAM>(f.prefix)),
              f.index)
        << f.prefix;
  }
  int stops[] = {40};
  EXPECT_TRUE(SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  Log().clear();
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(Commands().empty()) << "the program's own selection sends no LBN_SELCHANGE";
  // An index of -1 removes the selection, which then reads as LB_ERR.
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // The user's choice does notify, and a double click too.
  auto* qlist = static_cast<QListWidget*>(W(kList));
  QRect r = qlist->visualItemRect(qlist->item(1));
  // Mouse events go to the viewport, the child widget that receives them in a Qt item view. Row 1
  // is "MI".
  QTest::mouseClick(qlist->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(qlist->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  auto cmds = Commands();
  ASSERT_FALSE(cmds.empty());
  // The first and last notifications are checked, leaving open what a click followed by a double
  // click sends in between.
  EXPECT_EQ(cmds.front(), (std::pair<int, UINT>{kList, LBN_SELCHANGE}));
  EXPECT_EQ(cmds.back(), (std::pair<int, UINT>{kList, LBN_DBLCLK}));
  // Deleting returns the number of strings left, 3 of 4, and an index past the end returns LB_ERR.
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 7, 0), LB_ERR);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(DialogTest, ComboBoxMessagesAndUserChoice) {
  HWND combo = Item(kCombo);
  for (const char* s : {"< Empty >", "Name", "Town"}) {
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 0, 0), 0);
  // With three strings the valid indexes are 0 to 2. The next line selects 0 again, so that the
  // Down key later has a known start and moves to 1.
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  char text[32];
  SendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Town");
  // Checked before the key press, to show that selecting from the program sends no notification
  // and that the CBN_SELCHANGE below comes from the key.
  EXPECT_TRUE(Commands().empty());
  SetFocus(combo);
  QTest::keyClick(W(kCombo), Qt::Key_Down);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, UINT>>{{kCombo, CBN_SELCHANGE}}));
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

// The table gives the focused control, the key, the id expected in WM_COMMAND, and whether lParam
// must name a button.
TEST_F(DialogTest, EnterAndEscapeFollowTheDialogManager) {
  struct Case {
    int focus;
    int key;
    int command;
    bool from_button;
  } cases[] = {
      {kName, Qt::Key_Return, IDOK, true},      // the default push button
      {kName, Qt::Key_Escape, IDCANCEL, true},  // the Cancel button's id
      {IDCANCEL, Qt::Key_Return, IDCANCEL, true},  // a focused push button is pressed itself
      {kMemo, Qt::Key_Return, IDOK, true},      // a memo without ES_WANTRETURN
      {kList, Qt::Key_Return, IDOK, true},
  };
  for (const Case& c : cases) {
    Log().clear();
    SetFocus(Item(c.focus));
    QTest::keyClick(W(c.focus), static_cast<Qt::Key>(c.key));
    auto cmds = CommandMessages();
    // Exactly one command may result: the key must not also reach the control and cause a
    // notification of its own.
    ASSERT_EQ(cmds.size(), 1u) << c.focus << " " << c.key;
    EXPECT_EQ(static_cast<int>(cmds[0].wParam), c.command) << c.focus;
    EXPECT_EQ(CommandWindow(cmds[0].lParam) != nullptr, c.from_button) << c.focus;
  }
  EXPECT_TRUE(IsWindow(dialog_)) << "a procedure that ignores IDOK/IDCANCEL keeps its dialog";
  EXPECT_TRUE(IsWindowVisible(dialog_));
  // ES_WANTRETURN keeps Enter for a line break.
  Log().clear();
  // The line break arrives as \r\n between the two letters, and no IDOK may appear among the
  // commands.
  SetFocus(Item(kWantReturn));
  QTest::keyClicks(W(kWantReturn), "a");
  QTest::keyClick(W(kWantReturn), Qt::Key_Return);
  QTest::keyClicks(W(kWantReturn), "b");
  EXPECT_EQ(GetWindowTextString(Item(kWantReturn)), "a\r\nb");
  for (auto [id, code] : Commands()) EXPECT_NE(id, IDOK);
  // Without a default push button Enter sends IDOK with no control.
  HWND plain = CreateDialog(nullptr, &kNoDefault, nullptr, RecordingProc);
  // Cleared after the second dialog is made, so that the single command expected below can come
  // from nothing but the Enter key.
  Log().clear();
  SetFocus(GetDlgItem(plain, kName));
  QTest::keyClick(WidgetOf(GetDlgItem(plain, kName)), Qt::Key_Return);
  auto cmds = CommandMessages();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].wParam, static_cast<WPARAM>(IDOK));
  EXPECT_EQ(cmds[0].lParam, 0);
}

// Follows the close box through the whole chain: WM_SYSCOMMAND with SC_CLOSE, then the WM_CLOSE
// handling in DialogWindowProc, which sends IDCANCEL. RecordingProc does not act on it, so the
// window must survive.
TEST_F(DialogTest, CloseBoxBecomesSysCommandThenCancel) {
  WidgetOf(dialog_)->close();
  auto sys = Only(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].wParam, SC_CLOSE);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, UINT>>{{IDCANCEL, BN_CLICKED}}));
  EXPECT_TRUE(IsWindow(dialog_));
}

// ---- A modal dialog run from a modeless one ----

constexpr UINT kEndNow = WM_USER + 1;
// Posted by InnerProc to the outer dialog, to find out whether the owner's messages are delivered
// while the modal dialog is open.
constexpr UINT kForOwner = WM_USER + 2;
// The dialog procedures have no other way to reach the tests, so these globals carry the owner's
// handle in and the observations out.
HWND g_outer = nullptr;
int g_modal_result = 0;
bool g_owner_disabled_inside = false;
bool g_owner_message_while_modal = false;
bool g_modal_open = false;

// Has no WS_VISIBLE, because DialogBoxParam shows the dialog regardless, and no Cancel button, so
// that Esc must work without one.
const DialogTemplate kInner{"Inner", 5, 5, 100, 50, "Helv", 8, WS_POPUP | WS_CAPTION,
                            {{"EDIT", kName, "", 5, 5, 80, 12, WS_BORDER | WS_TABSTOP},
                             {"BUTTON", IDOK, "OK", 5, 25, 40, 14, BS_DEFPUSHBUTTON}}};

BOOL InnerProc(HWND h, UINT m, WPARAM wp, LPARAM) {
  switch (m) {
    case WM_INITDIALOG:
      g_modal_open = true;
      // Both messages are posted and not sent, so they wait for the modal loop. That matters for
      // kEndNow: DialogBoxParam disables the owner after WM_INITDIALOG returns, so a check made
      // right here would still find it enabled.
      PostMessage(g_outer, kForOwner, 0, 0);
      PostMessage(h, kEndNow, 0, 0);
      return TRUE;
    case kEndNow:
      g_owner_disabled_inside = !IsWindowEnabled(g_outer);
      return TRUE;
    case WM_COMMAND:
      // wParam is the bare control id and the notification code is in lParam, so the edit's own
      // notifications, with id kName, fall through. The two results, 42 and 7, tell the tests
      // which key ended the dialog.
      if (wp == IDOK || wp == IDCANCEL) {
        g_modal_open = false;
        EndDialog(h, wp == IDOK ? 42 : 7);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL OuterProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Log().push_back({h, m, wp, lp});
  // Copies the flag at the moment of delivery: it is true if the message arrived between
  // InnerProc's WM_INITDIALOG and its EndDialog.
  if (m == kForOwner) g_owner_message_while_modal = g_modal_open;
  if (m == WM_COMMAND && wp == IDOK) {
    // Blocks inside this handler until the inner dialog ends, so the SendMessage that brought IDOK
    // does not return before the result is stored.
    g_modal_result = DialogBox(nullptr, &kInner, h, InnerProc);
    return TRUE;
  }
  return m == WM_INITDIALOG;
}

// Derives from PlatformTest directly, so that no dialog from DialogTest is open beside the pair
// under test.
class ModalTest : public PlatformTest {};

TEST_F(ModalTest, ModalInsideModelessRunsItsOwnLoopAndReturnsTheEndValue) {
  g_outer = CreateDialog(nullptr, &kAllControls, nullptr, OuterProc);
  ASSERT_NE(g_outer, nullptr);
  g_owner_message_while_modal = false;
  // Enter in the inner dialog's edit presses its default button, which ends it with 42.
  QTimer::singleShot(50, [] {
    HWND inner = FindWindow(nullptr, "Inner");
    ASSERT_NE(inner, nullptr);
    HWND edit = GetDlgItem(inner, kName);
    SetFocus(edit);
    QTest::keyClick(WidgetOf(edit), Qt::Key_Return);
  });
  SendMessage(g_outer, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(g_modal_result, 42);
  EXPECT_TRUE(g_owner_disabled_inside) << "the owner is disabled while the modal runs";
  EXPECT_TRUE(g_owner_message_while_modal) << "the nested loop still serves the owner";
  EXPECT_TRUE(IsWindowEnabled(g_outer));
  // FindWindow searches by title, so null shows that DialogBoxParam destroyed the dialog and did
  // not leave it hidden as EndDialog does.
  EXPECT_EQ(FindWindow(nullptr, "Inner"), nullptr) << "the modal dialog is destroyed";
  // Esc ends it the other way.
  QTimer::singleShot(50, [] {
    // Esc arrives as IDCANCEL, for which InnerProc ends the dialog with 7. The new value also
    // proves that a second modal run works after the first.
    HWND inner = FindWindow(nullptr, "Inner");
    ASSERT_NE(inner, nullptr);
    QTest::keyClick(WidgetOf(GetDlgItem(inner, kName)), Qt::Key_Escape);
  });
  SendMessage(g_outer, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(g_modal_result, 7);
}

// The dialog ends here without EndDialog. DialogBoxParam's loop consumes WM_QUIT and posts it
// again with the same exit code, so it must still be in the queue, with 3, once SendMessage has
// returned.
TEST_F(ModalTest, QuitInsideAModalEndsItAndReachesTheOuterLoop) {
  g_outer = CreateDialog(nullptr, &kAllControls, nullptr, OuterProc);
  QTimer::singleShot(50, [] { PostQuitMessage(3); });
  SendMessage(g_outer, WM_COMMAND, IDOK, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
}  // namespace win::testing
