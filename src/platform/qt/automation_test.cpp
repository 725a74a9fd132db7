// The automation seam: queued answers for MessageBox, the alert and the file dialogs and the log
// of what they were asked; command lines that drive a modal dialog from inside its loop; waits.
#include <fstream>

#include "platform/qt/automation.h"
#include "platform/qt/automation_hooks.h"
#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

class AnswerTest : public PlatformTest {
 protected:
  void Start(std::vector<std::string> answers) {
    log_ = (dir_ / "asked.log").string();
    ScriptStart(answers, log_.c_str());
  }
  std::vector<std::string> LogLines() {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string log_;
};

TEST_F(AnswerTest, MessageBoxesTakeAnswersAndLogWhatTheyWereAsked) {
  Start({"IDCANCEL", "IDOK", "IDCANCEL"});
  EXPECT_NE(backend::InstalledAutomation(), nullptr) << "the seam is installed";
  EXPECT_EQ(MessageBox(nullptr, "Delete?\r\nReally", "Question", MB_OKCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Saved", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Only OK", "Info", MB_OK), IDOK) << "MB_OK cannot answer Cancel";
  EXPECT_EQ(MessageBox(nullptr, "No answer left", "E", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "No answer left", "E", MB_OK), IDOK);
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "MessageBox | caption=Question | text=Delete?\\nReally | style=0x0201 | "
            "icon=question | buttons=okcancel | answer=IDCANCEL");
  EXPECT_NE(lines[1].find("icon=information"), std::string::npos);
  EXPECT_NE(lines[3].find("answer=none"), std::string::npos);
}

TEST_F(AnswerTest, AlertAnswersAreButtonNumbers) {
  Start({"2", "0", "9", "x"});
  std::vector<std::string> buttons = {"Quit", "Retry", "Default"};
  EXPECT_EQ(Alert("Error DBFNTX/1001  Open error: X.DBF\n(DOS Error 2)", buttons), 2);
  EXPECT_EQ(Alert("closed", buttons), 0);
  EXPECT_EQ(Alert("out of range", buttons), 0);
  EXPECT_EQ(Alert("not a number", buttons), 0);
  EXPECT_EQ(Alert("nothing left", buttons), 1);
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "Alert | text=Error DBFNTX/1001  Open error: X.DBF\\n(DOS Error 2) | "
            "buttons=Quit,Retry,Default | answer=2");
}

TEST_F(AnswerTest, FileDialogsResolveTheAnswer) {
  std::ofstream(dir_ / "old.dbf") << "x";
  Start({"new", "CANCEL", "missing.dbf", (dir_ / "old.dbf").string(), "old.dbf"});
  OPENFILENAME save;
  save.filter_name = "Address Books";
  save.filter_pattern = "*.dbf";
  save.file = "*.dbf";
  save.initial_dir = dir_.string();
  save.title = "New Address Book";
  save.default_ext = "dbf";
  save.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  ASSERT_TRUE(GetSaveFileName(&save));
  EXPECT_EQ(save.file, (dir_ / "new.dbf").string()) << "relative to the initial directory";
  OPENFILENAME open = save;
  open.title = "Open an Address Book";
  open.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  open.file = "*.dbf";
  EXPECT_FALSE(GetOpenFileName(&open)) << "cancelled";
  EXPECT_EQ(open.file, "*.dbf");
  EXPECT_FALSE(GetOpenFileName(&open)) << "a file that must exist but does not";
  ASSERT_TRUE(GetOpenFileName(&open));
  EXPECT_EQ(open.file, (dir_ / "old.dbf").string());
  ASSERT_TRUE(GetSaveFileName(&save));
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("GetSaveFileName | title=New Address Book | filter=Address Books "
                           "(*.dbf) | dir=" + dir_.string() + " | file=*.dbf | ext=dbf | "
                           "flags=OVERWRITEPROMPT,HIDEREADONLY,NOCHANGEDIR | answer=",
                           0),
            0u)
      << lines[0];
  EXPECT_NE(lines[1].find("answer=CANCEL"), std::string::npos);
  EXPECT_NE(lines[2].find("refused=file does not exist"), std::string::npos);
  EXPECT_NE(lines[4].find("overwrite=confirmed"), std::string::npos);
}

// A modal dialog with one edit (5 characters at most) and OK/Cancel; what OK saw is kept.
constexpr int kEdit = 101;
std::string text_at_ok;
int maxtext_seen = 0;

BOOL LimitedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dialog, kEdit, EM_LIMITTEXT, 5, 0);
      return TRUE;
    case WM_COMMAND:
      if (CommandCode(lParam) == EN_MAXTEXT) ++maxtext_seen;
      if (wParam == IDOK || wParam == IDCANCEL) {
        text_at_ok = GetWindowTextString(GetDlgItem(dialog, kEdit));
        EndDialog(dialog, static_cast<int>(wParam));
      }
      return TRUE;
    default:
      return FALSE;
  }
}

const DialogTemplate kLimited{"Limited", 0, 0, 120, 60, "Helv", 8, WS_POPUP | WS_CAPTION,
                              {{"EDIT", kEdit, "", 4, 4, 80, 12, WS_BORDER | WS_TABSTOP},
                               {"BUTTON", IDOK, "OK", 4, 30, 40, 14, BS_DEFPUSHBUTTON},
                               {"BUTTON", IDCANCEL, "Cancel", 50, 30, 40, 14, BS_PUSHBUTTON}}};

class SeamTest : public AnswerTest {
 protected:
  void StartLines(const std::vector<std::string>& lines) {
    log_ = (dir_ / "seam.log").string();
    StartAutomation(lines, log_);
  }
  // Pumps until the log has a line starting with `kind` (bounded).
  bool PumpUntil(const std::string& kind) {
    for (int i = 0; i < 2000; ++i) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      for (const std::string& line : LogLines()) {
        if (line.rfind(kind, 0) == 0) return true;
      }
    }
    return false;
  }
  std::string Line(const std::string& kind) {
    for (const std::string& line : LogLines()) {
      if (line.rfind(kind, 0) == 0) return line;
    }
    return "<no " + kind + ">";
  }
};

TEST_F(SeamTest, LinesDriveAModalDialogFromInsideItsOwnLoop) {
  text_at_ok.clear();
  maxtext_seen = 0;
  std::string png = (dir_ / "dialog.png").string();
  StartLines({"# the dialog is open when these run", "window active", "type active 101 abcdefgh",
              "state active 101", "grab active " + png, "text active 101", "click active 1"});
  EXPECT_EQ(DialogBox(nullptr, &kLimited, nullptr, LimitedProc), IDOK);
  EXPECT_EQ(text_at_ok, "abcde") << "typed key by key, so the limit held";
  EXPECT_EQ(maxtext_seen, 3) << "EN_MAXTEXT for each refused key";
  EXPECT_EQ(Line("window"), "window | window=active | found=1 | class=RostelleDialog | "
                            "caption=Limited | enabled=1 | visible=1 | iconic=0");
  EXPECT_NE(Line("state").find("| focused=1"), std::string::npos) << Line("state");
  EXPECT_EQ(Line("text"), "text | window=active | id=101 | value=abcde");
  EXPECT_EQ(Line("grab"), "grab | window=active | file=" + png + " | result=ok");
  EXPECT_TRUE(std::filesystem::exists(png));
}

// Lists, a combo box, a check box and a disabled button; notifications are kept in order. The
// check box comes first, so the focus the dialog starts with is not in the list.
std::vector<std::pair<int, UINT>> notified;

BOOL ChoicesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      for (const char* item : {"Alpha", "Beta", "Gamma"}) {
        SendDlgItemMessage(dialog, 201, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessage(dialog, 202, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      }
      EnableWindow(GetDlgItem(dialog, 204), FALSE);
      return TRUE;
    case WM_COMMAND:
      if (CommandCode(lParam) == EN_SETFOCUS || CommandCode(lParam) == EN_KILLFOCUS) return TRUE;
      notified.push_back({static_cast<int>(wParam), CommandCode(lParam)});
      if (CommandCode(lParam) == LBN_DBLCLK) EndDialog(dialog, 7);
      if (wParam == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

const DialogTemplate kChoices{
    "Choices", 0, 0, 160, 100, "Helv", 8, WS_POPUP | WS_CAPTION,
    {{"BUTTON", 203, "Check", 70, 24, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
     {"LISTBOX", 201, "", 4, 4, 60, 40, LBS_NOTIFY | WS_BORDER | WS_TABSTOP},
     {"COMBOBOX", 202, "", 70, 4, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
     {"BUTTON", 204, "Off", 4, 60, 40, 14, BS_PUSHBUTTON}}};

TEST_F(SeamTest, ListsCombosAndCheckBoxesAreDrivenWithTheirNotifications) {
  notified.clear();
  StartLines({"select active 201 Beta", "select active 202 2", "check active 203 1",
              "check active 203 1", "click active 204", "select active 201 Delta",
              "items active 201", "items active 202", "state active 203", "dblclick active 201 0"});
  EXPECT_EQ(DialogBox(nullptr, &kChoices, nullptr, ChoicesProc), 7) << "ended by the double click";
  std::vector<std::pair<int, UINT>> expected = {
      {201, LBN_SELCHANGE}, {202, CBN_SELCHANGE}, {203, BN_CLICKED}, {201, LBN_SELCHANGE},
      {201, LBN_DBLCLK}};
  EXPECT_EQ(notified, expected) << "a check box already set is not clicked again";
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "click | window=active | id=204 | result=disabled");
  EXPECT_EQ(lines[1], "select | window=active | id=201 | result=no item Delta");
  EXPECT_EQ(lines[2], "items | window=active | id=201 | count=3 | selected=1 | selection=Beta | "
                      "item0=Alpha | item1=Beta | item2=Gamma");
  EXPECT_EQ(lines[3].rfind("items | window=active | id=202 | count=3 | selected=2 | "
                           "selection=Gamma", 0), 0u) << lines[3];
  EXPECT_NE(lines[4].find("| checked=1"), std::string::npos) << lines[4];
}

TEST_F(SeamTest, WaitsEndWhenTheirConditionHoldsOrLogTheirTimeOut) {
  const DialogTemplate t{"Shown", 0, 0, 80, 40, "Helv", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE, {}};
  HWND d = CreateDialog(nullptr, &t, nullptr, [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
    return m == WM_INITDIALOG;
  });
  ASSERT_NE(d, nullptr);
  StartLines({"wait window caption=Shown found=1 5000", "wait window \"caption=Not there\" found=1 30",
              "wait caption caption~=ho value=Shown 5000", "bogus verb", "click class=nothing 1",
              "log done"});
  ASSERT_TRUE(PumpUntil("log"));
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "wait | line=wait window caption=Shown found=1 5000 | result=ok");
  EXPECT_EQ(lines[1], "wait | line=wait window \"caption=Not there\" found=1 30 | result=timeout | "
                      "last=window | window=caption=Not there | found=0");
  EXPECT_EQ(lines[2].rfind("wait | line=wait caption caption~=ho value=Shown 5000 | result=ok", 0),
            0u);
  EXPECT_EQ(lines[3], "error | line=bogus verb | reason=unknown verb");
  EXPECT_EQ(lines[4], "error | line=click class=nothing 1 | reason=no window class=nothing");
  EXPECT_EQ(lines[5], "log | text=done");
  DestroyWindow(d);
}

TEST_F(SeamTest, AnswerLinesAreTakenInOrderAlsoWhenTheyFollowTheCommand) {
  StartLines({"answer IDOK", "log queued"});
  ASSERT_TRUE(PumpUntil("log"));
  EXPECT_EQ(MessageBox(nullptr, "first", "C", MB_OKCANCEL), IDOK);
  StartLines({"answer IDCANCEL", "answer 2"});
  EXPECT_EQ(MessageBox(nullptr, "read ahead", "C", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(Alert("second answer", {"Quit", "Retry"}), 2);
  EXPECT_EQ(Alert("none left", {"Quit", "Retry"}), 1);
  EXPECT_NE(LogLines().back().find("answer=none"), std::string::npos);
}

}  // namespace
}  // namespace win::testing
